// The backend against a stand-in of the kernel's hidraw and usbhid code: the byte layouts the
// real kernel uses (which differ from the hidraw documentation), the queue each open file has,
// and what an unplug looks like.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid_descriptor.h"
#include "platform/hidraw_backend.h"
#include "support/hidraw_kernel.h"

namespace rx {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the span's bytes into a vector of their own, the form addNode is given the descriptors in
// here.
Bytes toBytes(std::span<const uint8_t> span) {
    return Bytes(span.begin(), span.end());
}

// Gives n consecutive byte values starting at first, wrapping past 0xFF through the uint8_t cast;
// run(0x40, 4) is 40 41 42 43, and run(0x40, 32) ends at 5F.
Bytes run(uint8_t first, size_t n) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(first + i);
    return out;
}

// Puts id in byte 0 ahead of a copy of data, so the result is one byte longer; withId(5, {01, 02})
// is {05, 01, 02}.
Bytes withId(uint8_t id, const Bytes& data) {
    Bytes out(data.size() + 1, id);
    std::copy(data.begin(), data.end(), out.begin() + 1);
    return out;
}

constexpr const char* kCommandNode = "/stand-in/hidraw3";
constexpr const char* kNoticeNode = "/stand-in/hidraw2";

// Members initialize in declaration order, so kernel exists before command and notice add their
// nodes to it, and backend gets the same kernel last. command and notice are references into the
// kernel, through which a test sets a node's behaviour (outEndpoint, featureAnswer) and reads its
// wire log.
struct Kernel {
    std::shared_ptr<test::HidrawKernel> kernel = std::make_shared<test::HidrawKernel>();
    test::HidrawKernel::Device& command =
        kernel->addNode(kCommandNode, toBytes(rx240CommandDescriptor()));
    test::HidrawKernel::Device& notice =
        kernel->addNode(kNoticeNode, toBytes(rx240NoticeDescriptor()));
    HidrawBackend backend{"/nonexistent-sys", "/stand-in", kernel};
};

// The lengths handed to each call, 9 and 33, count byte 0. An unnumbered report is logged without
// that byte, and a numbered one keeps its id in the data. With outEndpoint false the same write is
// logged as SET_REPORT output instead of OUT.
TEST(UsbhidLayout, ReportIdByteOfEachTransfer) {
    struct Case {
        const char* name;
        bool outEndpoint;
        std::function<bool(HidDevice&)> call;
        std::vector<std::string> wire;
    };
    // frame is 01..08 and chunk is 40..5F; withId turns them into the 9- and 33-byte buffers the
    // calls receive.
    const Bytes frame = run(0x01, 8);
    const Bytes chunk = run(0x40, 32);
    const Case cases[] = {
        // An unnumbered report goes without its 0 byte; the call still counts it.
        {"set feature, unnumbered",
         true,
         [&](HidDevice& d) { return d.setFeature(withId(0, frame).data(), 9); },
         {"SET_REPORT feature 0: 01 02 03 04 05 06 07 08"}},
        {"set feature, numbered",
         true,
         [&](HidDevice& d) { return d.setFeature(withId(5, frame).data(), 9); },
         {"SET_REPORT feature 5: 05 01 02 03 04 05 06 07 08"}},
        {"write, unnumbered",
         true,
         [&](HidDevice& d) { return d.writeOutput(withId(0, chunk).data(), 33); },
         {"OUT: " + test::HidrawKernel::hex(chunk.data(), chunk.size())}},
        {"write without an OUT endpoint",
         false,
         [&](HidDevice& d) { return d.writeOutput(withId(0, chunk).data(), 33); },
         {"SET_REPORT output 0: " + test::HidrawKernel::hex(chunk.data(), chunk.size())}},
    };
    // Each case builds a fresh Kernel, so its wire log starts empty and no earlier case's
    // outEndpoint setting carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kernel k;
        k.command.outEndpoint = c.outEndpoint;
        const auto device = k.backend.open(kCommandNode);
        ASSERT_NE(device, nullptr);
        EXPECT_TRUE(c.call(*device));
        EXPECT_EQ(k.command.wire, c.wire);
    }
}

