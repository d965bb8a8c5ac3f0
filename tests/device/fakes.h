// Test doubles for the device link: a recording message sink and a scripted HID backend.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/frame.h"
#include "platform/hid.h"
#include "platform/messages.h"
#include "support/recorded_messages.h"

namespace rx::test {

// Every call the link makes, in order, as short strings ("set", "get", "write", "read").
struct ScriptedHid {
    std::vector<HidCollectionInfo> list;
    bool listAvailable = true;
    std::map<std::string, bool> openable;  // path -> open succeeds (default yes)
    std::vector<std::string> calls;
    std::vector<std::vector<uint8_t>> featuresSent;
    std::deque<std::vector<uint8_t>> featureAnswers;  // returned by get, report id first
    std::deque<std::vector<uint8_t>> inputs;          // returned by readInput
    bool recordLocks = false;                         // "lock" and "unlock" join calls
    bool lockAvailable = true;                        // what lockExclusive answers
    std::function<void()> onUnlock;
    int opened = 0;
    int closed = 0;
};

class ScriptedDevice : public HidDevice {
  public:
    explicit ScriptedDevice(ScriptedHid& s) : s_(s) { ++s_.opened; }
    ~ScriptedDevice() override { ++s_.closed; }
    bool setFeature(const uint8_t* r, size_t n) override {
        s_.calls.push_back("set");
        s_.featuresSent.emplace_back(r, r + n);
        return true;
    }
    bool getFeature(uint8_t* r, size_t n) override {
        s_.calls.push_back("get");
        if (s_.featureAnswers.empty()) return false;
        auto a = s_.featureAnswers.front();
        s_.featureAnswers.pop_front();
        for (size_t i = 0; i < n && i < a.size(); ++i) r[i] = a[i];
        return true;
    }
    bool writeOutput(const uint8_t*, size_t) override {
        s_.calls.push_back("write");
        return true;
    }
    int readInput(uint8_t* r, size_t n, int) override {
        s_.calls.push_back("read");
        if (s_.inputs.empty()) return 0;
        auto a = s_.inputs.front();
        s_.inputs.pop_front();
        size_t i = 0;
        for (; i < n && i < a.size(); ++i) r[i] = a[i];
        return static_cast<int>(i);
    }
    // The scripted inputs are the answers still to come, so nothing is waiting yet.
    int discardInput() override {
        s_.calls.push_back("discard");
        return 0;
    }
    bool lockExclusive(int) override {
        if (s_.recordLocks) s_.calls.push_back("lock");
        return s_.lockAvailable;
    }
    void unlock() override {
        if (s_.recordLocks) s_.calls.push_back("unlock");
        if (s_.onUnlock) s_.onUnlock();
    }

  private:
    ScriptedHid& s_;
};

class ScriptedReader : public HidReader {
  public:
    explicit ScriptedReader(ScriptedHid& s) : s_(s) { ++s_.opened; }
    ~ScriptedReader() override { ++s_.closed; }
    int read(uint8_t*, size_t) override { return -1; }
    void wake() override {}

  private:
    ScriptedHid& s_;
};

class ScriptedBackend : public HidBackend {
  public:
    explicit ScriptedBackend(ScriptedHid& s) : s_(s) {}
    std::optional<std::vector<HidCollectionInfo>> enumerate() override {
        if (!s_.listAvailable) return std::nullopt;
        return s_.list;
    }
    std::unique_ptr<HidDevice> open(const std::string& path) override {
        if (s_.openable.count(path) && !s_.openable[path]) return nullptr;
        return std::make_unique<ScriptedDevice>(s_);
    }
    std::unique_ptr<HidReader> openReader(const std::string& path) override {
        if (s_.openable.count(path) && !s_.openable[path]) return nullptr;
        return std::make_unique<ScriptedReader>(s_);
    }

  private:
    ScriptedHid& s_;
};

inline HidCollectionInfo collection(const char* path, uint16_t page, uint16_t usage, uint16_t in,
                                    uint16_t out, uint16_t feature, uint16_t vid = 0x04D9,
                                    uint16_t pid = 0xA0FC) {
    HidCollectionInfo c;
    c.path = path;
    c.vendorId = vid;
    c.productId = pid;
    c.usagePage = page;
    c.usage = usage;
    c.inputReportLength = in;
    c.outputReportLength = out;
    c.featureReportLength = feature;
    return c;
}

inline HidCollectionInfo noticeCollection() {
    return collection("notice", 0xFF01, 0xFF01, 8, 0, 0);
}
inline HidCollectionInfo commandCollection() {
    return collection("command", 0xFF00, 0xFF00, 33, 33, 9);
}

// A link to a scripted device, already discovered; with recordLocks, lock and unlock join the
// calls from then on.
struct ScriptedLink {
    ScriptedHid hid;
    ScriptedBackend backend{hid};
    RecordedMessages messages;
    DeviceLink link{backend, messages};
    explicit ScriptedLink(bool recordLocks = false) {
        hid.list = {commandCollection()};
        EXPECT_TRUE(link.discover());
        hid.recordLocks = recordLocks;
    }
};

// The notice listener hands notices to the thread that runs a Qt event loop.
inline QCoreApplication& qtApp() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

}  // namespace rx::test
