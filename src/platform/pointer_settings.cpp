#include "platform/pointer_settings.h"

#include <gio/gio.h>

#include <algorithm>

#include "platform/gsettings_pointer.h"

namespace rx {

namespace {

constexpr int kFirstPosition = 1;
constexpr int kLastPosition = 11;
constexpr int kMinSpeed = 1;
constexpr int kMaxSpeed = 20;
// The slider's ends: 900 ms at position 1, 200 ms at position 11.
constexpr int kSlowestDoubleClickMs = 900;
constexpr int kFastestDoubleClickMs = 200;
constexpr int kDoubleClickStepMs = 70;

int heldPosition(int position) {
    return std::clamp(position, kFirstPosition, kLastPosition);
}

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

}  // namespace

std::unique_ptr<PointerSettings> makeDesktopPointerSettings() {
    // Looked up first: opening a schema that is not installed ends the process.
    if (auto settings = makeGSettingsPointerSettings(g_settings_schema_source_get_default()))
        return settings;
    return makeNoPointerSettings();
}

std::unique_ptr<PointerSettings> makeNoPointerSettings() {
    return std::make_unique<NoPointerSettings>();
}

int speedPosition(int speed) {
    return heldPosition(std::clamp(speed, kMinSpeed, kMaxSpeed) / 2 + 1);
}

int speedForPosition(int position) {
    position = heldPosition(position);
    return position == kFirstPosition ? kMinSpeed : 2 * position - 2;
}

// Times outside the slider's count as its nearest end, so 131..199 ms (which the formula would
// put on the last segment too) and anything longer than 900 ms stay on the slider.
int doubleClickPosition(int ms) {
    ms = std::clamp(ms, kFastestDoubleClickMs, kSlowestDoubleClickMs);
    return heldPosition((kSlowestDoubleClickMs - ms) / kDoubleClickStepMs + 1);
}

int doubleClickMsForPosition(int position) {
    return kSlowestDoubleClickMs + kDoubleClickStepMs - kDoubleClickStepMs * heldPosition(position);
}

int scrollLinesPosition(int lines) {
    if (lines == kPageScroll) return 0;
    return std::clamp(lines, 0, kLastPosition);
}

}  // namespace rx
