/*
 * Tests for the hidraw backend: listing devices from a fake sysfs tree, parsing uevent HID_ID
 * lines, reading reports with the id byte first, waking and unplug during reads, timeouts, output
 * and feature requests, and open failures with their errno. Each test builds a FakeHidTree, gives
 * each node uevent text and descriptor bytes, and builds a HidrawBackend from tree.sys() and
 * tree.dev(). It then calls enumerate, open or openReader. FIFO nodes are fed through Writer, so
 * the reader side must be open before a Writer is made.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/hid_descriptor.h"
#include "platform/hidraw_backend.h"
#include "support/fake_hid_tree.h"
#include "support/hid_fixtures.h"
#include "support/unprivileged.h"

namespace rx {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes toBytes(std::span<const uint8_t> span) {
    return Bytes(span.begin(), span.end());
}

std::string uevent(const char* hidId) {
    return test::FakeHidTree::uevent(hidId, "Some Device");
}

using FakeTree = test::FakeHidTree;

// Indexes kCaps by the caps enum value, so the array must match its order: ok, no descriptor, bad
// descriptor. The dev prefix becomes "<dev>" so the expected strings do not depend on the
// temporary directory path.
std::string describe(const HidCollectionInfo& info, const std::string& dev) {
    static const char* const kCaps[] = {"ok", "no descriptor", "bad descriptor"};
    std::string path = info.path;
    if (path.compare(0, dev.size(), dev) == 0) path = "<dev>" + path.substr(dev.size());
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s %04X:%04X %s %04X:%04X in %u out %u feature %u",
                  path.c_str(), info.vendorId, info.productId, kCaps[static_cast<int>(info.caps)],
                  info.usagePage, info.usage, info.inputReportLength, info.outputReportLength,
                  info.featureReportLength);
    return buffer;
}

std::vector<std::string> describe(const std::vector<HidCollectionInfo>& list,
                                  const std::string& dev) {
    std::vector<std::string> out;
    for (const HidCollectionInfo& info : list) out.push_back(describe(info, dev));
    return out;
}

// The expected order is numeric: hidraw10 comes after hidraw4, not after hidraw1. hidraw5 (HID_ID
// with two fields), hidraw6 (no uevent) and hidrawx (no number) are left out of the list. hidraw3
// (no descriptor) and hidraw4 (descriptor {0xC0}, an end without a start) are still listed, with
// zero usage and lengths. hidraw1's composite keyboard gives three entries with the same path and
// ids. Lowercase hex in a uevent is accepted.
TEST(HidrawEnumerate, ListsEveryCollectionInNodeOrder) {
    FakeTree tree;
    tree.addNode("hidraw10", uevent("0003:000004D9:0000A0FC"), toBytes(rx240CommandDescriptor()));
    tree.addNode("hidraw2", uevent("0003:000004D9:0000A0FC"), toBytes(rx240NoticeDescriptor()));
    tree.addNode("hidraw0", uevent("0003:0000046D:0000C077"), test::kBootMouse);
    tree.addNode("hidraw1", uevent("0003:00001a2c:00000e24"), test::kCompositeKeyboard);
    tree.addNode("hidraw3", uevent("0003:000004D9:0000A0FC"), std::nullopt);
    tree.addNode("hidraw4", uevent("0005:000004D9:0000A0FC"), Bytes{0xC0});
    tree.addNode("hidraw5", "HID_ID=0003:04D9\n", toBytes(rx240CommandDescriptor()));
    tree.addNode("hidraw6", std::nullopt, toBytes(rx240CommandDescriptor()));
    tree.addNode("hidrawx", uevent("0003:000004D9:0000A0FC"), toBytes(rx240CommandDescriptor()));

    const auto list = HidrawBackend(tree.sys(), tree.dev()).enumerate();
    ASSERT_TRUE(list.has_value());
    const std::vector<std::string> expected = {
        "<dev>/hidraw0 046D:C077 ok 0001:0002 in 4 out 0 feature 0",
        "<dev>/hidraw1 1A2C:0E24 ok 0001:0006 in 9 out 2 feature 6",
        "<dev>/hidraw1 1A2C:0E24 ok 000C:0001 in 3 out 0 feature 0",
        "<dev>/hidraw1 1A2C:0E24 ok 0001:0080 in 2 out 0 feature 0",
        "<dev>/hidraw2 04D9:A0FC ok FF01:FF01 in 8 out 0 feature 0",
        "<dev>/hidraw3 04D9:A0FC no descriptor 0000:0000 in 0 out 0 feature 0",
        "<dev>/hidraw4 04D9:A0FC bad descriptor 0000:0000 in 0 out 0 feature 0",
        "<dev>/hidraw10 04D9:A0FC ok FF00:FF00 in 33 out 33 feature 9",
    };
    EXPECT_EQ(describe(*list, tree.dev()), expected);
}

// A tree with no hidraw nodes is a successful, empty result; only a missing sysfs root counts as
// failure.
TEST(HidrawEnumerate, NoHidrawClassMeansNoDevices) {
    FakeTree tree;
    const auto list = HidrawBackend(tree.sys(), tree.dev()).enumerate();
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->empty());
}

TEST(HidrawEnumerate, MissingSysfsRootFails) {
    FakeTree tree;
    EXPECT_FALSE(HidrawBackend(tree.sys() + "/absent", tree.dev()).enumerate().has_value());
}

struct UeventCase {
    const char* name;
    const char* text;
    // nullopt means parsing must fail.
    std::optional<HidId> expected;
};

class Uevent : public testing::TestWithParam<UeventCase> {};

TEST_P(Uevent, GivesVendorAndProduct) {
    const auto id = parseHidUevent(GetParam().text);
    const auto& expected = GetParam().expected;
    ASSERT_EQ(id.has_value(), expected.has_value());
    if (expected) {
        EXPECT_EQ(id->vendorId, expected->vendorId);
        EXPECT_EQ(id->productId, expected->productId);
    }
}

// A field must be non-empty and hex, with at most eight digits. FieldTooLong is rejected even
// though 0x4D9 fits, and the value must fit 16 bits. There must be exactly three fields, and the
// key must start a line.
const UeventCase kUeventCases[] = {
    {"AmongOtherLines", "DRIVER=x\nHID_ID=0003:000004D9:0000A0FC\nHID_NAME=a:b:c\n",
     HidId{0x04D9, 0xA0FC}},
    {"LastLineWithoutNewline", "HID_NAME=m\nHID_ID=0005:0000046d:0000b01a", HidId{0x046D, 0xB01A}},
    {"Missing", "DRIVER=x\nHID_NAME=m\n", std::nullopt},
    {"KeyNotAtLineStart", "XHID_ID=0003:000004D9:0000A0FC\n", std::nullopt},
    {"TwoFields", "HID_ID=0003:000004D9\n", std::nullopt},
    {"NotHex", "HID_ID=0003:000004G9:0000A0FC\n", std::nullopt},
    {"EmptyField", "HID_ID=0003::0000A0FC\n", std::nullopt},
    {"TrailingField", "HID_ID=0003:000004D9:0000A0FC:1\n", std::nullopt},
    {"VendorAbove16Bits", "HID_ID=0003:000104D9:0000A0FC\n", std::nullopt},
    {"FieldTooLong", "HID_ID=0003:0000004D9:0000A0FC\n", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Hidraw, Uevent, testing::ValuesIn(kUeventCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Opens the write end of a FIFO node without blocking; the reader must already be open.
struct Writer {
    // A non-blocking write-only open of a FIFO fails (ENXIO) when no reader has it open. That is
    // why each test opens the reader or device before making a Writer.
    explicit Writer(const std::string& path) : fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK)) {
        EXPECT_GE(fd, 0) << path;
    }
    ~Writer() { close(); }
    void send(const Bytes& bytes) const {
        // The whole report must go out in one write, so the reader sees it as one unit.
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close() {
        if (fd >= 0) ::close(fd);
        // Resetting to -1 lets the destructor run after an explicit close without closing twice.
        fd = -1;
    }
    int fd;
};

Bytes sequence(size_t length, uint8_t first) {
    Bytes out(length);
    // Values wrap through the uint8_t cast. sequence(32, 0x40) gives 0x40 through 0x5F.
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(first + i);
    return out;
}

struct ReadCase {
    const char* name;
    bool numbered;  // the notice interface numbers its reports, the command interface not
    Bytes sent;     // what the kernel hands out
    size_t bufferLength;
    Bytes expected;  // what the caller gets, id byte first
};

class HidrawRead : public testing::TestWithParam<ReadCase> {};

// Prepends a zero id byte to the first keep bytes. withZeroId(kCommandInput, 4) is {0, 0x40, 0x41,
// 0x42, 0x43}, which is what a 5-byte buffer receives.
Bytes withZeroId(const Bytes& data, size_t keep) {
    Bytes out{0};
    out.insert(out.end(), data.begin(), data.begin() + static_cast<long>(keep));
    return out;
}

// The first byte, 0x06, is the report id the numbered notice interface sends. Eight bytes in all
// matches that interface's input length of 8.
const Bytes kNotice = {0x06, 1, 2, 3, 4, 5, 6, 7};
// 32 data bytes; with the added zero id the report is 33 bytes, the command interface's input
// length.
const Bytes kCommandInput = sequence(32, 0x40);

// Numbered reports are copied unchanged and cut to the buffer. Unnumbered ones gain a leading
// zero: a 40-byte buffer still returns 33 bytes, and a 1-byte buffer receives only the id.
const ReadCase kReadCases[] = {
    {"NumberedAsIs", true, kNotice, 64, kNotice},
    {"NumberedCut", true, kNotice, 3, Bytes(kNotice.begin(), kNotice.begin() + 3)},
    {"UnnumberedGetsZeroId", false, kCommandInput, 33, withZeroId(kCommandInput, 32)},
    {"UnnumberedLargerBuffer", false, kCommandInput, 40, withZeroId(kCommandInput, 32)},
    {"UnnumberedCut", false, kCommandInput, 5, withZeroId(kCommandInput, 4)},
    {"UnnumberedOnlyIdFits", false, kCommandInput, 1, Bytes{0}},
};

// Exact-size heap buffers, so the sanitizer build catches a write past the end.
std::vector<uint8_t> readWith(const std::function<int(uint8_t*, size_t)>& read, size_t length,
                              int* result) {
    // The allocation is exactly length bytes so any overrun is out of bounds. A negative result is
    // clamped to zero for the copy.
    auto buffer = std::make_unique<uint8_t[]>(length);
    *result = read(buffer.get(), length);
    return std::vector<uint8_t>(buffer.get(), buffer.get() + std::max(*result, 0));
}

TEST_P(HidrawRead, ReaderPresentsIdFirst) {
    const ReadCase& c = GetParam();
    FakeTree tree;
    const std::string node = tree.addFifoNode(
        "hidraw7", toBytes(c.numbered ? rx240NoticeDescriptor() : rx240CommandDescriptor()));
    HidrawBackend backend(tree.sys(), tree.dev());
    const auto reader = backend.openReader(node);
    ASSERT_NE(reader, nullptr);
    Writer writer(node);
    writer.send(c.sent);
    int result = 0;
    const Bytes got =
        readWith([&](uint8_t* p, size_t n) { return reader->read(p, n); }, c.bufferLength, &result);
    EXPECT_EQ(result, static_cast<int>(c.expected.size()));
    EXPECT_EQ(got, c.expected);
}

// The same cases go through the device path, with a 1000 ms timeout so a missing report fails
// rather than hangs.
TEST_P(HidrawRead, DevicePresentsIdFirst) {
    const ReadCase& c = GetParam();
    FakeTree tree;
    const std::string node = tree.addFifoNode(
        "hidraw7", toBytes(c.numbered ? rx240NoticeDescriptor() : rx240CommandDescriptor()));
    HidrawBackend backend(tree.sys(), tree.dev());
    const auto device = backend.open(node);
    ASSERT_NE(device, nullptr);
    Writer writer(node);
    writer.send(c.sent);
    int result = 0;
    const Bytes got = readWith([&](uint8_t* p, size_t n) { return device->readInput(p, n, 1000); },
                               c.bufferLength, &result);
    EXPECT_EQ(result, static_cast<int>(c.expected.size()));
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Hidraw, HidrawRead, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Members are initialised in declaration order. tree must come before node and backend, which both
// use it.
class HidrawNode : public testing::Test {
  protected:
    FakeTree tree;
    std::string node = tree.addFifoNode("hidraw2", toBytes(rx240NoticeDescriptor()));
    HidrawBackend backend{tree.sys(), tree.dev()};
};

TEST_F(HidrawNode, WakeFromAnotherThreadEndsWaitingRead) {
    const auto reader = backend.openReader(node);
    ASSERT_NE(reader, nullptr);
    std::atomic<bool> wakeSent{false};
    std::thread waker([&] {
        // The delay lets read block before the wake arrives. wakeSent is set before wake(), so a
        // read that returns while it is still false ended by itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        wakeSent = true;
        reader->wake();
    });
    uint8_t buffer[16];
    const int result = reader->read(buffer, sizeof buffer);
    const bool waited = wakeSent.load();
    waker.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(waited) << "read returned before anyone woke it";
}

// Two wakes before any read end only one read. The second read blocks until the report arrives, so
// wakes do not pile up.
TEST_F(HidrawNode, EarlyWakesEndOnlyTheNextRead) {
    const auto reader = backend.openReader(node);
    ASSERT_NE(reader, nullptr);
    reader->wake();
    reader->wake();
    uint8_t buffer[16];
    EXPECT_EQ(reader->read(buffer, sizeof buffer), 0);
    Writer writer(node);
    writer.send(kNotice);
    ASSERT_EQ(reader->read(buffer, sizeof buffer), static_cast<int>(kNotice.size()));
    EXPECT_EQ(Bytes(buffer, buffer + kNotice.size()), kNotice);
}

// The report is already queued when wake is called. The woken read still returns 0, and the report
// is kept for the next read.
TEST_F(HidrawNode, WakeDoesNotLoseAWaitingReport) {
    const auto reader = backend.openReader(node);
    ASSERT_NE(reader, nullptr);
    Writer writer(node);
    writer.send(kNotice);
    reader->wake();
    uint8_t buffer[16];
    EXPECT_EQ(reader->read(buffer, sizeof buffer), 0);
    ASSERT_EQ(reader->read(buffer, sizeof buffer), static_cast<int>(kNotice.size()));
    EXPECT_EQ(Bytes(buffer, buffer + kNotice.size()), kNotice);
}

// Closing the only writer ends the FIFO stream. The reader then fails with -1 and keeps failing
// even after a new writer sends data.
TEST_F(HidrawNode, UnplugFailsThisAndEveryLaterRead) {
    const auto reader = backend.openReader(node);
    ASSERT_NE(reader, nullptr);
    Writer writer(node);
    writer.send(kNotice);
    writer.close();
    uint8_t buffer[16];
    // The report that came before the unplug is still delivered.
    EXPECT_EQ(reader->read(buffer, sizeof buffer), static_cast<int>(kNotice.size()));
    EXPECT_EQ(reader->read(buffer, sizeof buffer), -1);
    Writer again(node);
    again.send(kNotice);
    EXPECT_EQ(reader->read(buffer, sizeof buffer), -1);
}

TEST_F(HidrawNode, ReadInputTimesOut) {
    const auto device = backend.open(node);
    ASSERT_NE(device, nullptr);
    uint8_t buffer[16];
    const auto start = std::chrono::steady_clock::now();
    // A timeout returns 0 rather than -1, and only after the full wait.
    EXPECT_EQ(device->readInput(buffer, sizeof buffer, 50), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST_F(HidrawNode, WriteOutputSendsTheBufferAsGiven) {
    const auto device = backend.open(node);
    ASSERT_NE(device, nullptr);
    // This peer is the FIFO's reader, so the device's write has somewhere to go. It is opened
    // non-blocking so the later read cannot hang.
    const int peer = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(peer, 0);
    // The first byte is 0, and it must arrive unchanged: writeOutput neither strips nor adds an id
    // byte.
    const Bytes report = sequence(9, 0);
    EXPECT_TRUE(device->writeOutput(report.data(), report.size()));
    uint8_t buffer[32];
    const ssize_t n = ::read(peer, buffer, sizeof buffer);
    ::close(peer);
    EXPECT_EQ(Bytes(buffer, buffer + std::max<ssize_t>(n, 0)), report);
}

TEST_F(HidrawNode, FeatureRequestsFailOnANodeThatIsNotHidraw) {
    const auto device = backend.open(node);
    ASSERT_NE(device, nullptr);
    uint8_t report[9] = {0};
    // Feature get and set use hidraw-specific requests, which a FIFO does not support, so both
    // return false.
    EXPECT_FALSE(device->setFeature(report, sizeof report));
    EXPECT_FALSE(device->getFeature(report, sizeof report));
}

TEST_F(HidrawNode, OpenFailsWithoutNodeOrDescriptor) {
    const std::string orphan = tree.addFifoNode("hidraw8", std::nullopt);
    // hidraw9 was never added to the tree, so no node exists at that path.
    EXPECT_EQ(backend.open(tree.dev() + "/hidraw9"), nullptr);
    EXPECT_EQ(backend.openReader(tree.dev() + "/hidraw9"), nullptr);
    // Without a descriptor the backend cannot know whether to add the id byte.
    EXPECT_EQ(backend.open(orphan), nullptr);
    EXPECT_EQ(backend.openReader(orphan), nullptr);
}

// A node that is not the user's to open: the backend says why, so the user can be told.
TEST(HidrawAccess, ANodeWithoutPermissionGivesEacces) {
    FakeTree tree;
    const std::string node = tree.addFifoNode("hidraw3", toBytes(rx240CommandDescriptor()));
    // With mode 0000 no user but root can open the node; the sysfs entries stay readable.
    ASSERT_EQ(::chmod(node.c_str(), 0000), 0);
    tree.openToAll();
    // The status code the lambda returns tells which check failed: 2 means the child could still
    // read the node, and 3 to 5 mark each later check.
    const int status = test::runUnprivileged([&] {
        if (::getuid() == 0 || ::access(node.c_str(), R_OK) == 0) return 2;  // not a stranger
        HidrawBackend backend(tree.sys(), tree.dev());
        const auto list = backend.enumerate();
        // enumerate reads only sysfs, so it still lists the node the child cannot open.
        if (!list || list->size() != 1) return 3;  // the tree itself is readable
        if (backend.open(node) || backend.lastOpenError() != EACCES) return 4;
        if (backend.openReader(node) || backend.lastOpenError() != EACCES) return 5;
        return 0;
    });
    EXPECT_EQ(status, 0);
    // Another failure keeps its own reason.
    HidrawBackend backend(tree.sys(), tree.dev());
    // lastOpenError reports the latest failure, here ENOENT for a missing node rather than an
    // earlier EACCES.
    EXPECT_EQ(backend.open(tree.dev() + "/hidraw9"), nullptr);
    EXPECT_EQ(backend.lastOpenError(), ENOENT);
}

}  // namespace
}  // namespace rx
