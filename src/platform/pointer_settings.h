// The desktop's pointer settings, in the units the advanced page works in (those of the
// original Windows settings), behind a small interface: one backend per desktop family, and
// one for a desktop that offers none of them.
#pragma once

#include <memory>
#include <optional>

namespace rx {

enum class PointerSetting { Precision, MouseSpeed, ScrollLines, DoubleClick };
inline constexpr int kPointerSettingCount = 4;

// Scroll lines meaning "one screen per wheel notch".
inline constexpr int kPageScroll = -1;

class PointerSettings {
  public:
    virtual ~PointerSettings() = default;

    // Whether this desktop has the setting at all. One it lacks is neither read nor written,
    // and that is no failure.
    virtual bool available(PointerSetting setting) const = 0;

    // Reading: std::nullopt when the setting is unavailable or could not be read.
    virtual std::optional<bool> precision() = 0;       // pointer acceleration on
    virtual std::optional<int> mouseSpeed() = 0;       // 1..20, 10 the desktop's default
    virtual std::optional<int> scrollLines() = 0;      // lines per notch, or kPageScroll
    virtual std::optional<int> doubleClickMs() = 0;    // milliseconds

    // Writing: false only on a real failure; an unavailable setting is skipped and true.
    virtual bool setPrecision(bool on) = 0;
    virtual bool setMouseSpeed(int speed) = 0;        // 1..20
    virtual bool setScrollLines(int lines) = 0;       // lines, or kPageScroll
    virtual bool setDoubleClickMs(int ms) = 0;
};

// The backend for the desktop the program runs on: GNOME's settings where their schema is
// installed, otherwise one that has none of the settings.
std::unique_ptr<PointerSettings> makeDesktopPointerSettings();
// A desktop without any pointer settings of ours.
std::unique_ptr<PointerSettings> makeNoPointerSettings();

// The advanced page's slider positions (1..11) and the values they stand for. What the page
// shows and sends is held to the slider's 11 segments and to times of 200..900 ms.
int speedPosition(int speed);           // speed / 2 + 1
int speedForPosition(int position);     // 1 for position 1, else 2 * position - 2
int doubleClickPosition(int ms);        // (900 - ms) / 70 + 1
int doubleClickMsForPosition(int position);  // 970 - 70 * position
int scrollLinesPosition(int lines);     // the lines, 0 for a screen per notch

}  // namespace rx
