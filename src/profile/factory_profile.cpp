#include "profile/factory_profile.h"

#include <iterator>

#include "profile/config_file.h"
#include "profile/key_choice.h"

namespace rx {

ProfileRecord factoryProfileRecord() {
    ProfileRecord r;
    SetDefaultAssignments(r);
    // Slots 9-11 are never shown: "Key Off" there, as on 7 and 8, leaves button 1 the only
    // "Left Click" of its mode, which the page's guard then keeps.
    for (Mode m : {Mode::A, Mode::B})
        for (int s = int(std::size(kDefaultFunctionTypes)); s < ProfileRecord::kSlots; ++s)
            r.setFunctionType(m, s, static_cast<uint8_t>(FunctionType::KeyOff));
    // DPI switch kind 3 on slot 6 comes with the defaults; the other slots get DPI Loop too so
    // a later pick of "DPI Switch" never sends kind 0.
    for (Mode m : {Mode::A, Mode::B}) {
        for (int s = 0; s < ProfileRecord::kSlots; ++s) {
            r.setDpiSwitchKind(m, s, static_cast<uint8_t>(DpiSwitchKind::Loop));
            // Fire key dialog defaults, so a stray fire key type is harmless.
            r.setFireCode(m, s, 0x04);
            r.setFireSpeed(m, s, 32);
            r.setFireTimes(m, s, 1);
        }
    }
    r.setCurrentMode(Mode::A);
    r.setReportRate(1);  // 1000 Hz

    // Level indexes 1, 3, 5, 7 are 500-2000 DPI on type 0 and 800-3200 on the 8-level sensors.
    constexpr uint8_t kLevels[ProfileRecord::kDpiStages] = {1, 3, 5, 7};
    for (int stage = 0; stage < ProfileRecord::kDpiStages; ++stage) {
        r.setDpiLevel(stage, kLevels[stage]);
        r.setStageEnabled(stage, true);
    }

    r.setEffectMode(1);      // standard
    r.setEffectParam(1, 9);  // 100 % brightness
    r.setEffectParam(2, 2);  // 6 s breathing
    r.setEffectParam(3, 5);  // 3 s neon cycle

    constexpr uint8_t kColours[ProfileRecord::kLoopColourCount][3] = {
        {0xFF, 0x00, 0x00}, {0xFF, 0x80, 0x00}, {0xFF, 0xFF, 0x00}, {0x00, 0xFF, 0x00},
        {0x00, 0xFF, 0xFF}, {0x00, 0x00, 0xFF}, {0x80, 0x00, 0xFF}, {0xFF, 0x00, 0xFF},
    };
    for (int c = 0; c < ProfileRecord::kLoopColourCount; ++c) {
        r.setLoopColour(c, kColours[c][0], kColours[c][1], kColours[c][2]);
        r.setLoopColourEnabled(c, true);
    }

    // Windows defaults: speed 10, 3 lines, 500 ms, precision on.
    r.setEnhancePrecision(true);
    r.setScrollOneScreen(false);
    r.setPointerSpeed(6);
    r.setScrollLines(3);
    r.setDoubleClick(6);
    return r;
}

QByteArray factoryConfigBin() {
    return configFileBytes(factoryProfileRecord(), 0);
}

}  // namespace rx
