/*
 * Chooses the pointer-settings backend for the running desktop and converts between the
 * configurator's slider positions and each setting's own values. makePointerSettingsFor tries
 * KWin, Hyprland, sway, the X server's devices and GSettings in that order, each only where the
 * session suggests it applies, and ends with a backend that does nothing. DeferredPointerSettings
 * puts that choice off until a method is first called. The conversions map speeds 1..20 and
 * double-click times 900..200 ms onto positions 1..11, and speeds onto an acceleration in -1..1
 * with speed 10 at 0.
 */
#include "platform/pointer_settings.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/gsettings_pointer.h"
#include "platform/hyprland_pointer.h"
#include "platform/kwin_pointer.h"
#include "platform/sway_pointer.h"
#include "platform/xinput_pointer.h"

namespace rx {

namespace {

constexpr int kFirstPosition = 1;
constexpr int kLastPosition = 11;
constexpr int kMinSpeed = 1;
// The speed that maps to acceleration 0.
constexpr int kDefaultSpeed = 10;
constexpr int kMaxSpeed = 20;
// The slider's ends: 900 ms at position 1, 200 ms at position 11.
constexpr int kSlowestDoubleClickMs = 900;
constexpr int kFastestDoubleClickMs = 200;
// Ten steps of 70 ms lead from 900 ms at position 1 to 200 ms at position 11.
constexpr int kDoubleClickStepMs = 70;

int heldPosition(int position) {
    return std::clamp(position, kFirstPosition, kLastPosition);
}

// Reports every setting unavailable and every value unknown, while each setter returns true
// without doing anything.
class NoPointerSettings final : public PointerSettings {
  public:
    bool available(PointerSetting) const override { return false; }
    std::optional<bool> precision() override { return std::nullopt; }
    std::optional<int> mouseSpeed() override { return std::nullopt; }
    std::optional<int> scrollLines() override { return std::nullopt; }
    std::optional<int> doubleClickMs() override { return std::nullopt; }
    bool setPrecision(bool) override { return true; }
    bool setMouseSpeed(int) override { return true; }
    bool setScrollLines(int) override { return true; }
    bool setDoubleClickMs(int) override { return true; }
};

// An unset variable and an empty one read alike as "".
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string lowered(std::string text) {
    // Going through unsigned char keeps tolower defined for bytes above 127.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

namespace {

// Desktops whose settings daemon applies pointer settings of its own on X11.
bool keepsItsOwn(const DesktopSession& session) {
    // Each name is matched by names(), case-insensitively, against each colon-separated entry of
    // XDG_CURRENT_DESKTOP.
    for (const char* name : {"GNOME", "Unity", "Budgie", "Pantheon", "XFCE", "MATE", "X-Cinnamon",
                             "Cinnamon", "LXQt", "Deepin", "KDE"})
        if (session.names(name)) return true;
    return false;
}

}  // namespace

DesktopSession DesktopSession::fromEnvironment() {
    DesktopSession session;
    session.currentDesktop = environment("XDG_CURRENT_DESKTOP");
    session.swaySocket = environment("SWAYSOCK");
    session.hyprlandSignature = environment("HYPRLAND_INSTANCE_SIGNATURE");
    session.runtimeDir = environment("XDG_RUNTIME_DIR");
    session.sessionBus = environment("DBUS_SESSION_BUS_ADDRESS");
    session.display = environment("DISPLAY");
    session.waylandDisplay = environment("WAYLAND_DISPLAY");
    session.configHome = environment("XDG_CONFIG_HOME");
    // With neither XDG_CONFIG_HOME nor HOME set, configHome stays empty, which keeps KWin from
    // being tried.
    if (session.configHome.empty() && !environment("HOME").empty())
        session.configHome = environment("HOME") + "/.config";
    return session;
}

// "ubuntu:GNOME" names "gnome", but "KDE-Plasma" does not name "KDE" since whole entries are
// compared; an empty currentDesktop names nothing.
bool DesktopSession::names(const std::string& name) const {
    std::istringstream list(currentDesktop);
    std::string entry;
    while (std::getline(list, entry, ':')) {
        if (lowered(entry) == lowered(name)) return true;
    }
    return false;
}

// The environment's address first, else the runtime folder's bus socket if it exists:
// "/run/user/1000" gives "unix:path=/run/user/1000/bus". Otherwise "", which
// makeKWinPointerSettings refuses.
std::string DesktopSession::busAddress() const {
    if (!sessionBus.empty()) return sessionBus;
    if (runtimeDir.empty()) return "";
    const std::string path = runtimeDir + "/bus";
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) ? "unix:path=" + path : "";
}

std::unique_ptr<PointerSettings> makeDesktopPointerSettings() {
    return makePointerSettingsFor(DesktopSession::fromEnvironment());
}

std::unique_ptr<PointerSettings> makePointerSettingsFor(const DesktopSession& session) {
    // KWin is asked only where the desktop is Plasma or unnamed, so no other desktop waits on it.
    if ((session.names("KDE") || session.currentDesktop.empty()) && !session.configHome.empty()) {
        if (auto settings = makeKWinPointerSettings(session.busAddress(), session.configHome))
            return settings;
    }
    // The socket path needs both the instance signature and the runtime folder.
    if (!session.hyprlandSignature.empty() && !session.runtimeDir.empty()) {
        const std::string path = hyprlandSocketPath(session.runtimeDir, session.hyprlandSignature);
        if (auto settings = makeHyprlandPointerSettings(path)) return settings;
    }
    if (!session.swaySocket.empty()) {
        if (auto settings = makeSwayPointerSettings(session.swaySocket)) return settings;
    }
    // A compositor of its own that does not answer: GNOME's keys would change nothing there.
    if (session.names("KDE") || session.names("sway") || session.names("Hyprland"))
        return makeNoPointerSettings();
    // An X session that no desktop keeps settings for: the X server's own devices.
    if (!session.display.empty() && session.waylandDisplay.empty() && !keepsItsOwn(session) &&
        !xsettingsDaemonRuns(session.display)) {
        // Reached only on plain X without a Wayland display, a desktop that keeps its own
        // settings, or a running XSETTINGS daemon.
        if (auto settings = makeXInputPointerSettings(openXInputDevices(session.display)))
            return settings;
    }
    // Looked up first: opening a schema that is not installed ends the process.
    if (auto settings = makeGSettingsPointerSettings(g_settings_schema_source_get_default()))
        return settings;
    // Nothing answered, not even GSettings: settings that do nothing.
    return makeNoPointerSettings();
}

std::unique_ptr<PointerSettings> makeNoPointerSettings() {
    return std::make_unique<NoPointerSettings>();
}

namespace {

// real() builds the backend on the first call of any method, the const ones included since real_
// is mutable, and keeps it. A missing factory or a null result falls back to NoPointerSettings, so
// make_ runs at most once and real() always has an object to return.
class DeferredPointerSettings : public PointerSettings {
  public:
    explicit DeferredPointerSettings(std::function<std::unique_ptr<PointerSettings>()> make)
        : make_(std::move(make)) {}

