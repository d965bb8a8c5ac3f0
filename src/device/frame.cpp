/*
 * Builds checksummed frames and scrambles them reversibly. scramble swaps four byte pairs, XORs
 * bytes 1-6 with the key table, rotates the whole frame left by three bits as one big-endian
 * 64-bit number, then adds a nibble-swapped addend to each byte. unscramble does the inverse of
 * each step in reverse order.
 */
#include "device/frame.h"

#include <cstddef>
#include <utility>

namespace rx {

namespace {

uint8_t swapNibbles(uint8_t b) {
    return static_cast<uint8_t>((b << 4) | (b >> 4));
}

// Byte 0 becomes the most significant byte, so a rotation carries bits from each byte into its
// neighbour.
uint64_t loadBigEndian(const Frame& f) {
    uint64_t v = 0;
    for (uint8_t b : f) v = (v << 8) | b;
    return v;
}

void storeBigEndian(Frame& f, uint64_t v) {
    for (int i = 7; i >= 0; --i) {
        f[i] = static_cast<uint8_t>(v & 0xFF);
        v >>= 8;
    }
}

// The four pairs are disjoint, so a second call restores the frame; unscramble relies on that.
void swapPairs(Frame& f) {
    std::swap(f[0], f[5]);
    std::swap(f[1], f[4]);
    std::swap(f[2], f[7]);
    std::swap(f[3], f[6]);
}

// Bytes 0 and 7 are left as they are.
void xorKey(Frame& f, const ScrambleKeyTable& key) {
    for (int i = 1; i <= 6; ++i) f[i] ^= key[i];
}

}  // namespace

uint8_t frameChecksum(const Frame& frame) {
    unsigned sum = 0;
    // Example: bytes 0-6 summing to 0x1234 keep 0x34, giving a checksum of 0xCB.
    for (int i = 0; i < 7; ++i) sum += frame[i];
    return static_cast<uint8_t>(0xFF - (sum & 0xFF));
}

Frame makeFrame(uint8_t command, std::array<uint8_t, 6> args) {
    Frame f{command, args[0], args[1], args[2], args[3], args[4], args[5], 0};
    f[7] = frameChecksum(f);
    return f;
}

ScrambleKeyTable makeScrambleKeyTable() {
    ScrambleKeyTable table{};
    for (size_t i = 0; i < kScrambleKey.size(); ++i) table[i + 1] = kScrambleKey[i];
    return table;
}

void scramble(Frame& frame, const ScrambleKeyTable& key) {
    swapPairs(frame);
    xorKey(frame, key);
    const uint64_t v = loadBigEndian(frame);
    // The top three bits wrap round to the bottom; unscramble rotates right by the same three.
    storeBigEndian(frame, (v << 3) | (v >> 61));
    for (int i = 0; i < 8; ++i)
        frame[i] = static_cast<uint8_t>(frame[i] + swapNibbles(kScrambleAddends[i]));
}

void unscramble(Frame& frame, const ScrambleKeyTable& key) {
    for (int i = 0; i < 8; ++i)
        frame[i] = static_cast<uint8_t>(frame[i] - swapNibbles(kScrambleAddends[i]));
    const uint64_t v = loadBigEndian(frame);
    storeBigEndian(frame, (v >> 3) | (v << 61));
    xorKey(frame, key);
    swapPairs(frame);
}

}  // namespace rx
