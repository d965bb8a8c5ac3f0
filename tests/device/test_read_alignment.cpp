// Bulk reads on a node that other handles use too, and on a mouse whose chunks come late: a
// read takes only the answer to its own frame.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "device/apply.h"
#include "device/device_link.h"
#include "fakes.h"
#include "profile/config_file.h"
#include "profile/factory_profile.h"
#include "vmouse/virtual_mouse.h"

namespace rx {
namespace {

// One program's connection to the shared mouse, with its own image and data folder.
struct Program {
    QTemporaryDir dir;
    test::RecordedMessages messages;
    DeviceLink link;
    DeviceImage image;
    ProfileState state;

    explicit Program(VirtualMouse& mouse, uint8_t macroSeed) : link(mouse, messages) {
        EXPECT_TRUE(link.discover());
        EXPECT_TRUE(link.handshake());
        state.record = factoryProfileRecord();
        for (int m = 0; m < ProfileRecord::kMacroSlots; ++m) {
            auto slot = state.record.macroSlot(m);
            for (size_t i = 0; i < slot.size(); ++i)
                slot[i] = static_cast<uint8_t>(macroSeed + m * 5 + i);
        }
        QFile f(configFilePath(dir.path()));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(factoryConfigBin());
    }
    void apply() { Apply(link, image, state, {dir.path(), nullptr, nullptr}, messages); }
    std::array<uint8_t, 128> macro(int slot) const {
        std::array<uint8_t, 128> out{};
        const auto from = state.record.macroSlot(slot);
        std::copy(from.begin(), from.end(), out.begin());
        return out;
    }
};

TEST(SharedNode, AnotherProgramsReadsDoNotReachOurApply) {
    VirtualMouse mouse;
    Program configurator(mouse, 1);
    Program script(mouse, 100);
    configurator.apply();
    // rx240ctl runs a whole Apply while the configurator stays open: every chunk its reads
    // bring lands in the configurator's queue as well.
    script.apply();
    // The mouse's own lighting tables change after that.
    VirtualMouse::Memory m = mouse.memory();
    for (size_t i = 0; i < m.led1.size(); ++i) m.led1[i] = static_cast<uint8_t>(0xA0 + i);
    mouse.setMemory(m);

    configurator.apply();
    EXPECT_EQ(mouse.memory().led1, m.led1) << "an old chunk was written back as LED block 1";
    EXPECT_EQ(configurator.image.led1, m.led1);
    for (int slot = 0; slot < ProfileRecord::kMacroSlots; ++slot)
        EXPECT_EQ(configurator.image.macros[slot], configurator.macro(slot)) << slot;
}

// A link whose chunk time-out is short, on a mouse whose answer to one read comes late.
struct LateLink {
    VirtualMouse mouse;
    test::RecordedMessages messages;
    DeviceLink link{mouse, messages};
    static constexpr int kTimeoutMs = 100;
    LateLink(int lateRead, int lateMs) {
        EXPECT_TRUE(link.discover());
        EXPECT_TRUE(link.handshake());
        link.setBulkReadTimeoutMs(kTimeoutMs);
        // Every macro differs, so a shifted chunk shows.
        VirtualMouse::Memory m = mouse.memory();
        for (size_t n = 0; n < m.macros.size(); ++n)
            for (size_t i = 0; i < m.macros[n].size(); ++i)
                m.macros[n][i] = static_cast<uint8_t>(n * 16 + 3 * i);
        mouse.setMemory(m);
        VirtualMouse::Faults f;
        f.lateRead = lateRead;
        f.lateMs = lateMs;
        mouse.setFaults(f);
    }
};

template <size_t N>
std::vector<uint8_t> bytes(const std::array<uint8_t, N>& a) {
    return {a.begin(), a.end()};
}

using Read = std::function<BlockAnswer(DeviceLink&)>;
using Expected = std::function<std::vector<uint8_t>(const VirtualMouse::Memory&)>;

TEST(LateChunk, LaterReadsStayAligned) {
    constexpr int kT = LateLink::kTimeoutMs;
    struct Case {
        const char* name;
        int lateMs;
        Read late, next;
        bool nextWhole;  // false: the late chunk came in the middle of the next read
        Expected nextExpected;
        Read third;
        Expected thirdExpected;
    };
    const Read led0 = [](DeviceLink& l) { return l.readLedBlock(0); };
    const Read led1 = [](DeviceLink& l) { return l.readLedBlock(1); };
    const Read led2 = [](DeviceLink& l) { return l.readLedBlock(2); };
    const Read macro3 = [](DeviceLink& l) { return l.readMacro(3); };
    const Read macro7 = [](DeviceLink& l) { return l.readMacro(7); };
    const Expected led1Bytes = [](const VirtualMouse::Memory& m) { return bytes(m.led1); };
    const Expected led2Bytes = [](const VirtualMouse::Memory& m) { return bytes(m.led2); };
    const Expected macro7Bytes = [](const VirtualMouse::Memory& m) { return bytes(m.macros[6]); };
    const Case cases[] = {
        // Comes while the next read waits for what is owed.
        {"LED block", kT * 3 / 2, led0, led1, true, led1Bytes, led2, led2Bytes},
        {"macro of four chunks", kT * 3 / 2, macro3, macro7, true, macro7Bytes, led1, led1Bytes},
        // Comes after the next read gave up waiting for it and sent its frame.
        {"LED block, very late", kT * 5 / 2, led0, led1, false, led1Bytes, macro7, macro7Bytes},
        {"macro, very late", kT * 5 / 2, macro3, led2, false, led2Bytes, led1, led1Bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LateLink v(0, c.lateMs);
        const VirtualMouse::Memory m = v.mouse.memory();
        EXPECT_FALSE(c.late(v.link).complete);
        const BlockAnswer next = c.next(v.link);
        EXPECT_EQ(next.complete, c.nextWhole);
        if (c.nextWhole) {
            EXPECT_EQ(next.data, c.nextExpected(m));
        }
        const BlockAnswer third = c.third(v.link);
        EXPECT_TRUE(third.complete);
        EXPECT_EQ(third.data, c.thirdExpected(m));
    }
}

TEST(LateChunk, ApplyKeepsWhatDidNotComeWhole) {
    // Read 1 of Apply is LED block 1; its chunk comes after the time-out.
    LateLink v(1, LateLink::kTimeoutMs * 3 / 2);
    const VirtualMouse::Memory before = v.mouse.memory();
    QTemporaryDir dir;
    DeviceImage image;
    ProfileState state;
    state.record = factoryProfileRecord();
    v.mouse.clearCommandLog();
    Apply(v.link, image, state, {dir.path(), nullptr, nullptr}, v.messages);
    // Zeros never go over the mouse's own tables; the write of block 1 is left out instead.
    EXPECT_EQ(v.mouse.memory().led1, before.led1);
    EXPECT_FALSE(image.led1Read);
    for (const Frame& f : v.mouse.commandLog())
        EXPECT_FALSE(f[0] == command::kWriteLedBlock && f[1] == 1);
    // Every macro read after it still came whole and in its place.
    for (int slot = 0; slot < ProfileRecord::kMacroSlots; ++slot) {
        const auto from = state.record.macroSlot(slot);
        EXPECT_TRUE(std::equal(from.begin(), from.end(), image.macros[slot].begin())) << slot;
    }

    // The next Apply reads block 1 whole and passes it back.
    Apply(v.link, image, state, {dir.path(), nullptr, nullptr}, v.messages);
    EXPECT_TRUE(image.led1Read);
    EXPECT_EQ(image.led1, before.led1);
    EXPECT_EQ(v.mouse.memory().led1, before.led1);
}

TEST(StaleInput, AReadEmptiesTheQueueBeforeItsFrame) {
    test::ScriptedLink s;
    test::ScriptedHid& hid = s.hid;
    DeviceLink& link = s.link;
    hid.featureAnswers.push_back({0x00, 0x90, 0x02, 0x04, 0, 0, 0, 0, 0});
    hid.inputs.push_back(std::vector<uint8_t>(33, 0x11));
    const BlockAnswer answer = link.readLedBlock(2);
    EXPECT_EQ(hid.calls, (std::vector<std::string>{"discard", "set", "get", "read", "discard"}));
    EXPECT_TRUE(answer.complete);
    EXPECT_EQ(answer.data, std::vector<uint8_t>(4, 0x11));
    // Writes have nothing to read, so nothing to empty.
    hid.calls.clear();
    const std::array<uint8_t, 4> led2{};
    link.writeLedBlock(2, led2);
    EXPECT_EQ(hid.calls, (std::vector<std::string>{"set", "write"}));
}

}  // namespace
}  // namespace rx
