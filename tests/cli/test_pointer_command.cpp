// `rx240ctl pointer` run in process against a fake desktop: what it shows, what it writes with
// the page's mapping, and its refusals where the desktop lacks a setting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "platform/pointer_settings.h"
#include "support/ctl_run.h"

namespace rx {
namespace {

using test::rx240ctl;

// The desktop the command sees: which settings it has, what it holds and what was written.
struct FakeDesktop {
    // The name appears in what the command prints: "desktop: KDE Plasma" when shown, and "KDE
    // Plasma did not take the speed setting" when a write is refused.
    std::string name = "KDE Plasma";
    // Indexed by int(PointerSetting). Every setting starts available; lacks() clears one, after
    // which show prints "not on <name>" and set exits with 3.
    bool has[kPointerSettingCount] = {true, true, true, true};
    // An empty optional stands for a value the desktop could not read. Show prints "could not be
    // read" for it, which differs from what it prints for a setting the desktop lacks.
    std::optional<bool> precision = true;
    // SetsWithThePagesMapping relies on speed 10 and 500 ms. The setters never change these
    // fields, so every case there starts from them.
    std::optional<int> speed = 10;
    std::optional<int> lines = 3;
    std::optional<int> ms = 500;
    // When true, every setter returns false and records nothing.
    bool refuse = false;
    // One entry per setter call, written as "<name> <value>". A bool goes through std::to_string
    // as 1 or 0, so setPrecision(true) records "precision 1".
    std::vector<std::string> writes;
};
// Global, so the FakePointer the command builds for itself reads and writes the same state the
// test arranges and inspects.
FakeDesktop desktop;

// Holds no state of its own: getters read the global desktop and setters go through write(). Any
// number of instances therefore act as one.
class FakePointer final : public PointerSettings {
  public:
    std::string desktopName() const override { return desktop.name; }
    bool available(PointerSetting s) const override { return desktop.has[int(s)]; }
    std::optional<bool> precision() override { return desktop.precision; }
    std::optional<int> mouseSpeed() override { return desktop.speed; }
    std::optional<int> scrollLines() override { return desktop.lines; }
    std::optional<int> doubleClickMs() override { return desktop.ms; }
    bool setPrecision(bool on) override { return write("precision " + std::to_string(on)); }
    bool setMouseSpeed(int s) override { return write("speed " + std::to_string(s)); }
    bool setScrollLines(int l) override { return write("lines " + std::to_string(l)); }
    bool setDoubleClickMs(int ms) override { return write("ms " + std::to_string(ms)); }

