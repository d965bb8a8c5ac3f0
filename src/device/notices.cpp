#include "device/notices.h"

#include "profile/dpi_tables.h"
#include "profile/profile_record.h"
#include "profile/ui_texts.h"

namespace rx {

namespace {
constexpr int kRateTexts = 57;    // 1000, 500, 250, 125 Hz
constexpr int kStageTexts = 61;   // stages 1-4
constexpr int kMatrixTexts = 65;  // key matrix 1, 2
constexpr int kMacroText = 69;
constexpr int kInfoTimeoutMs = 5000;
constexpr int kDeviceTimeoutMs = 100;
}  // namespace

std::optional<Balloon> balloonForNotice(int code, int value, const UiTexts& texts,
                                        const ProfileRecord& record, int sensorType) {
    auto info = [](std::string text) { return Balloon{std::move(text), "Info", kInfoTimeoutMs}; };
    switch (code) {
        case kNoticeReportRate:
            switch (value) {
                case 1:
                    return info(texts.text(kRateTexts));
                case 2:
                    return info(texts.text(kRateTexts + 1));
                case 4:
                    return info(texts.text(kRateTexts + 2));
                case 8:
                    return info(texts.text(kRateTexts + 3));
            }
            return std::nullopt;
        case kNoticeDpiStage:
            if (value < 1 || value > 4) return std::nullopt;
            return info(texts.text(kStageTexts + value - 1) +
                        std::string(DpiLevelText(sensorType, record.dpiLevel(value - 1))));
        case kNoticeKeyMatrix:
            if (value != 1 && value != 2) return std::nullopt;
            return info(texts.text(kMatrixTexts + value - 1));
        case kNoticeMacro:
            if (value == 0) return std::nullopt;
            return info(texts.text(kMacroText) + std::to_string(value));
        case kNoticeDetected:
            return Balloon{texts.text(ui_text::kMouseDetected), "Info", kDeviceTimeoutMs};
        case kNoticeNotDetected:
            return Balloon{texts.text(ui_text::kMouseNotDetected), "Warning", kDeviceTimeoutMs};
    }
    return std::nullopt;
}

}  // namespace rx
