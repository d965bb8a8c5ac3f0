// Access to the system's HID interfaces: what the device link needs and no more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rx {

// One top-level collection of a present HID interface.
struct HidCollectionInfo {
    enum class Caps {
        Ok,            // usage and lengths below are valid
        NoDescriptor,  // the report descriptor could not be read
        BadDescriptor  // the report descriptor could not be parsed
    };

    std::string path;  // what open() and openReader() take
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    Caps caps = Caps::Ok;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    // Longest report of each kind in this collection, report id byte included, so an 8-byte
    // feature report without report ids counts 9; 0 when the collection has none of that kind.
    uint16_t inputReportLength = 0;
    uint16_t outputReportLength = 0;
    uint16_t featureReportLength = 0;
};

// Room for any input report our devices send (id byte included).
inline constexpr size_t kMaxInputReportBytes = 64;
// The kernel keeps at most 63 reports per open handle (a ring of 64 slots, one kept free).
inline constexpr int kHidrawQueueReports = 63;
inline constexpr int kMaxDiscardedReports = 4 * kHidrawQueueReports;

// An interface opened for synchronous exchange. Every buffer starts with the report id byte,
// also for devices without numbered reports (then it is 0).
class HidDevice {
  public:
    virtual ~HidDevice() = default;
    virtual bool setFeature(const uint8_t* report, size_t length) = 0;
    // report[0] holds the report id on entry; on success the report, id first, fills report.
    virtual bool getFeature(uint8_t* report, size_t length) = 0;
    virtual bool writeOutput(const uint8_t* report, size_t length) = 0;
    // Reads one input report; waits at most timeoutMs. Returns the bytes stored (id included),
    // 0 on time-out, -1 on error (the device is gone).
    virtual int readInput(uint8_t* report, size_t length, int timeoutMs) = 0;
    // Drops every input report waiting on this handle and returns how many there were. The
    // kernel queues a copy of each input report for every open handle of a node, so answers to
    // another program's commands wait here as well as late answers to our own.
    virtual int discardInput() {
        uint8_t report[kMaxInputReportBytes];
        int dropped = 0;
        // A device that streams without pause must not keep us here: the kernel's queue holds
        // fewer reports than this.
        while (dropped < kMaxDiscardedReports && readInput(report, sizeof report, 0) > 0) ++dropped;
        return dropped;
    }
    // Keeps other processes' command sequences off the device until unlock(); waits at most
    // timeoutMs and returns false when it could not be had. Not nestable: one lock, one unlock.
    // Without other users of the device there is nothing to hold.
    virtual bool lockExclusive(int timeoutMs) {
        (void)timeoutMs;
        return true;
    }
    virtual void unlock() {}
};

// An interface opened for reading input reports in a thread of its own.
class HidReader {
  public:
    virtual ~HidReader() = default;
    // Blocks until a report arrives or wake() is called. Returns the bytes stored (id
    // included), 0 when woken, -1 on error (the device is gone; later calls fail at once).
    virtual int read(uint8_t* report, size_t length) = 0;
    // Makes a waiting read() return 0 at once, or the next one if none waits. Any thread.
    virtual void wake() = 0;
};

class HidBackend {
  public:
    virtual ~HidBackend() = default;
    // Every top-level collection of every present HID interface; nullopt when the list cannot
    // be had at all.
    virtual std::optional<std::vector<HidCollectionInfo>> enumerate() = 0;
    // nullptr when the path cannot be opened.
    virtual std::unique_ptr<HidDevice> open(const std::string& path) = 0;
    virtual std::unique_ptr<HidReader> openReader(const std::string& path) = 0;
    // Why the last open() or openReader() that returned nullptr failed: an errno value
    // (EACCES when the node is not the user's to open); 0 when it is not known.
    virtual int lastOpenError() const { return 0; }
};

}  // namespace rx
