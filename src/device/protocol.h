// The RX-240's protocol, named once: its USB ids and collections, report ids, command codes and
// notice codes. The link, the virtual mouse, the hot-plug filter and the application use these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rx {

inline constexpr uint16_t kMouseVendorId = 0x04D9;
inline constexpr uint16_t kMouseProductId = 0xA0FC;

constexpr bool isMouseId(uint16_t vendorId, uint16_t productId) {
    return vendorId == kMouseVendorId && productId == kMouseProductId;
}

// The command collection carries frames in feature reports and data chunks in its input and
// output reports; the notice collection carries the mouse's notices.
inline constexpr uint16_t kCommandUsagePage = 0xFF00;
inline constexpr uint16_t kCommandUsage = 0xFF00;
inline constexpr uint16_t kNoticeUsagePage = 0xFF01;
inline constexpr uint16_t kNoticeUsage = 0xFF01;

inline constexpr uint8_t kCommandReportId = 0;
inline constexpr uint8_t kNoticeReportId = 6;

// Data follows some frames in chunks of this many bytes, one report each.
inline constexpr size_t kDataChunkBytes = 32;

// Command codes, byte 0 of a frame. Bit 7 set makes a read: the mouse answers with a frame.
namespace command {
inline constexpr uint8_t kReadBit = 0x80;
inline constexpr uint8_t kProbe = 0x00;  // the handshake
inline constexpr uint8_t kReportRate = 0x01;
inline constexpr uint8_t kWriteSensorBlock = 0x03;
inline constexpr uint8_t kReadSensorBlock = 0x83;
inline constexpr uint8_t kEffect = 0x0D;
inline constexpr uint8_t kWriteLedBlock = 0x10;
inline constexpr uint8_t kReadLedBlock = 0x90;
inline constexpr uint8_t kDpiBlock = 0x11;
inline constexpr uint8_t kKeyMatrix = 0x12;
inline constexpr uint8_t kWriteMacro = 0x13;
inline constexpr uint8_t kReadMacro = 0x93;
}  // namespace command

// The DPI block's frame names how many stages it carries.
inline constexpr uint8_t kDpiStages = 4;
// The bit of the sensor block's option 2 that the configurator sets when it takes the mouse.
inline constexpr uint8_t kSensorOption2Bit = 0x40;

// Device notices. Codes 5-9 are also the sub-codes of the mouse's notice reports (byte 1; the
// value is byte 3); 14 and 15 come from the link itself.
enum NoticeCode : int {
    kNoticeReportRate = 5,   // value: 1 = 1000 Hz, 2 = 500 Hz, 4 = 250 Hz, 8 = 125 Hz
    kNoticeDpiStage = 7,     // value: active stage 1-4
    kNoticeKeyMatrix = 8,    // value: active key matrix 1 or 2
    kNoticeMacro = 9,        // value: macro number
    kNoticeDetected = 14,    // handshake succeeded
    kNoticeNotDetected = 15  // handshake or discovery failed
};

}  // namespace rx
