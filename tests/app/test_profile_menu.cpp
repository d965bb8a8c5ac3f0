// The named profiles in the icon's menu: listed with the current one ticked, switched on a
// click (the files, the mouse, a balloon), and following the folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>

#include "app/profile_menu.h"
#include "profile/config_file.h"
#include "profile/dpi_tables.h"
#include "profile/factory_profile.h"
#include "profiles/named_profiles.h"
#include "profiles/profile_json.h"
#include "support/files.h"
#include "support/named_profile_files.h"
#include "support/window_fixture.h"

namespace rx {
namespace {

using test::WindowFixture;

QByteArray bytesOf(const ProfileRecord& r) {
    return QByteArray(reinterpret_cast<const char*>(r.data()), ProfileRecord::kSize);
}

struct Menu : WindowFixture {
    QMenu menu;
    QAction* exit = menu.addAction("Exit");
    std::unique_ptr<ProfileMenu> profiles;

    // A named profile: the factory one with change applied.
    ProfileRecord save(const QString& name, const std::function<void(ProfileRecord&)>& change) {
        return test::writeNamedProfile(dir.path(), name, change);
    }
    void open() {
        start();
        profiles = std::make_unique<ProfileMenu>(
            menu, exit, DataPaths(dir.path()), Language::English,
            [this](const QString& name) { window->switchProfile(name); });
    }
    QStringList entries() {
        emit menu.aboutToShow();
        QStringList out;
        for (QAction* a : menu.actions())
            out << (a->isSeparator() ? "-" : (a->isChecked() ? "* " : "") + a->text());
        return out;
    }
    QAction* entry(const QString& text) {
        for (QAction* a : menu.actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    std::vector<uint8_t> sent() {
        std::vector<uint8_t> out;
        for (const Frame& f : mouse.commandLog()) out.push_back(f[0]);
        mouse.clearCommandLog();
        return out;
    }
};

TEST(ProfileMenu, ListsSwitchesAndSendsOnlyWhatDiffers) {
    Menu f;
    const ProfileRecord work = f.save("Work", [](ProfileRecord& r) { r.setDpiLevel(0, 3); });
    const ProfileRecord game = f.save("Game", [](ProfileRecord& r) {
        r.setDpiLevel(0, 6);
        r.setReportRate(uint8_t(r.reportRate() % 4 + 1));
    });
    f.open();
    EXPECT_EQ(f.entries(), (QStringList{"-", "Profiles", "Game", "Work", "-", "Exit"}));
    EXPECT_FALSE(f.entry("Profiles")->isEnabled());

    f.mouse.clearCommandLog();
    f.entry("Work")->trigger();
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(test::readFile(configFilePath(f.dir.path())).mid(1), bytesOf(work));
    EXPECT_EQ(bytesOf(f.window->profile().record), bytesOf(work));
    EXPECT_EQ(f.mouse.memory().dpi, buildDpiBlock(work, 0));
    // The first send of the connection is the whole profile.
    EXPECT_EQ(f.sent().size(), 37u);
    ASSERT_FALSE(f.notifier.balloons.empty());
    EXPECT_EQ(f.notifier.balloons.back().text, "Profile \"Work\" is active");
    EXPECT_EQ(f.entries(), (QStringList{"-", "Profiles", "Game", "* Work", "-", "Exit"}));

    // Then only what differs: the report rate and the DPI block.
    f.entry("Game")->trigger();
    EXPECT_EQ(f.sent(), (std::vector<uint8_t>{0x01, 0x11}));
    EXPECT_EQ(f.mouse.memory().dpi, buildDpiBlock(game, 0));
    EXPECT_EQ(f.mouse.memory().reportRate, game.reportRate());
    EXPECT_EQ(f.entries(), (QStringList{"-", "Profiles", "* Game", "Work", "-", "Exit"}));

    // A profile saved by rx240ctl meanwhile shows; one deleted goes.
    f.save("Third", [](ProfileRecord&) {});
    QFile::remove(profileFile(DataPaths(f.dir.path()), "Work"));
    EXPECT_EQ(f.entries(), (QStringList{"-", "Profiles", "* Game", "Third", "-", "Exit"}));

    // A profile whose file is not accepted changes nothing and says why.
    test::writeFile(profileFile(DataPaths(f.dir.path()), "Broken"), "{not json");
    const QByteArray before = test::readFile(configFilePath(f.dir.path()));
    EXPECT_TRUE(f.entries().contains("Broken"));
    ASSERT_NE(f.entry("Broken"), nullptr);
    f.entry("Broken")->trigger();
    EXPECT_EQ(test::readFile(configFilePath(f.dir.path())), before);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_NE(f.messages.shown[0].first.find("\"Broken\" was not switched to"), std::string::npos);
    EXPECT_EQ(f.sent(), std::vector<uint8_t>{});
}

// A name holding a right-to-left override or a control character shows it visibly, in the menu
// as in the window's header, rather than being reordered by it; picking it switches to it.
TEST(ProfileMenu, NamesShowTheirFormatAndControlCharactersVisibly) {
    Menu f;
    const QString rtl = QStringLiteral("rtl\u202eevil");
    f.save(rtl, [](ProfileRecord& r) { r.setDpiLevel(0, 5); });
    f.open();
    EXPECT_EQ(f.entries(), (QStringList{"-", "Profiles", "rtl\\u202eevil", "-", "Exit"}));
    QAction* entry = f.entry("rtl\\u202eevil");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(currentProfile(DataPaths(f.dir.path())), rtl);
    ASSERT_FALSE(f.notifier.balloons.empty());
    EXPECT_TRUE(QString::fromStdString(f.notifier.balloons.back().text).contains("rtl\\u202eevil"));
}

TEST(ProfileMenu, NoProfilesNoEntries) {
    Menu f;
    f.open();
    EXPECT_EQ(f.entries(), QStringList{"Exit"});
}

}  // namespace
}  // namespace rx
