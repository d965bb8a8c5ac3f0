// Device notices: what the mouse (or the link itself) tells the main window.
#pragma once

#include <functional>

namespace rx {

enum NoticeCode : int {
    kNoticeReportRate = 5,   // value: 1 = 1000 Hz, 2 = 500 Hz, 4 = 250 Hz, 8 = 125 Hz
    kNoticeDpiStage = 7,     // value: active stage 1-4
    kNoticeKeyMatrix = 8,    // value: active key matrix 1 or 2
    kNoticeMacro = 9,        // value: macro number
    kNoticeDetected = 14,    // handshake succeeded
    kNoticeNotDetected = 15  // handshake or discovery failed
};

// Handles one notice on the UI thread; returns when it has been handled.
using NoticeHandler = std::function<void(int code, int value)>;

// The notice an input report of the notice collection carries, or 0 for none.
// report[0] is the report id.
inline int noticeFromReport(const unsigned char* report, int length, int* value) {
    if (length < 4 || report[0] != 6) return 0;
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

}  // namespace rx

#include <optional>
#include <string>

namespace rx {

class UiTexts;
class ProfileRecord;

// What the notification area shows for a notice.
struct Balloon {
    std::string text;
    std::string title;
    int timeoutMs = 0;
};

// The balloon of a notice in the UI language; nothing for unknown codes or values. A DPI stage
// notice names the stage's level in the record, for the mouse's sensor type.
std::optional<Balloon> balloonForNotice(int code, int value, const UiTexts& texts,
                                        const ProfileRecord& record, int sensorType);

}  // namespace rx
