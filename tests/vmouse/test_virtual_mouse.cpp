// The virtual RX-240 driven with the protocol's own bytes, without the device link: the
// commands, report ids and ids it answers to are the mouse's, not whatever the link sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "device/frame.h"
#include "vmouse/virtual_mouse.h"

namespace rx {
namespace {

using Memory = VirtualMouse::Memory;

// Holds a fresh virtual mouse, a handle on its command collection and the scramble key. Each test
// case builds its own Session, so memory and handshake state never carry over from one case to the
// next.
struct Session {
    VirtualMouse mouse{2};
    std::unique_ptr<HidDevice> device;
    ScrambleKeyTable key = makeScrambleKeyTable();

    // Opens the collection on usage page 0xFF00, the command collection. If enumeration fails,
    // device stays null, and tests that need it assert on it.
    Session() {
        const auto list = mouse.enumerate();
        if (!list) return;
        for (const HidCollectionInfo& c : *list)
            if (c.usagePage == 0xFF00) device = mouse.open(c.path);
    }

    // Sends bytes 0-6 as a scrambled frame, after report id 0.
    void send(Frame f) {
        // The checksum goes into byte 7 before scrambling, so it is scrambled along with bytes
        // 0-6.
        f[7] = frameChecksum(f);
        scramble(f, key);
        // Nine bytes, as the enumeration test requires of the command collection: report id 0,
        // then the eight frame bytes.
        uint8_t report[9] = {0x00};
        std::copy(f.begin(), f.end(), report + 1);
        device->setFeature(report, sizeof report);
    }
    // A read command: the mouse answers with a frame.
    Frame exchange(Frame f) {
        // The command goes out as a feature report, and the answer is read back as a feature
        // report from the same handle. The answer is unscrambled with the same key table.
        send(f);
        uint8_t report[9] = {0x00};
        device->getFeature(report, sizeof report);
        Frame answer;
        std::copy(report + 1, report + 9, answer.begin());
        unscramble(answer, key);
        return answer;
    }
    bool handshake() {
        // The probe counts as accepted only when the answer echoes bytes 1-4 of what was sent.
        const Frame answer = exchange({0x00, 0xAA, 0xDD, 0x3B, 0x62, 0x00, 0x00, 0xDB});
        return answer[1] == 0xAA && answer[2] == 0xDD && answer[3] == 0x3B && answer[4] == 0x62;
    }
    void writeChunks(const std::vector<uint8_t>& data) {
        // Each 33-byte output report is id 0 plus up to 32 data bytes, and the last one is
        // zero-padded. For example, 24 bytes go out as one report ending in 8 zeros, and 128 bytes
        // as four full reports.
        for (size_t from = 0; from < data.size(); from += 32) {
            uint8_t report[33] = {0x00};
            std::copy_n(data.begin() + from, std::min<size_t>(32, data.size() - from), report + 1);
            device->writeOutput(report, sizeof report);
        }
    }
    std::vector<uint8_t> readChunks(size_t length) {
        std::vector<uint8_t> data;
        while (data.size() < length) {
            uint8_t report[33] = {};
            // Stops at the first read that is short, times out within 100 ms or carries a non-zero
            // id. The result can then be shorter than length, and the caller's comparison fails.
            if (device->readInput(report, sizeof report, 100) != 33 || report[0] != 0x00) break;
            data.insert(data.end(), report + 1, report + 33);
        }
        // Chunks come in whole 32-byte pieces, so the padding is cut off. A 24-byte block arrives
        // as one chunk and keeps its first 24 bytes.
        data.resize(std::min(data.size(), length));
        return data;
    }
};

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> data(n);
    // Byte i is seed + 7*i modulo 256. With seed 0x10 that gives 0x10, 0x17, 0x1E, and so on.
    // Since 7 is odd, 256 consecutive bytes are all different, so a chunk stored at the wrong
    // offset shows up.
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(seed + 7 * i);
    return data;
}

template <size_t N>
std::vector<uint8_t> bytes(const std::array<uint8_t, N>& a) {
    // Turns a fixed-size memory block into a vector, so it compares directly with pattern()
    // output.
    return {a.begin(), a.end()};
}

TEST(VirtualMouse, EnumeratesTheMousesTwoCollections) {
    VirtualMouse mouse;
    const auto list = mouse.enumerate();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    for (const HidCollectionInfo& c : *list) {
        EXPECT_EQ(c.vendorId, 0x04D9);
        EXPECT_EQ(c.productId, 0xA0FC);
        EXPECT_EQ(c.usage, c.usagePage);
    }
    // The notice collection is listed first and the command collection second; Session relies on
    // the usage page, not on this order.
    EXPECT_EQ((*list)[0].usagePage, 0xFF01);  // notices
    EXPECT_EQ((*list)[1].usagePage, 0xFF00);  // commands
    EXPECT_EQ((*list)[1].featureReportLength, 9);
}

TEST(VirtualMouse, TakesNoCommandBeforeTheScrambledProbe) {
    Session s;
    ASSERT_TRUE(s.device);
    const Memory before = s.mouse.memory();
    // Before the probe, a report-rate frame must leave every part of memory unchanged. After the
    // probe, the same frame takes effect.
    s.send({0x01, 0x08});
    EXPECT_EQ(s.mouse.memory(), before);
    ASSERT_TRUE(s.handshake());
    EXPECT_TRUE(s.mouse.scrambledSession());
    s.send({0x01, 0x08});
    EXPECT_EQ(s.mouse.memory().reportRate, 0x08);
}

TEST(VirtualMouse, FrameCommands) {
    struct Case {
        const char* name;
        Frame frame;
        std::function<std::vector<uint8_t>(const Memory&)> stored;
        std::vector<uint8_t> expected;
    };
    // Each case gives the frame sent, a projection of the memory block it should fill, and the
    // bytes expected there. The bytes after the command byte are stored as given: one for the
    // rate, four for the sensor block, three for the effect.
    const Case cases[] = {
        {"report rate",
         {0x01, 0x04},
         [](const Memory& m) { return std::vector{m.reportRate}; },
         {0x04}},
        {"sensor block",
         {0x03, 0x01, 0x02, 0x03, 0x44},
         [](const Memory& m) { return bytes(m.sensor); },
         {0x01, 0x02, 0x03, 0x44}},
        {"effect",
         {0x0D, 0x02, 0x06, 0x03},
         [](const Memory& m) { return bytes(m.effect); },
         {0x02, 0x06, 0x03}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        ASSERT_TRUE(s.handshake());
        s.send(c.frame);
        EXPECT_EQ(c.stored(s.mouse.memory()), c.expected);
    }
}

TEST(VirtualMouse, SensorBlockReadAnswersWithItsCommand) {
    Session s;
    ASSERT_TRUE(s.handshake());
    // Read commands in these tests are their write commands with bit 0x80 set: 0x03 is read back
    // by 0x83, 0x10 by 0x90 and 0x13 by 0x93.
    s.send({0x03, 0x03, 0x01, 0x00, 0x42});
    const Frame answer = s.exchange({0x83});
    EXPECT_EQ(answer[0], 0x83);
    EXPECT_EQ(std::vector<uint8_t>(answer.begin() + 1, answer.begin() + 5),
              (std::vector<uint8_t>{0x03, 0x01, 0x00, 0x42}));
    // The answer carries its own valid checksum in byte 7.
    EXPECT_EQ(answer[7], frameChecksum(answer));
}

TEST(VirtualMouse, BulkWritesLandInTheirBlocks) {
    struct Case {
        const char* name;
        uint8_t command, index, length;
        std::function<std::vector<uint8_t>(const Memory&)> stored;
    };
    // The announce frame names the command, index and length. Then the data follows in output
    // chunks. LED and DPI indices are used as given, while key-matrix and macro numbers start at
    // 1: macro 12 lands in macros[11].
    const Case cases[] = {
        {"LED block 0", 0x10, 0, 24, [](const Memory& m) { return bytes(m.led0); }},
        {"LED block 2", 0x10, 2, 4, [](const Memory& m) { return bytes(m.led2); }},
        {"DPI block", 0x11, 4, 8, [](const Memory& m) { return bytes(m.dpi); }},
        {"key matrix 3", 0x12, 3, 64, [](const Memory& m) { return bytes(m.keyMatrices[2]); }},
        {"macro 12", 0x13, 12, 128, [](const Memory& m) { return bytes(m.macros[11]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        ASSERT_TRUE(s.handshake());
        // Seeding the pattern with the command byte gives each case different data.
        const std::vector<uint8_t> data = pattern(c.length, c.command);
        s.send({c.command, c.index, c.length});
        s.writeChunks(data);
        EXPECT_EQ(c.stored(s.mouse.memory()), data);
    }
}

TEST(VirtualMouse, BulkReadsAnswerWithTheBlockTheyName) {
    struct Case {
        const char* name;
        uint8_t command, index, length;
        std::function<void(Memory&, const std::vector<uint8_t>&)> store;
    };
    const Case cases[] = {
        {"LED block 1", 0x90, 1, 24,
         [](Memory& m, const std::vector<uint8_t>& d) {
             std::copy(d.begin(), d.end(), m.led1.begin());
         }},
        {"macro 5", 0x93, 5, 128,
         [](Memory& m, const std::vector<uint8_t>& d) {
             std::copy(d.begin(), d.end(), m.macros[4].begin());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        ASSERT_TRUE(s.handshake());
        // The block is planted straight into memory through setMemory, bypassing the protocol.
        // Only the read path is under test here.
        const std::vector<uint8_t> data = pattern(c.length, c.index);
        Memory memory = s.mouse.memory();
        c.store(memory, data);
        s.mouse.setMemory(memory);
        // The answer frame echoes command, index and length. The block itself follows as input
        // chunks, which readChunks collects.
        const Frame answer = s.exchange({c.command, c.index});
        EXPECT_EQ(answer[0], c.command);
        EXPECT_EQ(answer[1], c.index);
        EXPECT_EQ(answer[2], c.length);
        EXPECT_EQ(s.readChunks(c.length), data);
    }
}

TEST(VirtualMouse, ButtonNoticesAreReportSix) {
    VirtualMouse mouse;
    const auto list = mouse.enumerate();
    ASSERT_TRUE(list);
    std::unique_ptr<HidReader> reader;
    for (const HidCollectionInfo& c : *list)
        if (c.usagePage == 0xFF01) reader = mouse.openReader(c.path);
    ASSERT_TRUE(reader);
    // sendNotice(7, 2) yields report id 6, with 7 in byte 1, 2 in byte 3 and zeros elsewhere.
    mouse.sendNotice(7, 2);
    uint8_t report[8] = {};
    ASSERT_EQ(reader->read(report, sizeof report), 8);
    EXPECT_EQ(std::vector<uint8_t>(report, report + 8),
              (std::vector<uint8_t>{0x06, 0x07, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00}));
}

// As the kernel does for hidraw: each open handle gets its own copy of every chunk, keeps at most
// 63 and drops the newest when full, and a new command clears nobody's queue.
TEST(VirtualMouse, EveryHandleQueuesItsOwnCopyOfTheChunks) {
    Session s;
    ASSERT_TRUE(s.device);
    // A second handle on the same command collection; it never sends anything, it only receives
    // copies.
    std::unique_ptr<HidDevice> other = s.mouse.open(VirtualMouse::kCommandPath);
    ASSERT_TRUE(other);
    ASSERT_TRUE(s.handshake());
    Memory memory = s.mouse.memory();
    for (size_t n = 0; n < memory.macros.size(); ++n) {
        // Seed n*19 gives each macro different contents, so a chunk from the wrong macro fails the
        // comparison.
        const std::vector<uint8_t> data = pattern(128, static_cast<uint8_t>(n * 19));
        std::copy(data.begin(), data.end(), memory.macros[n].begin());
    }
    s.mouse.setMemory(memory);
    // 20 macro reads of 4 chunks: 80 chunks in all, each read by the handle that asked.
    std::vector<std::vector<uint8_t>> sent;
    for (uint8_t i = 0; i < 20; ++i) {
        // Cycles through macros 1-12 and then 1-8, so twenty reads of four chunks each give eighty
        // chunks in all.
        const uint8_t number = static_cast<uint8_t>(i % 12 + 1);
        s.exchange({0x93, number});
        const std::vector<uint8_t> data = s.readChunks(128);
        ASSERT_EQ(data, std::vector<uint8_t>(memory.macros[number - 1].begin(),
                                             memory.macros[number - 1].end()));
        for (size_t from = 0; from < 128; from += 32)
            sent.emplace_back(data.begin() + from, data.begin() + from + 32);
    }
    // The other handle holds the first 63, id byte first, and nothing after them.
    for (size_t k = 0; k < 63; ++k) {
        uint8_t report[40] = {};
        // A timeout of 0 returns at once. Each queued report comes back as 33 bytes even though
        // the buffer holds 40.
        ASSERT_EQ(other->readInput(report, sizeof report, 0), 33) << k;
        EXPECT_EQ(report[0], 0x00);
        EXPECT_EQ(std::vector<uint8_t>(report + 1, report + 33), sent[k]) << k;
    }
    uint8_t report[40];
    // With 80 chunks sent and only 63 kept, chunks 64-80 were dropped, so the queue is now empty
    // and the read returns 0.
    EXPECT_EQ(other->readInput(report, sizeof report, 0), 0);
    // Emptying one handle's queue leaves the other's alone.
    s.exchange({0x90, 1});
    // The single chunk of LED block 1 reached both queues. Discarding it from the other handle
    // reports one dropped report, and s still reads its own copy.
    EXPECT_EQ(other->discardInput(), 1);
    EXPECT_EQ(s.readChunks(24), std::vector<uint8_t>(memory.led1.begin(), memory.led1.end()));
    s.mouse.unplug();
    // Once the mouse is unplugged, a read on a still-open handle returns -1 instead of 0.
    EXPECT_EQ(other->readInput(report, sizeof report, 0), -1);
}

}  // namespace
}  // namespace rx
