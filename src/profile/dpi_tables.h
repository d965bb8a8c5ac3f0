// DPI level tables per sensor type, and the DPI block the mouse receives.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "profile/profile_record.h"

namespace rx {

// Number of levels of a sensor type: 12 for type 0, 8 for types 1-3, 0 for unknown types.
int DpiLevelCount(int sensorType);

// Device code of a level; 0 for an unknown sensor type or a level beyond the table.
uint8_t DpiLevelCode(int sensorType, int levelIndex);

// Text of a level ("250", "1600", ...); empty for an unknown sensor type or level.
std::string_view DpiLevelText(int sensorType, int levelIndex);

// Four stage codes, bit 7 set for a disabled stage, then four bytes of 0x80.
using DpiBlock = std::array<uint8_t, 8>;
DpiBlock buildDpiBlock(const ProfileRecord& record, int sensorType);

// A click on a stage's enable tick. Disabling is refused when no other of the eight flags is
// still enabled. Returns whether the flag changed.
bool ToggleStageEnabled(ProfileRecord& record, int stage);

// A click on level cell levelIndex (0-based) of a stage; cells 8-11 react only on sensor type 0.
// Returns whether the level changed.
bool SelectDpiLevel(ProfileRecord& record, int stage, int levelIndex, int sensorType);

}  // namespace rx
