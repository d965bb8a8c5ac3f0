/*
 * Checks the functions that apply a user's pick to one button slot of a ProfileRecord and report
 * whether nothing, the edited mode or both modes changed. ChooseFunction stores plain function
 * types and refuses those that need a sub-list or dialog. ChooseDpiSwitch and the dialog functions
 * take those picks, with std::nullopt standing for Cancel. Shift, type 14, lives in both modes at
 * once: it is accepted only while slots 0 to 7 of the edited mode hold none, and whatever replaces
 * it is written to both modes.
 */
#include <gtest/gtest.h>

#include "profile/key_choice.h"
#include "profile/key_codes.h"

namespace rx {
namespace {

// BuildButtonFunctionCode encodes this type as {0x08, 0x00, 0x02, 0x00}.
constexpr uint8_t kShift = 14;

// Defaults give slot 2 type 2 in both modes and put no Shift anywhere, which each test below
// starts from.
ProfileRecord withDefaults() {
    ProfileRecord r;
    SetDefaultAssignments(r);
    return r;
}

// These types are stored as chosen in the edited mode, while the other mode's slot 2 keeps its
// default.
TEST(ChooseFunctionTest, DirectEntriesGoToEditedModeOnly) {
    for (uint8_t type : {0, 1, 2, 3, 4, 5, 7, 15}) {
        for (Mode edited : {Mode::A, Mode::B}) {
            ProfileRecord r = withDefaults();
            const ProfileRecord before = r;
            const Mode other = edited == Mode::A ? Mode::B : Mode::A;
            EXPECT_EQ(ChooseFunction(r, edited, 2, type), ChoiceResult::EditedMode);
            EXPECT_EQ(r.functionType(edited, 2), type);
            EXPECT_EQ(r.functionType(other, 2), before.functionType(other, 2));
        }
    }
}

// Type 6 belongs to ChooseDpiSwitch and types 8 to 13 to the dialogs, while 16 and 255 lie outside
// the list. Each returns Unchanged and leaves every byte as it was.
TEST(ChooseFunctionTest, EntriesNeedingASubListOrDialogAreRefused) {
    for (uint8_t type : {6, 8, 9, 10, 11, 12, 13, 16, 255}) {
        ProfileRecord r = withDefaults();
        const ProfileRecord before = r;
        EXPECT_EQ(ChooseFunction(r, Mode::A, 2, type), ChoiceResult::Unchanged) << int(type);
        EXPECT_EQ(r, before) << int(type);
    }
}

TEST(ChooseFunctionTest, ShiftGoesToBothModesOnce) {
    ProfileRecord r = withDefaults();
    EXPECT_EQ(ChooseFunction(r, Mode::A, 2, kShift), ChoiceResult::BothModes);
    EXPECT_EQ(r.functionType(Mode::A, 2), kShift);
    EXPECT_EQ(r.functionType(Mode::B, 2), kShift);

    // A second Shift in either mode is ignored.
    const ProfileRecord once = r;
    // Slot 2 now holds Shift in both modes, so a Shift on any other slot of A or B is refused.
    EXPECT_EQ(ChooseFunction(r, Mode::A, 4, kShift), ChoiceResult::Unchanged);
    EXPECT_EQ(ChooseFunction(r, Mode::B, 5, kShift), ChoiceResult::Unchanged);
    EXPECT_EQ(r, once);
}

// The search covers only the edited mode. B slot 7 blocks a Shift chosen in B, while A, having
// none, accepts it and writes it to slot 2 of both modes.
TEST(ChooseFunctionTest, ShiftSearchLooksAtSlotsZeroToSevenOfEditedMode) {
    // Shift only in Mode B slot 7 blocks Mode B but not Mode A.
    ProfileRecord r = withDefaults();
    r.setFunctionType(Mode::B, 7, kShift);
    EXPECT_EQ(ChooseFunction(r, Mode::B, 2, kShift), ChoiceResult::Unchanged);
    EXPECT_EQ(ChooseFunction(r, Mode::A, 2, kShift), ChoiceResult::BothModes);

    // Shift in slot 8 (never sent) does not count.
    ProfileRecord s = withDefaults();
    s.setFunctionType(Mode::A, 8, kShift);
    EXPECT_EQ(ChooseFunction(s, Mode::A, 2, kShift), ChoiceResult::BothModes);
}

// Whichever mode the replacement is chosen in, a slot holding Shift gets the new type in both
// modes.
TEST(ChooseFunctionTest, ReplacingShiftReplacesItInBothModes) {
    for (Mode edited : {Mode::A, Mode::B}) {
        ProfileRecord r = withDefaults();
        ASSERT_EQ(ChooseFunction(r, Mode::A, 2, kShift), ChoiceResult::BothModes);
        EXPECT_EQ(ChooseFunction(r, edited, 2, 3), ChoiceResult::BothModes);
        EXPECT_EQ(r.functionType(Mode::A, 2), 3);
        EXPECT_EQ(r.functionType(Mode::B, 2), 3);
    }
}

// A DPI switch goes only to the edited mode even over Shift, leaving Shift and kind 0 in the other
// mode. Minus is stored as kind 2 and encodes as {0x07, 0x00, 0x02, 0x00}. A kind cast from 4 is
// refused and the record is unchanged.
TEST(ChooseDpiSwitchTest, StoresKindInEditedModeEvenOverShift) {
    ProfileRecord r = withDefaults();
    ASSERT_EQ(ChooseFunction(r, Mode::A, 2, kShift), ChoiceResult::BothModes);
    EXPECT_EQ(ChooseDpiSwitch(r, Mode::B, 2, DpiSwitchKind::Minus), ChoiceResult::EditedMode);
    EXPECT_EQ(r.functionType(Mode::B, 2), 6);
    EXPECT_EQ(r.dpiSwitchKind(Mode::B, 2), 2);
    EXPECT_EQ(r.functionType(Mode::A, 2), kShift);
    EXPECT_EQ(r.dpiSwitchKind(Mode::A, 2), 0);
    EXPECT_EQ(BuildButtonFunctionCode(r, Mode::B, 2), (ButtonCode{0x07, 0x00, 0x02, 0x00}));

    const ProfileRecord before = r;
    EXPECT_EQ(ChooseDpiSwitch(r, Mode::A, 1, static_cast<DpiSwitchKind>(4)),
              ChoiceResult::Unchanged);
    EXPECT_EQ(r, before);
}

// Each dialog: its OK stores rows and type; its Cancel changes nothing.
struct DialogCase {
    const char* name;
    ChoiceResult (*ok)(ProfileRecord&, Mode, int);
    ChoiceResult (*cancel)(ProfileRecord&, Mode, int);
    uint8_t type;
    ButtonCode code;
};

// Each expected code is worked from its choice. Windows index 3 is 0x0194, low byte first; media
// index 3 is 0xCD; fire index 54 is code 0xF0 with speed 5; "Page Up" is 0x4B; "Left Ctrl" gives
// bit 0x01 and "C" 0x06. Macro 11 with repeat 3 gives byte 1 as 3 - 1 = 2 and byte 2 as 11 + 1 =
// 0x0C.
const DialogCase kDialogs[] = {
    {"windows",
     [](ProfileRecord& r, Mode m, int s) { return ChooseWindows(r, m, s, WindowsChoice{3}); },
     [](ProfileRecord& r, Mode m, int s) { return ChooseWindows(r, m, s, std::nullopt); },
     8,
     {0x03, 0x00, 0x94, 0x01}},
    {"media",
     [](ProfileRecord& r, Mode m, int s) { return ChooseMultimedia(r, m, s, MediaChoice{3}); },
     [](ProfileRecord& r, Mode m, int s) { return ChooseMultimedia(r, m, s, std::nullopt); },
     9,
     {0x03, 0x00, 0xCD, 0x00}},
    {"fire",
     [](ProfileRecord& r, Mode m, int s) {
         return ChooseFireKey(r, m, s, FireKeyChoice{54, 5, 0});
     },
     [](ProfileRecord& r, Mode m, int s) { return ChooseFireKey(r, m, s, std::nullopt); },
     10,
     {0x0A, 0xF0, 0x05, 0x00}},
    {"single",
     [](ProfileRecord& r, Mode m, int s) {
         return ChooseSingleKey(r, m, s, SingleKeyChoice{"Page Up"});
     },
     [](ProfileRecord& r, Mode m, int s) { return ChooseSingleKey(r, m, s, std::nullopt); },
     11,
     {0x00, 0x00, 0x4B, 0x00}},
    {"combo",
     [](ProfileRecord& r, Mode m, int s) {
         return ChooseComboKey(r, m, s, ComboKeyChoice{"Left Ctrl", "C", ""});
     },
     [](ProfileRecord& r, Mode m, int s) { return ChooseComboKey(r, m, s, std::nullopt); },
     12,
     {0x00, 0x01, 0x06, 0x00}},
    {"macro",
     [](ProfileRecord& r, Mode m, int s) {
         return ChooseMacroKey(r, m, s, MacroKeyChoice{11, 3});
     },
     [](ProfileRecord& r, Mode m, int s) { return ChooseMacroKey(r, m, s, std::nullopt); },
     13,
     {0x09, 0x02, 0x0C, 0x00}},
};

// Choosing on mode B slot 1 must leave every row of mode A slot 1 as the defaults set it.
TEST(DialogChoices, OkStoresRowsAndTypeInEditedMode) {
    for (const DialogCase& c : kDialogs) {
        ProfileRecord r = withDefaults();
        EXPECT_EQ(c.ok(r, Mode::B, 1), ChoiceResult::EditedMode) << c.name;
        EXPECT_EQ(r.functionType(Mode::B, 1), c.type) << c.name;
        EXPECT_EQ(BuildButtonFunctionCode(r, Mode::B, 1), c.code) << c.name;
        // Mode A keeps its Right Click and its rows.
        ProfileRecord expectedA = withDefaults();
        for (int row = 0; row < ProfileRecord::kRows; ++row) {
            EXPECT_EQ(r.button(Mode::A, static_cast<ButtonRow>(row), 1),
                      expectedA.button(Mode::A, static_cast<ButtonRow>(row), 1))
                << c.name << " row " << row;
        }
    }
}

// Cancel is tried on a slot holding Shift, so neither the edited mode nor the shared Shift may
// move.
TEST(DialogChoices, CancelChangesNothing) {
    for (const DialogCase& c : kDialogs) {
        ProfileRecord r = withDefaults();
        ASSERT_EQ(ChooseFunction(r, Mode::A, 2, kShift), ChoiceResult::BothModes);
        const ProfileRecord before = r;
        EXPECT_EQ(c.cancel(r, Mode::A, 2), ChoiceResult::Unchanged) << c.name;
        EXPECT_EQ(r, before) << c.name;
    }
}

// Over Shift the new type reaches both modes, and the call reports BothModes.
TEST(DialogChoices, OkOverShiftWritesTypeToBothModesAndRowsToEditedMode) {
    for (const DialogCase& c : kDialogs) {
        ProfileRecord r = withDefaults();
        ASSERT_EQ(ChooseFunction(r, Mode::B, 2, kShift), ChoiceResult::BothModes);
        EXPECT_EQ(c.ok(r, Mode::B, 2), ChoiceResult::BothModes) << c.name;
        EXPECT_EQ(r.functionType(Mode::A, 2), c.type) << c.name;
        EXPECT_EQ(r.functionType(Mode::B, 2), c.type) << c.name;
        EXPECT_EQ(BuildButtonFunctionCode(r, Mode::B, 2), c.code) << c.name;
    }
}

// The dialogs also store derived values. Fire index 39 stores code 0xE4 beside it, Windows index
// 10 stores 0x022A as 0x2A and 0x02, media index 6 stores 0xEA, and macro repeat 1 is stored as 0.
TEST(DialogChoices, StoredRowValues) {
    ProfileRecord r;
    ChooseFireKey(r, Mode::A, 0, FireKeyChoice{39, 200, 7});
    EXPECT_EQ(r.fireIndex(Mode::A, 0), 39);
    EXPECT_EQ(r.fireCode(Mode::A, 0), 0xE4);
    EXPECT_EQ(r.fireSpeed(Mode::A, 0), 200);
    EXPECT_EQ(r.fireTimes(Mode::A, 0), 7);

    ChooseWindows(r, Mode::A, 1, WindowsChoice{10});
    EXPECT_EQ(r.windowsIndex(Mode::A, 1), 10);
    EXPECT_EQ(r.windowsUsageLow(Mode::A, 1), 0x2A);
    EXPECT_EQ(r.windowsUsageHigh(Mode::A, 1), 0x02);

    ChooseMultimedia(r, Mode::A, 2, MediaChoice{6});
    EXPECT_EQ(r.mediaIndex(Mode::A, 2), 6);
    EXPECT_EQ(r.mediaUsage(Mode::A, 2), 0xEA);

    // The modifier takes ModifierBitFromName names and the keys take table names. So "Shift" as a
    // key is 0xE1, while the empty modifier and "Unknown" become 0.
    ChooseComboKey(r, Mode::A, 3, ComboKeyChoice{"", "Shift", "Unknown"});
    EXPECT_EQ(r.comboModifier(Mode::A, 3), 0);
    EXPECT_EQ(r.comboKey1(Mode::A, 3), 0xE1);
    EXPECT_EQ(r.comboKey2(Mode::A, 3), 0);

    ChooseMacroKey(r, Mode::A, 4, MacroKeyChoice{0, 1});
    EXPECT_EQ(r.macroNumber(Mode::A, 4), 0);
    EXPECT_EQ(r.macroRepeat(Mode::A, 4), 0);
}

// IsOnlyLeftClick counts Left Click, type 0, over all twelve slots of the given mode, slot 11
// included, and counts each mode on its own.
TEST(LeftClickGuard, OnlyTheLastLeftClickIsGuarded) {
    ProfileRecord r = withDefaults();  // slot 0 is the only Left Click
    // Both modes are all Left Click at zero, so clear slots 9-11 first.
    for (Mode m : {Mode::A, Mode::B})
        for (int s = 9; s < 12; ++s) r.setFunctionType(m, s, 15);
    EXPECT_TRUE(IsOnlyLeftClick(r, Mode::A, 0));
    EXPECT_FALSE(IsOnlyLeftClick(r, Mode::A, 1));
    r.setFunctionType(Mode::A, 1, 0);
    EXPECT_FALSE(IsOnlyLeftClick(r, Mode::A, 0));
    EXPECT_TRUE(IsOnlyLeftClick(r, Mode::B, 0));
    // A Left Click on slot 11, never shown, still counts.
    r.setFunctionType(Mode::B, 11, 0);
    EXPECT_FALSE(IsOnlyLeftClick(r, Mode::B, 0));
}

// Every byte starts as 0xC0 so that any write outside the default slots would show. The same
// expected changes are applied to the copy, which must then equal the record byte for byte. Slot 6
// also gets DPI kind 3 in each mode.
TEST(DefaultAssignments, SetsSlotsZeroToEightOfBothModesOnly) {
    ProfileRecord r;
    for (size_t i = 0; i < ProfileRecord::kSize; ++i) r.data()[i] = static_cast<uint8_t>(0xC0);
    ProfileRecord before = r;
    SetDefaultAssignments(r);
    const uint8_t expected[9] = {0, 1, 2, 3, 4, 7, 6, 15, 15};
    for (Mode m : {Mode::A, Mode::B}) {
        for (int s = 0; s < 9; ++s) {
            EXPECT_EQ(r.functionType(m, s), expected[s]);
            before.setFunctionType(m, s, expected[s]);
        }
        EXPECT_EQ(r.dpiSwitchKind(m, 6), 3);
        before.setDpiSwitchKind(m, 6, 3);
    }
    // Nothing else moved: slots 9-11, other rows, DPI kinds of other slots, the rest.
    EXPECT_EQ(r, before);
}

}  // namespace
}  // namespace rx
