/*
 * Tests Apply and ApplyChanged against a VirtualMouse reached through a real DeviceLink, then
 * checks the mouse's memory, the order of the command frames it received, config.bin and str.ini.
 * The fixture writes a factory config.bin into a temporary directory, discovers and handshakes the
 * link and fills two captions. Each test then sets state.record, clears the mouse's command log
 * and calls Apply or ApplyChanged. richProfile changes every block Apply sends, so a block that
 * was not sent shows up as a mismatch. The other tests cover effect arguments carried over, LED
 * block readback, unplugging mid-transfer, the pause total and the diff sends of ApplyChanged.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "device/apply.h"
#include "device/device_link.h"
#include "fakes.h"
#include "profile/config_file.h"
#include "profile/factory_profile.h"
#include "support/files.h"
#include "vmouse/virtual_mouse.h"

namespace rx {
namespace {

// A profile that differs from the factory one in every block Apply sends.
ProfileRecord richProfile() {
    // Starting from the factory record means only the blocks changed below differ from what the
    // mouse already holds.
    ProfileRecord r = factoryProfileRecord();
    r.setReportRate(4);
    for (int c = 0; c < ProfileRecord::kLoopColourCount; ++c) {
        // Colour c gets the bytes 10c+1, 10c+2 and 10c+3, so colour 4 is 41, 42, 43; only colours
        // 1, 4 and 7 are enabled, which is what led0 checks further down.
        r.setLoopColour(c, static_cast<uint8_t>(10 * c + 1), static_cast<uint8_t>(10 * c + 2),
                        static_cast<uint8_t>(10 * c + 3));
        r.setLoopColourEnabled(c, c == 1 || c == 4 || c == 7);
    }
    // Option i is 0x11 times (i+1), giving 0x11, 0x22, 0x33, 0x44, which is the whole of led2.
    for (int i = 0; i < 4; ++i) r.setLedOption(i, static_cast<uint8_t>(0x11 * (i + 1)));
    r.setEffectMode(2);
    r.setEffectParam(2, 3);
    r.setDpiLevel(0, 3);
    r.setDpiLevel(1, 5);
    r.setStageEnabled(1, false);
    r.setFunctionType(Mode::A, 3, static_cast<uint8_t>(FunctionType::Forward));
    r.setFunctionType(Mode::B, 0, static_cast<uint8_t>(FunctionType::MacroKey));
    r.setMacroNumber(Mode::B, 0, 0);
    r.setMacroRepeat(Mode::B, 0, 2);
    for (int m = 0; m < ProfileRecord::kMacroSlots; ++m) {
        auto slot = r.macroSlot(m);
        // Byte i of macro m is 7m+i, so every slot differs from the others and the test can tell
        // when one lands in the wrong block.
        for (size_t i = 0; i < slot.size(); ++i) slot[i] = static_cast<uint8_t>(m * 7 + i);
    }
    return r;
}

// Members are built in declaration order: dir exists before strIni takes its path, and mouse and
// messages exist before link binds to them.
struct ApplyFixture : ::testing::Test {
    QTemporaryDir dir;
    VirtualMouse mouse{1};
    test::RecordedMessages messages;
    DeviceLink link{mouse, messages};
    DeviceImage image;
    ProfileState state;
    StrIni strIni{dir.path() + "/str.ini", Language::English};
    ButtonCaptions captions;

    // config.bin gets the factory bytes before any Apply, so the unplug test has an old whole file
    // to compare against; discovery, handshake and the sensor refresh must come first because
    // Apply needs a connected link.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile f(configFilePath(dir.path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(factoryConfigBin());
        f.close();
        ASSERT_TRUE(link.discover());
        ASSERT_TRUE(link.handshake());
        link.refreshSensorBlock();
        captions.modeA[0] = "Left Click";
        captions.modeB[11] = "Macro 1";
    }
    // The options carry the directory for config.bin, the str.ini to write and the captions to put
    // in it.
    bool apply() { return Apply(link, image, state, {dir.path(), &strIni, &captions}, messages); }
};

TEST_F(ApplyFixture, TheMouseHoldsTheProfileAfterwards) {
    state.record = richProfile();
    const VirtualMouse::Memory before = mouse.memory();
    // Clearing the log here keeps the frames of the fixture's setup out of the order checked
    // below.
    mouse.clearCommandLog();
    ASSERT_TRUE(apply());
    // A successful Apply records no messages.
    EXPECT_TRUE(messages.texts().empty());

    const VirtualMouse::Memory m = mouse.memory();
    const ProfileRecord& r = state.record;
    EXPECT_EQ(m.reportRate, 4);
    // Only the enabled colours 1, 4 and 7 are packed, in order, from the start of the 24-byte
    // block, and the remaining 15 bytes are zero.
    const std::array<uint8_t, 24> led0 = {11, 12, 13, 41, 42, 43, 71, 72, 73};
    EXPECT_EQ(m.led0, led0);
    // LED block 1 goes back unchanged, as the LED readback test shows.
    EXPECT_EQ(m.led1, before.led1);
    EXPECT_EQ(m.led2, (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44}));
    // The second byte is the parameter plus one, so parameter 3 is sent as 4.
    EXPECT_EQ(m.effect, (std::array<uint8_t, 3>{2, 4, 3}));
    EXPECT_EQ(m.dpi, buildDpiBlock(r, 1));
    // Entry 1 carries 0x80 on top of its level code; it belongs to the stage that richProfile
    // switched off.
    EXPECT_EQ(m.dpi[1], DpiLevelCode(1, 5) | 0x80);
    for (int k = 0; k < 12; ++k) {
        auto slot = r.macroSlot(k);
        EXPECT_TRUE(std::equal(slot.begin(), slot.end(), m.macros[k].begin())) << "macro " << k + 1;
    }
    // Mode A goes to matrix index 0 and Mode B to index 2, and indexes 1 and 3 stay zeroed.
    EXPECT_EQ(m.keyMatrices[0], BuildKeyMatrix(r, Mode::A));
    EXPECT_EQ(m.keyMatrices[2], BuildKeyMatrix(r, Mode::B));
    EXPECT_EQ(m.keyMatrices[1], KeyMatrix{});
    EXPECT_EQ(m.keyMatrices[3], KeyMatrix{});
    // Slot 3 Forward lands in entry 4; macro 1 with repeat mode 2 in entry 0 of matrix 3.
    EXPECT_EQ((std::array<uint8_t, 4>{m.keyMatrices[0][16], m.keyMatrices[0][17],
                                      m.keyMatrices[0][18], m.keyMatrices[0][19]}),
              (std::array<uint8_t, 4>{0x01, 0x00, 0xF4, 0x00}));
    EXPECT_EQ((std::array<uint8_t, 4>{m.keyMatrices[2][0], m.keyMatrices[2][1], m.keyMatrices[2][2],
                                      m.keyMatrices[2][3]}),
              (std::array<uint8_t, 4>{0x09, 0x02, 0x01, 0x00}));

    std::vector<uint8_t> order;
    for (const Frame& f : mouse.commandLog()) order.push_back(f[0]);
    // That is 37 frames in all: 1 + 3 + 3 + 1 + 1 + 12 + 12 + 4.
    std::vector<uint8_t> expected = {0x01, 0x90, 0x90, 0x90, 0x10, 0x10, 0x10, 0x0D, 0x11};
    expected.insert(expected.end(), 12, 0x13);
    expected.insert(expected.end(), 12, 0x93);
    expected.insert(expected.end(), 4, 0x12);
    EXPECT_EQ(order, expected);
    // Blocks go in index order.
    const auto log = mouse.commandLog();
    // Frames 9 to 20 are the twelve 0x13 frames, numbered 1 to 12; the four 0x12 frames start at 9
    // + 12 + 12 = 33.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(log[9 + i][1], i + 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(log[33 + i][1], i + 1);

    // The files follow: config.bin flagged 1 with the record, the captions in str.ini.
    const QByteArray file = test::readFile(configFilePath(dir.path()));
    // 2022 bytes is one flag byte plus the record, so ProfileRecord::kSize is 2021.
    ASSERT_EQ(file.size(), 2022);
    EXPECT_EQ(file[0], 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r.data()), ProfileRecord::kSize),
              file.mid(1));
    const ButtonCaptions back = strIni.readCaptions();
    EXPECT_EQ(back.modeA[0], "Left Click");
    EXPECT_EQ(back.modeB[11], "Macro 1");
}

TEST_F(ApplyFixture, EffectArgumentsOutsideModes1To3KeepThePreviousOnes) {
    struct Step {
        uint8_t mode;
        uint8_t param;
        std::array<uint8_t, 3> sent;
    };
    // Mode 3 with parameter 29 sends {3, 30, 3}, and mode 1 with 9 sends {1, 10, 3}; modes 0 and 7
    // then both repeat {1, 10, 3}, the last values sent for an in-range mode.
    const Step steps[] = {
        {0, 0, {0, 0, 3}},  // the first Apply starts from zeros
        {3, 29, {3, 30, 3}}, {1, 9, {1, 10, 3}}, {0, 0, {1, 10, 3}}, {7, 0, {1, 10, 3}},
    };
    state.record = factoryProfileRecord();
    for (const Step& s : steps) {
        state.record.setEffectMode(s.mode);
        // Parameters are set only for modes 1 to 3, so the rows for modes 0 and 7 test the
        // carry-over alone.
        if (s.mode >= 1 && s.mode <= 3) state.record.setEffectParam(s.mode, s.param);
        mouse.clearCommandLog();
        apply();
        for (const Frame& f : mouse.commandLog()) {
            // Only the effect frame, 0x0D, is checked.
            if (f[0] != 0x0D) continue;
            EXPECT_EQ((std::array<uint8_t, 3>{f[1], f[2], f[3]}), s.sent) << int(s.mode);
        }
    }
}

TEST_F(ApplyFixture, LedBlockAnswersAreStoredWhereTheMouseSays) {
    // LED block 1 goes back as the mouse gave it, even after the mouse changed it.
    VirtualMouse::Memory m = mouse.memory();
    // The mouse's LED block 1 is changed behind the link's back before Apply; image keeps what the
    // mouse answered, and the mouse still holds it afterwards.
    m.led1.fill(0x5A);
    mouse.setMemory(m);
    state.record = factoryProfileRecord();
    apply();
    EXPECT_EQ(image.led1, m.led1);
    EXPECT_EQ(mouse.memory().led1, m.led1);
}

TEST_F(ApplyFixture, UnpluggedAtAnyTransferLeavesAWholeConfigFile) {
    const QByteArray old = test::readFile(configFilePath(dir.path()));
    state.record = richProfile();
    const QByteArray fresh = configFileBytes(state.record, 1);
    // This makes 20 runs, at 0, 7, ..., 133; each one replugs and rediscovers, because the run
    // before it left the mouse unplugged.
    for (int at = 0; at < 140; at += 7) {
        SCOPED_TRACE(at);
        mouse.plug();
        ASSERT_TRUE(link.discover());
        ASSERT_TRUE(link.handshake());
        VirtualMouse::Faults f;
        f.unplugAtTransfer = at;
        mouse.setFaults(f);
        apply();
        const QByteArray now = test::readFile(configFilePath(dir.path()));
        // The file is either untouched or the complete new one, never part of each.
        EXPECT_TRUE(now == old || now == fresh);
        EXPECT_EQ(now.size(), 2022);
    }
    // The fault at transfer 133 must also have fired, so a whole Apply goes past that many
    // transfers.
    EXPECT_FALSE(mouse.plugged());
}

// 6 + 9 + 6 + 3 + 144 + 24 + 24 + 24 + 8 = 248.
TEST(ApplyPauses, SumOfTheProtocolsPauses) {
    // LED reads 6, LED writes 9 + 6, DPI 3, macro writes 144 + 24, reads 24, matrices 24 + 8.
    EXPECT_EQ(applyPauseMs(), 248);
}

// A switch of profiles sends only what differs from what this connection of the mouse was
// sent; the first send of a connection is the whole sequence, and the mouse ends up holding
// what a whole Apply would have given it.
TEST_F(ApplyFixture, ASwitchSendsOnlyTheBlocksThatDiffer) {
    // Collects (command byte, second byte) pairs and clears the log, so each step sees only its
    // own frames.
    const auto commands = [&] {
        std::vector<std::pair<uint8_t, uint8_t>> out;
        for (const Frame& f : mouse.commandLog()) out.emplace_back(f[0], f[1]);
        mouse.clearCommandLog();
        return out;
    };
    const auto changed = [&] {
        return ApplyChanged(link, image, state, {dir.path(), &strIni, &captions}, messages);
    };
    state.record = factoryProfileRecord();
    mouse.clearCommandLog();
    ASSERT_TRUE(changed());
    // 37 is the same count a whole Apply sends.
    EXPECT_EQ(commands().size(), 37u);  // the first send: everything, as Apply sends it

    using Sent = std::vector<std::pair<uint8_t, uint8_t>>;
    struct Step {
        const char* what;
        std::function<void(ProfileRecord&)> change;
        Sent sent;
    };
    // Changes build on one another. Macro slot index 2 shows up as block 3 in both 0x13 and 0x93,
    // a Mode A button as matrix 1 and a Mode B button as matrix 3, and LED changes resend only
    // blocks 0 and 2, with no 0x90 frames.
    const std::vector<Step> steps = {
        {"nothing", [](ProfileRecord&) {}, {}},
        {"a DPI level", [](ProfileRecord& r) { r.setDpiLevel(2, 6); }, {{0x11, 4}}},
        {"report rate, macro 3 and a button of Mode A",
         [](ProfileRecord& r) {
             r.setReportRate(2);
             r.macroSlot(2)[5] = 0x42;
             r.setFunctionType(Mode::A, 4, static_cast<uint8_t>(FunctionType::Forward));
         },
         {{0x01, 2}, {0x13, 3}, {0x93, 3}, {0x12, 1}}},
        {"a loop colour, the LED bits and the effect",
         [](ProfileRecord& r) {
             r.setLoopColour(3, 1, 2, 3);
             r.setLedOption(1, 0x05);
             r.setEffectMode(3);
             r.setEffectParam(3, 7);
         },
         {{0x10, 0}, {0x10, 2}, {0x0D, 3}}},
        {"a button of Mode B",
         [](ProfileRecord& r) { r.setFunctionType(Mode::B, 2, 0); },
         {{0x12, 3}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(state.record);
        ASSERT_TRUE(changed());
        EXPECT_EQ(commands(), s.sent);
        // None of the steps records a message.
        EXPECT_TRUE(messages.texts().empty());
    }
    // The mouse holds what a whole Apply of the same profile gives a mouse that started alike.
    VirtualMouse other{1};
    DeviceLink otherLink{other, messages};
    ASSERT_TRUE(otherLink.discover() && otherLink.handshake());
    otherLink.refreshSensorBlock();
    DeviceImage fresh;
    Apply(otherLink, fresh, state, {dir.path(), &strIni, &captions}, messages);
    EXPECT_EQ(mouse.memory(), other.memory());
    // And config.bin holds the profile.
    EXPECT_EQ(test::readFile(configFilePath(dir.path())).mid(1),
              QByteArray(reinterpret_cast<const char*>(state.record.data()), ProfileRecord::kSize));

    // Another connection: everything again.
    image.sent = false;
    ASSERT_TRUE(changed());
    EXPECT_EQ(commands().size(), 37u);
}

}  // namespace
}  // namespace rx
