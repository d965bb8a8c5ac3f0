/*
 * Checks the frame checksum, the fixed probe frame, the read-command test and the scramble
 * transform; scramble is compared with a bit-by-bit reference on random and edge frames, and
 * unscramble must undo it.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <random>

#include "device/frame.h"

namespace rx {
namespace {

TEST(FrameChecksum, BytesSumTo0xFF) {
    struct Case {
        Frame frame;
        uint8_t checksum;
    };
    // The checksum covers bytes 0 to 6 only: in the first case 0x01 + 0x08 = 0x09 and 0xFF - 0x09
    // = 0xF6; in the fourth, seven 0xFF bytes sum to 0xF9 modulo 256, giving 0x06 whatever byte 7
    // holds.
    const Case cases[] = {
        {{0x01, 0x08, 0, 0, 0, 0, 0, 0}, 0xF6},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0xFF},
        {{0x00, 0xAA, 0xDD, 0x3B, 0x62, 0, 0, 0}, 0xDB},  // the probe
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12}, 0x06},
        {{0x13, 0x0C, 0x80, 0, 0, 0, 0, 0}, 0x60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frameChecksum(c.frame), c.checksum);
        Frame built = makeFrame(
            c.frame[0], {c.frame[1], c.frame[2], c.frame[3], c.frame[4], c.frame[5], c.frame[6]});
        EXPECT_EQ(built[7], c.checksum);
    }
    EXPECT_EQ(kProbeFrame, (Frame{0x00, 0xAA, 0xDD, 0x3B, 0x62, 0x00, 0x00, 0xDB}));
    // The two expected reads have the top bit set and the two non-reads do not.
    EXPECT_TRUE(isReadCommand(0x83));
    EXPECT_TRUE(isReadCommand(0x90));
    EXPECT_FALSE(isReadCommand(0x03));
    EXPECT_FALSE(isReadCommand(0x13));
}

// The transform written out bit by bit, as the protocol describes it, to check ours against.
Frame referenceScramble(Frame b, const ScrambleKeyTable& k) {
    // Bytes trade places in pairs, then only bytes 1 to 6 take a key byte.
    Frame s = {b[5], b[4], b[7], b[6], b[1], b[0], b[3], b[2]};
    for (int i = 1; i <= 6; ++i) s[i] ^= k[i];
    std::string bits;
    for (uint8_t x : s) bits += std::bitset<8>(x).to_string();
    // Rotates the whole 64-bit frame left by three bits: the top three bits of byte 0 become the
    // low three of byte 7.
    bits = bits.substr(3) + bits.substr(0, 3);
    Frame r;
    for (int i = 0; i < 8; ++i) {
        const uint8_t a = kScrambleAddends[i];
        // Each addend is added with its nibbles swapped, e.g. 0x12 as 0x21, modulo 256.
        const uint8_t swapped = static_cast<uint8_t>((a >> 4) | (a << 4));
        r[i] = static_cast<uint8_t>(std::bitset<8>(bits.substr(8 * i, 8)).to_ulong() + swapped);
    }
    return r;
}

TEST(Scramble, MatchesTheStepsAndRoundTrips) {
    const ScrambleKeyTable key = makeScrambleKeyTable();
    EXPECT_EQ(key[0], 0);
    EXPECT_EQ(key[7], 0);
    std::mt19937 rng(7);
    int changed = 0;
    for (int n = 0; n < 20000; ++n) {
        Frame f;
        for (auto& b : f) b = static_cast<uint8_t>(rng());
        Frame s = f;
        scramble(s, key);
        ASSERT_EQ(s, referenceScramble(f, key));
        changed += s != f;
        unscramble(s, key);
        ASSERT_EQ(s, f);
    }
    // The fixed seed keeps the 20000 frames the same on every run; at most 9 may come out of
    // scramble unchanged.
    EXPECT_GT(changed, 19990);
}

TEST(Scramble, EdgeFramesRoundTrip) {
    const ScrambleKeyTable key = makeScrambleKeyTable();
    const Frame edges[] = {{},
                           {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                           {0x80, 0, 0, 0, 0, 0, 0, 0x01},
                           kProbeFrame};
    for (Frame f : edges) {
        Frame s = f;
        scramble(s, key);
        EXPECT_EQ(s, referenceScramble(f, key));
        unscramble(s, key);
        EXPECT_EQ(s, f);
    }
}

}  // namespace
}  // namespace rx