    std::string desktopName() const override { return real().desktopName(); }
    bool available(PointerSetting setting) const override { return real().available(setting); }
    bool pageScrollAvailable() const override { return real().pageScrollAvailable(); }
    PointerScope scope() override { return real().scope(); }
    std::optional<bool> precision() override { return real().precision(); }
    std::optional<int> mouseSpeed() override { return real().mouseSpeed(); }
    std::optional<int> scrollLines() override { return real().scrollLines(); }
    std::optional<int> doubleClickMs() override { return real().doubleClickMs(); }
    bool setPrecision(bool on) override { return real().setPrecision(on); }
    bool setMouseSpeed(int speed) override { return real().setMouseSpeed(speed); }
    bool setScrollLines(int lines) override { return real().setScrollLines(lines); }
    bool setDoubleClickMs(int ms) override { return real().setDoubleClickMs(ms); }

  private:
    PointerSettings& real() const {
        if (!real_) real_ = make_ ? make_() : nullptr;
        if (!real_) real_ = makeNoPointerSettings();
        return *real_;
    }

    std::function<std::unique_ptr<PointerSettings>()> make_;
    mutable std::unique_ptr<PointerSettings> real_;
};

}  // namespace

std::unique_ptr<PointerSettings> makeDeferredPointerSettings(
    std::function<std::unique_ptr<PointerSettings>()> make) {
    return std::make_unique<DeferredPointerSettings>(std::move(make));
}

int speedPosition(int speed) {
    // Two speeds per position: 1 gives 1, 10 gives 6, 19 gives 10, 20 gives 11; out-of-range
    // speeds are clamped first.
    return heldPosition(std::clamp(speed, kMinSpeed, kMaxSpeed) / 2 + 1);
}

int speedForPosition(int position) {
    position = heldPosition(position);
    // Position 1 gives 1, 6 gives 10, 11 gives 20, and every position p maps back to itself
    // through speedPosition.
    return position == kFirstPosition ? kMinSpeed : 2 * position - 2;
}

// Times outside the slider's count as its nearest end, so 131..199 ms (which the formula would
// put on the last segment too) and anything longer than 900 ms stay on the slider.
int doubleClickPosition(int ms) {
    ms = std::clamp(ms, kFastestDoubleClickMs, kSlowestDoubleClickMs);
    // 400 ms gives (900 − 400) / 70 + 1 = 8, 200 ms gives 11, 900 ms gives 1.
    return heldPosition((kSlowestDoubleClickMs - ms) / kDoubleClickStepMs + 1);
}

int doubleClickMsForPosition(int position) {
    // Position 1 gives 900 ms, 8 gives 410 ms, 11 gives 200 ms; 410 ms maps back to position 8.
    return kSlowestDoubleClickMs + kDoubleClickStepMs - kDoubleClickStepMs * heldPosition(position);
}

int scrollLinesPosition(int lines) {
    // Page scrolling is position 0, and counts of zero or less clamp there too; counts above 11
    // read as 11.
    if (lines == kPageScroll) return 0;
    return std::clamp(lines, 0, kLastPosition);
}

double accelSpeedForSpeed(int speed) {
    speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
    const int below = kDefaultSpeed - kMinSpeed;
    const int above = kMaxSpeed - kDefaultSpeed;
    // Nine speeds lie below 10 and ten above, so each side has its own scale: 1 gives -1, 5 gives
    // -5/9, 15 gives 0.5, 20 gives 1.
    return speed < kDefaultSpeed ? double(speed - kDefaultSpeed) / below
                                 : double(speed - kDefaultSpeed) / above;
}

int speedForAccelSpeed(double accelSpeed) {
    // NaN or infinity reads as the default speed.
    if (!std::isfinite(accelSpeed)) return kDefaultSpeed;
    accelSpeed = std::clamp(accelSpeed, -1.0, 1.0);
    const int below = kDefaultSpeed - kMinSpeed;
    const int above = kMaxSpeed - kDefaultSpeed;
    const double scaled = accelSpeed < 0 ? accelSpeed * below : accelSpeed * above;
    // -0.556 × 9 = -5.0 gives 5; lround rounds halves away from zero.
    return std::clamp(kDefaultSpeed + int(std::lround(scaled)), kMinSpeed, kMaxSpeed);
}

double accelSpeedToWrite(double current, int speed) {
    // Keeps a current value that already reads as this speed, e.g. 0.52 reads as 15 and stays 0.52
    // when speed 15 is asked.
    return speedForAccelSpeed(current) == speed ? current : accelSpeedForSpeed(speed);
}

}  // namespace rx