  private:
    // The refusal is checked before recording, so a refused write leaves writes untouched and the
    // command sees a failure.
    static bool write(const std::string& what) {
        if (desktop.refuse) return false;
        desktop.writes.push_back(what);
        return true;
    }
};

class PointerCommand : public ::testing::Test {
  protected:
    // desktop is reset before the source is installed, so no test inherits another's edits. The
    // source lambda builds a fresh FakePointer each time it is called.
    void SetUp() override {
        desktop = FakeDesktop{};
        ctl::setPointerSettingsSource(
            []() -> std::unique_ptr<PointerSettings> { return std::make_unique<FakePointer>(); });
    }
    // Clears the source so that nothing run after this fixture reaches a FakePointer over the
    // global state.
    void TearDown() override { ctl::setPointerSettingsSource(nullptr); }
    void lacks(PointerSetting s) { desktop.has[int(s)] = false; }
};

// Raw speed 15 and 400 ms both show as page position 8, each followed by its raw value in
// brackets. Show must not write anything.
TEST_F(PointerCommand, ShowsThePagesPositions) {
    desktop.speed = 15;
    desktop.ms = 400;
    const auto r = rx240ctl({"pointer", "show"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(),
              "desktop: KDE Plasma\nspeed: 8 (speed 15 of 1-20)\nprecision: on\n"
              "double-click: 8 (400 ms)\nscroll-lines: 3\n");
    EXPECT_TRUE(desktop.writes.empty());
}

// A lacked setting and an unreadable value print differently. Double-click and scroll-lines are
// "not on sway", while speed, still available but empty, is "could not be read". The exit code
// stays 0 either way.
TEST_F(PointerCommand, ShowsWhatTheDesktopLacks) {
    desktop.name = "sway";
    lacks(PointerSetting::DoubleClick);
    lacks(PointerSetting::ScrollLines);
    desktop.speed.reset();  // no pointer to read it from
    const auto r = rx240ctl({"pointer", "show"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.toStdString(),
              "desktop: sway\nspeed: could not be read\nprecision: on\n"
              "double-click: not on sway\nscroll-lines: not on sway\n");
}

TEST_F(PointerCommand, ShowsJson) {
    desktop.lines = kPageScroll;
    desktop.ms = 200;
    desktop.speed = 1;
    desktop.precision = false;
    const auto r = rx240ctl({"pointer", "show", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(o["desktop"].toString(), "KDE Plasma");
    EXPECT_EQ(o["speed"].toInt(), 1);
    EXPECT_EQ(o["mouse-speed"].toInt(), 1);
    EXPECT_EQ(o["enhance-precision"], QJsonValue(false));
    EXPECT_EQ(o["double-click"].toInt(), 11);
    EXPECT_EQ(o["double-click-ms"].toInt(), 200);
    EXPECT_EQ(o["scroll-lines"].toInt(), 0);
    EXPECT_EQ(o["scroll-one-screen"], QJsonValue(true));

    // Positional aggregate initialisation in field order: empty name, no setting available, every
    // value empty, no refusal, no writes. Reordering FakeDesktop's fields changes what this
    // builds. Here --json comes before the subcommand, which is also accepted.
    desktop = FakeDesktop{"", {false, false, false, false}, {}, {}, {}, {}, false, {}};
    const auto none = rx240ctl({"--json", "pointer", "show"});
    ASSERT_EQ(none.exitCode, 0);
    const QJsonObject n = QJsonDocument::fromJson(none.out.toUtf8()).object();
    // With nothing known, every key is still present and holds JSON null.
    for (const char* key : {"desktop", "speed", "mouse-speed", "enhance-precision", "double-click",
                            "double-click-ms", "scroll-lines", "scroll-one-screen"})
        EXPECT_TRUE(n[key].isNull()) << key;
}

TEST_F(PointerCommand, SetsWithThePagesMapping) {
    struct Case {
        QStringList args;
        std::vector<std::string> written;
    };
    // The desktop holds speed 10 and 500 ms, both on position 6: a value already on the
    // position asked for is left as it is, as the page leaves it.
    const Case cases[] = {
        {{"speed", "1"}, {"speed 1"}},
        {{"speed", "2"}, {"speed 2"}},
        {{"speed", "11"}, {"speed 20"}},
        {{"speed", "8"}, {"speed 14"}},
        {{"speed", "6"}, {}},
        {{"double-click", "1"}, {"ms 900"}},
        {{"double-click", "11"}, {"ms 200"}},
        {{"double-click", "6"}, {}},
        {{"double-click", "5"}, {"ms 620"}},
        {{"precision", "on"}, {"precision 1"}},
        {{"precision", "off"}, {"precision 0"}},
    };
    // Only writes is cleared between cases; speed and ms stay at 10 and 500. That is why speed 6
    // and double-click 6 expect no write.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        desktop.writes.clear();
        const auto r = rx240ctl(QStringList{"pointer", "set"} + c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(desktop.writes, c.written);
    }
}

// A lacked setting exits with 3 and names the desktop, or "this desktop" when the name is empty.
// Precision is refused the same way once every setting is lacked.
TEST_F(PointerCommand, RefusesWhatTheDesktopLacks) {
    desktop.name = "Hyprland";
    lacks(PointerSetting::DoubleClick);
    auto r = rx240ctl({"pointer", "set", "double-click", "4"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err.toStdString(), "rx240ctl: Hyprland has no double-click setting\n");
    desktop.name = "";
    for (auto& h : desktop.has) h = false;
    r = rx240ctl({"pointer", "set", "speed", "4"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err.toStdString(), "rx240ctl: this desktop has no speed setting\n");
    r = rx240ctl({"pointer", "set", "precision", "on"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(desktop.writes.empty());
}

// A setter that returns false is a failure with exit code 3, not a usage error.
TEST_F(PointerCommand, ADesktopThatDoesNotTakeItFails) {
    desktop.refuse = true;
    const auto r = rx240ctl({"pointer", "set", "speed", "3"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err.toStdString(), "rx240ctl: KDE Plasma did not take the speed setting\n");
}

// Exit code 2 covers several mistakes: unknown subcommands, missing or extra arguments, speed
// positions outside 1 to 11, a signed number, unknown words, scroll-lines (which set does not
// take) and --json with set.
TEST_F(PointerCommand, UsageErrorsWriteNothing) {
    const QStringList bad[] = {
        {"pointer"},
        {"pointer", "list"},
        {"pointer", "show", "all"},
        {"pointer", "set", "speed"},
        {"pointer", "set", "speed", "0"},
        {"pointer", "set", "speed", "12"},
        {"pointer", "set", "speed", "+5"},
        {"pointer", "set", "double-click", "fast"},
        {"pointer", "set", "precision", "yes"},
        {"pointer", "set", "scroll-lines", "3"},
        {"pointer", "set", "speed", "3", "4"},
        {"pointer", "set", "speed", "3", "--json"},
    };
    for (const QStringList& args : bad) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const auto r = rx240ctl(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith("rx240ctl: ")) << r.err.toStdString();
        // One line naming what is accepted, not the whole --help after it.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    // writes is never cleared inside the loop, so this one check covers every case.
    EXPECT_TRUE(desktop.writes.empty());
}

}  // namespace
}  // namespace rx
