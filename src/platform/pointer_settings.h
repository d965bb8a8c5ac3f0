// The desktop's pointer settings, in the units the advanced page works in (those of the
// original Windows settings), behind a small interface: one backend per desktop family, and
// one for a desktop that offers none of them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rx {

enum class PointerSetting { Precision, MouseSpeed, ScrollLines, DoubleClick };
inline constexpr int kPointerSettingCount = 4;

// The RX-240's USB ids, by which a desktop that lists its devices names our own mouse.
inline constexpr int kRx240Vendor = 0x04D9;
inline constexpr int kRx240Product = 0xA0FC;

// Which pointers the settings reach: the desktop's own (one setting for all), the RX-240's
// devices where the desktop lists them, or every pointer device it has.
enum class PointerScope { Desktop, Rx240, EveryPointer };

// Scroll lines meaning "one screen per wheel notch".
inline constexpr int kPageScroll = -1;

class PointerSettings {
  public:
    virtual ~PointerSettings() = default;

    // The desktop whose settings these are, as the page names it ("GNOME", "KDE Plasma",
    // "sway", "Hyprland", "X11"); empty where there are none.
    virtual std::string desktopName() const { return {}; }

    // Whether this desktop has the setting at all. One it lacks is neither read nor written,
    // and that is no failure.
    virtual bool available(PointerSetting setting) const = 0;
    // Whether its wheel lines can be "one screen per notch" (kPageScroll).
    virtual bool pageScrollAvailable() const { return available(PointerSetting::ScrollLines); }
    // Which pointers a write reaches.
    virtual PointerScope scope() { return PointerScope::Desktop; }

    // Reading: std::nullopt when the setting is unavailable or could not be read.
    virtual std::optional<bool> precision() = 0;     // pointer acceleration on
    virtual std::optional<int> mouseSpeed() = 0;     // 1..20, 10 the desktop's default
    virtual std::optional<int> scrollLines() = 0;    // lines per notch, or kPageScroll
    virtual std::optional<int> doubleClickMs() = 0;  // milliseconds

    // Writing: false only on a real failure; an unavailable setting is skipped and true.
    virtual bool setPrecision(bool on) = 0;
    virtual bool setMouseSpeed(int speed) = 0;   // 1..20
    virtual bool setScrollLines(int lines) = 0;  // lines, or kPageScroll
    virtual bool setDoubleClickMs(int ms) = 0;
};

// What the session says about the desktop it runs in: the environment the factory reads.
struct DesktopSession {
    std::string currentDesktop;     // XDG_CURRENT_DESKTOP, a list such as "ubuntu:GNOME"
    std::string swaySocket;         // SWAYSOCK
    std::string hyprlandSignature;  // HYPRLAND_INSTANCE_SIGNATURE
    std::string runtimeDir;         // XDG_RUNTIME_DIR
    std::string sessionBus;         // DBUS_SESSION_BUS_ADDRESS
    std::string display;            // DISPLAY
    std::string waylandDisplay;     // WAYLAND_DISPLAY
    std::string configHome;         // XDG_CONFIG_HOME, else ~/.config

    static DesktopSession fromEnvironment();
    // Whether XDG_CURRENT_DESKTOP lists name, ignoring case.
    bool names(const std::string& name) const;
    // The session bus: DBUS_SESSION_BUS_ADDRESS, else the runtime folder's bus; empty for none.
    std::string busAddress() const;
};

// The backend for the desktop the program runs on: KWin's on KDE Plasma, Hyprland's and sway's
// over their sockets, the X server's libinput devices on an X session that no desktop's settings
// daemon looks after, GNOME's settings where their schema is installed, otherwise one that has
// none of the settings. Every question it asks has a short timeout.
std::unique_ptr<PointerSettings> makeDesktopPointerSettings();
std::unique_ptr<PointerSettings> makePointerSettingsFor(const DesktopSession& session);
// A desktop without any pointer settings of ours.
std::unique_ptr<PointerSettings> makeNoPointerSettings();
// Settings made by make when they are first asked for, so a program that waits in the
// notification area neither asks the desktop nor loads what asking takes.
std::unique_ptr<PointerSettings> makeDeferredPointerSettings(
    std::function<std::unique_ptr<PointerSettings>()> make);

// The advanced page's slider positions (1..11) and the values they stand for. What the page
// shows and sends is held to the slider's 11 segments and to times of 200..900 ms.
int speedPosition(int speed);                // speed / 2 + 1
int speedForPosition(int position);          // 1 for position 1, else 2 * position - 2
int doubleClickPosition(int ms);             // (900 - ms) / 70 + 1
int doubleClickMsForPosition(int position);  // 970 - 70 * position
int scrollLinesPosition(int lines);          // the lines, 0 for a screen per notch

// Windows' speeds 1..20 onto libinput's acceleration speed -1..1, which every Linux desktop
// uses: both defaults (10 and 0) on one another, 1..10 linear over -1..0 and 10..20 over 0..1.
// Reading rounds to the nearest speed, so each speed maps back onto itself.
double accelSpeedForSpeed(int speed);
int speedForAccelSpeed(double accelSpeed);
// What a backend writes for speed when the desktop holds current: current itself when it
// already reads as that speed, so that writing back what was read changes nothing.
double accelSpeedToWrite(double current, int speed);

}  // namespace rx
