// Device notices: what the mouse (or the link itself) tells the main window, and the balloons
// that show them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "device/protocol.h"

namespace rx {

class UiTexts;
class ProfileRecord;

// Handles one notice on the UI thread; returns when it has been handled.
using NoticeHandler = std::function<void(int code, int value)>;

// The notice an input report of the notice collection carries, or 0 for none.
// report[0] is the report id.
inline int noticeFromReport(const unsigned char* report, int length, int* value) {
    if (length < 4 || report[0] != kNoticeReportId) return 0;
    switch (report[1]) {
        case kNoticeReportRate:
        case kNoticeDpiStage:
        case kNoticeKeyMatrix:
        case kNoticeMacro:
            *value = report[3];
            return report[1];
        default:
            return 0;
    }
}

// What the notification area shows for a notice.
struct Balloon {
    std::string text;
    std::string title;
    int timeoutMs = 0;  // how long the notice asks to be shown
};

// The shortest time a balloon stays up: long enough to be read. The device notices ask for a
// tenth of a second, which would pass unseen.
inline constexpr int kMinBalloonMs = 5000;
// How long the notification area shows a balloon: what it asks, and never less than
// kMinBalloonMs.
int balloonShowMs(const Balloon& balloon);

// The balloon of a notice in the UI language; nothing for unknown codes or values. A DPI stage
// notice names the stage's level in the record, for the mouse's sensor type.
std::optional<Balloon> balloonForNotice(int code, int value, const UiTexts& texts,
                                        const ProfileRecord& record, int sensorType);

}  // namespace rx
