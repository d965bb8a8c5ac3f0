// Apply: the fixed sequence that writes the whole profile to the mouse and saves it.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "profile/dpi_tables.h"
#include "profile/key_codes.h"
#include "profile/profile_record.h"
#include "profile/str_ini.h"

namespace rx {

class DeviceLink;
class Messages;
class DataTransaction;

// What Apply last built and sent; it lives as long as the link, between Applies.
struct DeviceImage {
    uint8_t reportRate = 0;
    std::array<uint8_t, 24> led0{};
    std::array<uint8_t, 24> led1{};  // as last read from the mouse, written back unchanged
    bool led1Read = false;           // whether led1 ever came whole from the mouse
    std::array<uint8_t, 4> led2{};
    std::array<uint8_t, 3> effect{};  // mode, parameter + 1, 3
    DpiBlock dpi{};
    std::array<KeyMatrix, 4> matrices{};
    std::array<std::array<uint8_t, ProfileRecord::kMacroSlotSize>, ProfileRecord::kMacroSlots>
        macros{};
    // A whole Apply went to this connection of the mouse, so the blocks above are what it
    // holds. Cleared by whoever connects again.
    bool sent = false;
};

// Where Apply saves: config.bin in dataDir and the captions in str.ini.
struct ApplyFiles {
    QString dataDir;
    const StrIni* strIni = nullptr;
    const ButtonCaptions* captions = nullptr;
    // A change of the folder begun by the caller (record.ini, say), which the profile joins
    // and which is committed with it; nullptr: the profile is a change of its own.
    DataTransaction* tx = nullptr;
};

// Sends the record to the mouse in the fixed order with its pauses, then saves config.bin and
// the captions. Transfer results are not looked at; the caller offers Apply only while
// connected and commits the saved copy afterwards. Returns whether both files were saved.
bool Apply(DeviceLink& link, DeviceImage& image, const ProfileState& state, const ApplyFiles& files,
           Messages& messages);

// A switch of profiles: only the blocks whose bytes differ from what image says this connection
// of the mouse was last sent (report rate, LED blocks 0 and 2, effect, DPI block, each macro,
// each key matrix), in Apply's order with its pauses; the first send of a connection
// (image.sent false) is the whole sequence. Then the files are saved as Apply saves them.
bool ApplyChanged(DeviceLink& link, DeviceImage& image, const ProfileState& state,
                  const ApplyFiles& files, Messages& messages);

// The sum of the pauses one Apply takes, in milliseconds.
int applyPauseMs();

}  // namespace rx
