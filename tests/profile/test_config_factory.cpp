/*
 * Checks that the built-in factory configuration, written as config.bin into an empty folder,
 * loads with no message shown and gives exactly factoryProfileRecord(). It also checks that this
 * record holds fixed defaults for the buttons, report rate, DPI stages and loop colours. Each test
 * builds its own record, so no state is shared between tests.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/messages.h"
#include "profile/config_file.h"
#include "profile/dpi_tables.h"
#include "profile/factory_profile.h"
#include "profile/key_codes.h"
#include "support/recorded_messages.h"

namespace rx {
namespace {

TEST(FactoryConfig, LoadsAsAFreshInstallation) {
    const QByteArray bytes = factoryConfigBin();
    ASSERT_EQ(bytes.size(), 2022);
    EXPECT_EQ(bytes[0], 0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The inner scope closes and flushes the file before LoadConfig opens it.
        QFile f(configFilePath(dir.path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    test::RecordedMessages messages;
    ProfileState state;
    ASSERT_EQ(LoadConfig(dir.path(), state, messages), LoadStatus::Loaded);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(state.firstRunFlag, 0);
    EXPECT_EQ(state.record, factoryProfileRecord());
}

TEST(FactoryConfig, ButtonsAreTheDefaultsInBothModes) {
    const ProfileRecord r = factoryProfileRecord();
    // The expected function type for each of the nine slots, by slot index. The same table must
    // hold in mode A and in mode B.
    const uint8_t types[9] = {0, 1, 2, 3, 4, 7, 6, 15, 15};
    for (Mode m : {Mode::A, Mode::B}) {
        for (int s = 0; s < 9; ++s) EXPECT_EQ(r.functionType(m, s), types[s]) << s;
        EXPECT_EQ(BuildButtonFunctionCode(r, m, 6), (ButtonCode{0x07, 0x00, 0x03, 0x00}));
    }
    EXPECT_EQ(r.currentMode(), Mode::A);
}

TEST(FactoryConfig, RateStagesAndColours) {
    const ProfileRecord r = factoryProfileRecord();
    EXPECT_EQ(r.reportRate(), 1);
    for (int sensor = 0; sensor < 4; ++sensor) {
        const DpiBlock block = buildDpiBlock(r, sensor);
        uint8_t previous = 0;
        // Each of a sensor's four stages must be non-zero, have the 0x80 bit clear and be strictly
        // above the stage before it. Because previous starts at 0, the first stage only has to be
        // above zero.
        for (int s = 0; s < 4; ++s) {
            EXPECT_NE(block[size_t(s)], 0) << "sensor " << sensor << " stage " << s;
            EXPECT_EQ(block[size_t(s)] & 0x80, 0) << "stage disabled";
            EXPECT_GT(block[size_t(s)], previous) << "stages rise";
            previous = block[size_t(s)];
        }
    }
    const auto led = buildLedBlock0(r);
    int lit = 0;
    for (int c = 0; c < 8; ++c) {
        EXPECT_TRUE(r.loopColourEnabled(c));
        // The LED block holds three bytes per loop colour, so colour 2 spans bytes 6 to 8. A
        // colour counts as lit when any of its three bytes is non-zero.
        if (led[size_t(3 * c)] || led[size_t(3 * c + 1)] || led[size_t(3 * c + 2)]) ++lit;
    }
    EXPECT_EQ(lit, 8) << "every loop colour is a visible colour";
    EXPECT_EQ(r.effectMode(), 1);
}

}  // namespace
}  // namespace rx
