/*
 * Tests DeviceLink's single-frame exchange, its handshake, its command set and its bulk transfers.
 * ScriptedLink records each HID call and the bytes sent. VirtualLink connects to a VirtualMouse
 * and collects the link's trace lines, where "> " and "< " mark frames and ">> " and "<< " mark
 * bulk chunks. The handshake cases check connected, scrambled and the single notice code reported.
 * The bulk tests count chunks per command, cut an oversized read claim to 128 bytes and unplug the
 * mouse at each early transfer to show nothing hangs.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "device/device_link.h"
#include "fakes.h"
#include "vmouse/virtual_mouse.h"

namespace rx {
namespace {

// Records each (code, value) notice in the order the link reports it.
struct Notices {
    std::vector<std::pair<int, int>> seen;
    NoticeHandler handler() {
        return [this](int code, int value) { seen.emplace_back(code, value); };
    }
};

using test::ScriptedLink;

TEST(Exchange, WriteSendsOnceAndNeverFetches) {
    ScriptedLink s;
    Frame f = {0x01, 0x08, 0, 0, 0, 0, 0, 0x55};  // a stale checksum gets replaced
    s.link.exchange(f);
    // A frame starting 0x01 is a write, so only set is called.
    ASSERT_EQ(s.hid.calls, std::vector<std::string>{"set"});
    // Nine bytes: report id 0, then the eight frame bytes, with the last one now 0xF6, which here
    // matches 0xFF minus (0x01 + 0x08).
    const std::vector<uint8_t> expected = {0x00, 0x01, 0x08, 0, 0, 0, 0, 0, 0xF6};
    EXPECT_EQ(s.hid.featuresSent.at(0), expected);
}

TEST(Exchange, ReadSendsThenFetchesTheAnswer) {
    ScriptedLink s;
    // The answer begins with report id 0, which exchange drops, so the frame takes the eight bytes
    // after it.
    s.hid.featureAnswers.push_back({0x00, 0x83, 0x02, 0x01, 0x00, 0x42, 0, 0, 0x37});
    Frame f = makeFrame(0x83);
    s.link.exchange(f);
    EXPECT_EQ(s.hid.calls, (std::vector<std::string>{"set", "get"}));
    EXPECT_EQ(f, (Frame{0x83, 0x02, 0x01, 0x00, 0x42, 0, 0, 0x37}));
    // A failed fetch leaves zeros for the caller, as any answer.
    Frame g = makeFrame(0x83);
    // No answers remain queued, so getFeature returns false.
    s.link.exchange(g);
    EXPECT_EQ(g, Frame{});
}

TEST(Handshake, VirtualMouseAcceptsOnlyTheScrambledProbe) {
    struct Case {
        const char* name;
        VirtualMouse::Faults faults;
        bool connected;
    };
    VirtualMouse::Faults echo;
    echo.plainEcho = true;
    VirtualMouse::Faults garbage;
    garbage.garbageAnswers = true;
    VirtualMouse::Faults failing;
    failing.failTransfers = true;
    const Case cases[] = {
        {"RX-240", {}, true},
        {"echoes the plain probe", echo, false},
        {"answers garbage", garbage, false},
        {"transfers fail", failing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualMouse mouse;
        mouse.setFaults(c.faults);
        test::RecordedMessages messages;
        DeviceLink link(mouse, messages);
        Notices notices;
        link.setNoticeHandler(notices.handler());
        std::vector<std::string> trace;
        link.setTrace([&](std::string_view l) { trace.emplace_back(l); });
        ASSERT_TRUE(link.discover());
        EXPECT_EQ(link.handshake(), c.connected);
        EXPECT_EQ(link.connected(), c.connected);
        EXPECT_EQ(link.scrambled(), c.connected);
        // Exactly one notice per handshake: 14 on success, 15 otherwise.
        const int code = c.connected ? 14 : 15;  // detected, not detected
        EXPECT_EQ(notices.seen, (std::vector<std::pair<int, int>>{{code, 0}}));
        // The probe is traced as sent, before scrambling, in both attempts.
        ASSERT_GE(trace.size(), 2u);
        EXPECT_EQ(trace[0], "> 00 aa dd 3b 62 00 00 db");
        if (c.connected) {
            // Two lines per attempt: the plain one first, then the scrambled one, whose answer
            // equals the probe as traced.
            ASSERT_EQ(trace.size(), 4u);
            EXPECT_EQ(trace[2], "> 00 aa dd 3b 62 00 00 db");
            EXPECT_EQ(trace[3], "< 00 aa dd 3b 62 00 00 db");
        }
    }
}

TEST(Handshake, PlainEchoIsRefusedWithoutAScrambledAttempt) {
    ScriptedLink s;
    Notices notices;
    s.link.setNoticeHandler(notices.handler());
    // The answer is the plain probe echoed back behind report id 0, which ends the handshake after
    // one set and one get.
    s.hid.featureAnswers.push_back({0x00, 0x00, 0xAA, 0xDD, 0x3B, 0x62, 0x00, 0x00, 0xDB});
    EXPECT_FALSE(s.link.handshake());
    EXPECT_EQ(s.hid.calls, (std::vector<std::string>{"set", "get"}));
    EXPECT_FALSE(s.link.connected());
    EXPECT_FALSE(s.link.scrambled());
    EXPECT_EQ(notices.seen, (std::vector<std::pair<int, int>>{{15, 0}}));
}

// A connected link to a fresh virtual mouse.
struct VirtualLink {
    VirtualMouse mouse;
    test::RecordedMessages messages;
    DeviceLink link{mouse, messages};
    std::vector<std::string> trace;
    explicit VirtualLink(uint8_t sensor = 0) : mouse(sensor) {
        EXPECT_TRUE(link.discover());
        EXPECT_TRUE(link.handshake());
        // The trace is attached after the handshake, so it holds only the lines of the test's own
        // calls.
        link.setTrace([this](std::string_view l) { trace.emplace_back(l); });
    }
};

TEST(CommandSet, ReadsAndWritesReachTheMouse) {
    VirtualLink v(2);
    const SensorBlock before = v.link.readSensorBlock();
    EXPECT_EQ(before.sensorType, 2);
    v.link.refreshSensorBlock();
    EXPECT_EQ(v.link.currentSensorType(), 2);
    // Refreshing writes option2 back with 0x40 set.
    EXPECT_EQ(v.mouse.memory().sensor[3], before.option2 | 0x40);

    v.link.writeReportRate(4);
    v.link.writeEffect(2, 5, 3);
    const std::array<uint8_t, 8> dpi = {0x83, 0x01, 0x02, 0x05, 0x80, 0x80, 0x80, 0x80};
    v.link.writeDpiBlock(dpi);
    std::array<uint8_t, 64> matrix{};
    for (size_t i = 0; i < matrix.size(); ++i) matrix[i] = static_cast<uint8_t>(i * 3);
    // Block numbers start at 1: matrix 3 lands at keyMatrices[2] and macro 12 at macros[11].
    v.link.writeKeyMatrix(3, matrix);
    std::array<uint8_t, 128> macro{};
    for (size_t i = 0; i < macro.size(); ++i) macro[i] = static_cast<uint8_t>(255 - i);
    v.link.writeMacro(12, macro);
    const std::array<uint8_t, 4> led2 = {1, 0, 1, 0};
    v.link.writeLedBlock(2, led2);

    const VirtualMouse::Memory m = v.mouse.memory();
    EXPECT_EQ(m.reportRate, 4);
    EXPECT_EQ(m.effect, (std::array<uint8_t, 3>{2, 5, 3}));
    EXPECT_EQ(m.dpi, dpi);
    EXPECT_EQ(m.keyMatrices[2], matrix);
    EXPECT_EQ(m.keyMatrices[0], (std::array<uint8_t, 64>{}));
    EXPECT_EQ(m.macros[11], macro);
    EXPECT_EQ(m.led2, led2);

    const BlockAnswer read = v.link.readMacro(12);
    EXPECT_TRUE(read.complete);
    EXPECT_EQ(read.data, std::vector<uint8_t>(macro.begin(), macro.end()));
    // The answer names the block it came from.
    EXPECT_EQ(read.named, 12);
    const BlockAnswer led1 = v.link.readLedBlock(1);
    EXPECT_TRUE(led1.complete);
    EXPECT_EQ(led1.named, 1);
    EXPECT_EQ(led1.data, std::vector<uint8_t>(m.led1.begin(), m.led1.end()));
    // LED block 1 is not all zeros, so the match above is not trivial.
    EXPECT_NE(led1.data, std::vector<uint8_t>(24, 0));
}

TEST(BulkTransfer, ChunkCounts) {
    struct Case {
        const char* name;
        std::function<void(DeviceLink&)> run;
        int written;
        int read;
    };
    std::array<uint8_t, 128> macro{};
    std::array<uint8_t, 64> matrix{};
    std::array<uint8_t, 8> dpi{};
    std::array<uint8_t, 24> led{};
    const Case cases[] = {
        {"macro", [&](DeviceLink& l) { l.writeMacro(1, macro); }, 4, 0},
        {"key matrix", [&](DeviceLink& l) { l.writeKeyMatrix(1, matrix); }, 2, 0},
        {"DPI block", [&](DeviceLink& l) { l.writeDpiBlock(dpi); }, 1, 0},
        {"LED block 0", [&](DeviceLink& l) { l.writeLedBlock(0, led); }, 1, 0},
        {"LED block 2", [&](DeviceLink& l) { l.writeLedBlock(2, std::span(led).first(4)); }, 1, 0},
        {"macro read", [&](DeviceLink& l) { l.readMacro(5); }, 0, 4},
        {"LED read", [&](DeviceLink& l) { l.readLedBlock(2); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualLink v;
        c.run(v.link);
        int written = 0, read = 0, frames = 0;
        for (const auto& l : v.trace) {
            // A line with "> " at the start is not also counted as ">> ", because the second
            // characters differ.
            written += l.rfind(">> ", 0) == 0;
            read += l.rfind("<< ", 0) == 0;
            frames += l.rfind("> ", 0) == 0;
            if (l.rfind(">> ", 0) == 0 || l.rfind("<< ", 0) == 0) {
                // Each chunk line is 3 prefix characters plus 32 bytes written as "xx " minus the
                // last space: 98 characters. With 32 bytes per chunk, a 128-byte macro takes 4, a
                // 64-byte matrix 2, and 8, 24 or 4 bytes take 1.
                EXPECT_EQ(l.size(), 3 + 32 * 3 - 1);
            }
        }
        // Every operation sends exactly one command frame ahead of its chunks.
        EXPECT_EQ(frames, 1);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(read, c.read);
    }
}

TEST(BulkTransfer, ReadAnswerClaimingTooMuchIsCutTo128) {
    VirtualLink v;
    VirtualMouse::Faults f;
    // The mouse claims 250 bytes; both reads are cut to 128, the LED block included.
    f.bulkReadClaim = 250;
    v.mouse.setFaults(f);
    EXPECT_EQ(v.link.readMacro(1).data.size(), 128u);
    EXPECT_EQ(v.link.readLedBlock(0).data.size(), 128u);
}

TEST(BulkTransfer, MouseVanishingMidTransferGivesNoHang) {
    // Unplugs at each of transfers 0 to 11 across a macro write, a macro read and a sensor read.
    for (int at = 0; at < 12; ++at) {
        SCOPED_TRACE(at);
        VirtualLink v;
        VirtualMouse::Faults f;
        f.unplugAtTransfer = at;
        v.mouse.setFaults(f);
        const auto start = std::chrono::steady_clock::now();
        std::array<uint8_t, 128> macro{};
        v.link.writeMacro(1, macro);
        v.link.readMacro(1);
        v.link.readSensorBlock();
        EXPECT_FALSE(v.mouse.plugged());
        // Nothing waits on a device that is gone.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        // With the mouse gone, rediscovery fails.
        EXPECT_FALSE(v.link.discover());
    }
}

}  // namespace
}  // namespace rx
