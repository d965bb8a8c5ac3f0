// The 8-byte command frame, its checksum and the scrambling of frames on the wire.
#pragma once

#include <array>
#include <cstdint>

#include "device/protocol.h"

namespace rx {

using Frame = std::array<uint8_t, 8>;

// Key table: byte 0 unused, bytes 1-6 XOR key, byte 7 always zero.
using ScrambleKeyTable = std::array<uint8_t, 8>;

// The probe of the handshake; the mouse must give back bytes 1-4.
inline constexpr Frame kProbeFrame = {command::kProbe, 0xAA, 0xDD, 0x3B, 0x62, 0x00, 0x00, 0xDB};

// Our key and addend constants; the mouse's firmware holds the same ones.
inline constexpr std::array<uint8_t, 6> kScrambleKey = {0x5A, 0xC3, 0x17, 0x8E, 0x29, 0xB4};
inline constexpr std::array<uint8_t, 8> kScrambleAddends = {0x3C, 0x71, 0xA5, 0x0E,
                                                            0xD2, 0x48, 0x9B, 0x66};

// 0xFF minus the sum of bytes 0-6, so that all eight bytes sum to 0xFF.
uint8_t frameChecksum(const Frame& frame);
// Builds a frame with the checksum in byte 7.
Frame makeFrame(uint8_t command, std::array<uint8_t, 6> args = {});
inline bool isReadCommand(uint8_t code) {
    return (code & command::kReadBit) != 0;
}

// Filled at run time from the constants, right before a scrambled probe.
ScrambleKeyTable makeScrambleKeyTable();

void scramble(Frame& frame, const ScrambleKeyTable& key);
void unscramble(Frame& frame, const ScrambleKeyTable& key);

}  // namespace rx