// The caller puts the report id in byte 0 and gets the answer from byte 1 on, with byte 0 left as
// the id.
TEST(UsbhidLayout, GetFeatureKeepsTheIdInByteZero) {
    struct Case {
        const char* name;
        Bytes answer;    // as the device sends it
        Bytes expected;  // the caller's 9-byte buffer afterwards
    };
    const Case cases[] = {
        {"whole answer", run(0xA0, 8), withId(0, run(0xA0, 8))},
        // A short answer leaves the rest of the buffer as it was.
        {"short answer", run(0xA0, 4), Bytes{0x00, 0xA0, 0xA1, 0xA2, 0xA3, 0xCC, 0xCC, 0xCC, 0xCC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kernel k;
        k.command.featureAnswer = c.answer;
        const auto device = k.backend.open(kCommandNode);
        ASSERT_NE(device, nullptr);
        // 0xCC marks bytes the read must not touch: a 4-byte answer fills bytes 1 to 4 and leaves
        // 5 to 8 as 0xCC.
        Bytes buffer(9, 0xCC);
        buffer[0] = 0x00;
        EXPECT_TRUE(device->getFeature(buffer.data(), buffer.size()));
        EXPECT_EQ(buffer, c.expected);
        EXPECT_EQ(k.command.wire, std::vector<std::string>{"GET_REPORT feature 0"});
    }
}

TEST(UsbhidLayout, InputReportsComeIdFirst) {
    Kernel k;
    const auto device = k.backend.open(kCommandNode);
    const auto reader = k.backend.openReader(kNoticeNode);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(reader, nullptr);
    // The command collection numbers nothing: its chunks come without an id byte.
    k.kernel->inputReport(kCommandNode, run(0x40, 32));
    uint8_t report[40] = {};
    // The 32 bytes queued come back as 33, with a 0 id put in front; the last argument, 0, asks
    // for no wait.
    ASSERT_EQ(device->readInput(report, sizeof report, 0), 33);
    EXPECT_EQ(Bytes(report, report + 33), withId(0, run(0x40, 32)));
    // Notices are report 6, which comes as sent.
    const Bytes notice = {0x06, 0x07, 0x00, 0x02, 0, 0, 0, 0};
    k.kernel->inputReport(kNoticeNode, notice);
    // The notice already begins with its id 6, so all 8 bytes come back unchanged, with nothing
    // added.
    ASSERT_EQ(reader->read(report, sizeof report), 8);
    EXPECT_EQ(Bytes(report, report + 8), notice);
}

// Of 70 reports, each open file keeps the first 63. discardInput reports how many it threw away
// and leaves the queue empty. report[1] is the first byte of run(i, 32), so the second file
// reading 0 to 62 in order shows that reports 63 to 69 were dropped.
TEST(HidrawQueue, EachOpenFileHasItsOwnCappedQueue) {
    Kernel k;
    const auto first = k.backend.open(kCommandNode);
    const auto second = k.backend.open(kCommandNode);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (int i = 0; i < 70; ++i)
        k.kernel->inputReport(kCommandNode, run(static_cast<uint8_t>(i), 32));
    // 63 wait in each; the newest were dropped.
    EXPECT_EQ(first->discardInput(), 63);
    EXPECT_EQ(first->discardInput(), 0);
    uint8_t report[40];
    for (int i = 0; i < 63; ++i) {
        ASSERT_EQ(second->readInput(report, sizeof report, 0), 33) << i;
        EXPECT_EQ(report[1], i);
    }
    EXPECT_EQ(second->readInput(report, sizeof report, 0), 0);
}

// Reports queued before the unplug can still be read, one per node. After that, every call fails,
// and repeated reads stay at -1.
TEST(HidrawUnplug, QueuedReportsFirstThenEveryCallFails) {
    Kernel k;
    const auto device = k.backend.open(kCommandNode);
    const auto reader = k.backend.openReader(kNoticeNode);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(reader, nullptr);
    k.kernel->inputReport(kCommandNode, run(0x10, 32));
    k.kernel->inputReport(kNoticeNode, {0x06, 0x05, 0x00, 0x01, 0, 0, 0, 0});
    k.kernel->unplug(kCommandNode);
    k.kernel->unplug(kNoticeNode);

    uint8_t report[40];
    EXPECT_EQ(device->readInput(report, sizeof report, 1000), 33);
    EXPECT_EQ(device->readInput(report, sizeof report, 1000), -1);  // POLLHUP, then EIO
    Bytes frame(9, 0);
    EXPECT_FALSE(device->setFeature(frame.data(), frame.size()));  // ENODEV
    EXPECT_FALSE(device->getFeature(frame.data(), frame.size()));
    EXPECT_FALSE(device->writeOutput(Bytes(33, 0).data(), 33));
    EXPECT_EQ(reader->read(report, sizeof report), 8);
    EXPECT_EQ(reader->read(report, sizeof report), -1);
    EXPECT_EQ(reader->read(report, sizeof report), -1);
    // A node that is gone cannot be opened again.
    EXPECT_EQ(k.backend.open(kCommandNode), nullptr);
    EXPECT_EQ(k.backend.lastOpenError(), ENODEV);
}

// While first holds the lock, second's attempt with a wait of 20 fails; once first unlocks, second
// gets it without waiting.
TEST(HidrawLock, OneOpenFileHoldsTheNodeAtATime) {
    Kernel k;
    const auto first = k.backend.open(kCommandNode);
    const auto second = k.backend.open(kCommandNode);
    ASSERT_TRUE(first->lockExclusive(0));
    EXPECT_FALSE(second->lockExclusive(20));
    first->unlock();
    EXPECT_TRUE(second->lockExclusive(0));
}

}  // namespace
}  // namespace rx
