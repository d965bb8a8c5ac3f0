/*
 * Turns notices into balloons. Report rate, DPI stage, key matrix and macro notices give info
 * balloons with a fixed time. Detected and not-detected give balloons that ask for a short time,
 * which balloonShowMs raises to the minimum.
 */
#include "device/notices.h"

#include <algorithm>

#include "profile/dpi_tables.h"
#include "profile/profile_record.h"
#include "profile/ui_texts.h"

namespace rx {

namespace {
constexpr int kInfoTimeoutMs = 5000;
constexpr int kDeviceTimeoutMs = 100;
}  // namespace

int balloonShowMs(const Balloon& balloon) {
    // Example: a device notice asking for 100 ms is shown for 5000 ms.
    return std::max(balloon.timeoutMs, kMinBalloonMs);
}

std::optional<Balloon> balloonForNotice(int code, int value, const UiTexts& texts,
                                        const ProfileRecord& record, int sensorType) {
    auto info = [](std::string text) { return Balloon{std::move(text), "Info", kInfoTimeoutMs}; };
    switch (code) {
        case kNoticeReportRate:
            // The rate codes are powers of two, mapped onto consecutive text ids: 1 gives +0, 2
            // gives +1, 4 gives +2 and 8 gives +3. Any other value gets no balloon.
            switch (value) {
                case 1:
                    return info(texts.text(ui_text::kReportRateSwitched));
                case 2:
                    return info(texts.text(ui_text::kReportRateSwitched + 1));
                case 4:
                    return info(texts.text(ui_text::kReportRateSwitched + 2));
                case 8:
                    return info(texts.text(ui_text::kReportRateSwitched + 3));
            }
            return std::nullopt;
        case kNoticeDpiStage:
            if (value < 1 || value > 4) return std::nullopt;
            // The stage picks both the text and the record's level. Example: value 3 uses
            // kDpiStageSwitched+2 and dpiLevel(2), and that level's text for the sensor type is
            // appended.
            return info(texts.text(ui_text::kDpiStageSwitched + value - 1) +
                        std::string(DpiLevelText(sensorType, record.dpiLevel(value - 1))));
        case kNoticeKeyMatrix:
            if (value != 1 && value != 2) return std::nullopt;
            return info(texts.text(ui_text::kKeyMatrixSwitched + value - 1));
        case kNoticeMacro:
            if (value == 0) return std::nullopt;
            // The macro number is appended in decimal, so value 12 adds "12".
            return info(texts.text(ui_text::kMacroSwitched) + std::to_string(value));
        case kNoticeDetected:
            return Balloon{texts.text(ui_text::kMouseDetected), "Info", kDeviceTimeoutMs};
        case kNoticeNotDetected:
            return Balloon{texts.text(ui_text::kMouseNotDetected), "Warning", kDeviceTimeoutMs};
    }
    return std::nullopt;
}

}  // namespace rx
