// The rules every front end checks a change against, one table per rule.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "profile/factory_profile.h"
#include "profile/validators.h"

namespace rx {
namespace {

// Function-type values used in the slot edits below.
constexpr uint8_t kLeft = 0, kRight = 1, kShift = 14, kOff = 15;

// The factory record with edits on top.
ProfileRecord factoryWith(const std::function<void(ProfileRecord&)>& edit) {
    ProfileRecord r = factoryProfileRecord();
    edit(r);
    return r;
}

// Builds a QString from raw UTF-16 units. This lets the cases express lone surrogates and control
// characters that a literal could not carry.
QString units(std::initializer_list<char16_t> codes) {
    QString s;
    for (char16_t c : codes) s += QChar(c);
    return s;
}

// In both modes slots 7 to 11 are off and slot 0 is the sole left click, so no mode lacks one.
TEST(Validators, TheFactoryProfileLeavesButtonOneTheOnlyLeftClick) {
    const ProfileRecord r = factoryProfileRecord();
    for (Mode m : {Mode::A, Mode::B}) {
        for (int s = 7; s < ProfileRecord::kSlots; ++s) EXPECT_EQ(r.functionType(m, s), kOff) << s;
        EXPECT_TRUE(IsOnlyLeftClick(r, m, 0));
    }
    EXPECT_EQ(ModeWithoutLeftClick(r), std::nullopt);
}

// IsOnlyLeftClick holds only when the slot is a left click and no other of the mode's twelve slots
// is, hidden slots included. ModeWithoutLeftClick names the first mode, A before B, that has no
// left click in any slot.
TEST(Validators, LeftClickGuardCoversAllTwelveSlots) {
    struct Case {
        const char* what;
        std::function<void(ProfileRecord&)> edit;
        bool onlyA0;  // IsOnlyLeftClick(Mode A, slot 0)
        bool onlyB0;
        std::optional<Mode> without;
    };
    const Case cases[] = {
        {"factory", [](ProfileRecord&) {}, true, true, std::nullopt},
        {"a second left click on a hidden slot",
         [](ProfileRecord& r) { r.setFunctionType(Mode::A, 11, kLeft); }, false, true,
         std::nullopt},
        {"a second left click on button 2 of B",
         [](ProfileRecord& r) { r.setFunctionType(Mode::B, 1, kLeft); }, true, false, std::nullopt},
        {"button 1 of A something else, slot 9 the left click",
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::A, 0, kRight);
             r.setFunctionType(Mode::A, 9, kLeft);
         },
         false, true, std::nullopt},
        {"no left click in B", [](ProfileRecord& r) { r.setFunctionType(Mode::B, 0, kRight); },
         true, false, Mode::B},
        {"none in either: A is named first",
         [](ProfileRecord& r) {
             r.setFunctionType(Mode::A, 0, kOff);
             r.setFunctionType(Mode::B, 0, kOff);
         },
         false, false, Mode::A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProfileRecord r = factoryWith(c.edit);
        EXPECT_EQ(IsOnlyLeftClick(r, Mode::A, 0), c.onlyA0);
        EXPECT_EQ(IsOnlyLeftClick(r, Mode::B, 0), c.onlyB0);
        // Slot 1 of mode A is never a left click in these cases, so this must always be false.
        EXPECT_FALSE(IsOnlyLeftClick(r, Mode::A, 1)) << "a slot that is no left click";
        EXPECT_EQ(ModeWithoutLeftClick(r), c.without);
    }
}

// LeftClickLost(before, after) names a mode that had a left click before the change and has none
// after, with A checked first.
TEST(Validators, LeftClickLostNamesTheModeThatHadOne) {
    const ProfileRecord factory = factoryProfileRecord();
    // Shift on button 1 in both modes: both lose theirs, A is named.
    const ProfileRecord shifted = factoryWith([](ProfileRecord& r) {
        r.setFunctionType(Mode::A, 0, kShift);
        r.setFunctionType(Mode::B, 0, kShift);
    });
    EXPECT_EQ(LeftClickLost(factory, shifted), Mode::A);
    // Mode A keeps a left click on slot 1, so only B loses its left click.
    const ProfileRecord onlyB = factoryWith([](ProfileRecord& r) {
        r.setFunctionType(Mode::A, 1, kLeft);
        r.setFunctionType(Mode::A, 0, kShift);
        r.setFunctionType(Mode::B, 0, kShift);
    });
    EXPECT_EQ(LeftClickLost(factory, onlyB), Mode::B);
    EXPECT_EQ(LeftClickLost(factory, factory), std::nullopt);
    // A mode without one before has nothing to lose.
    EXPECT_EQ(LeftClickLost(shifted, shifted), std::nullopt);
}

// Refused: C0 controls including tab and escape, DEL, C1 from 0x80 to 0x9F, and any surrogate not
// part of a high-then-low pair. A no-break space and a correctly ordered pair pass.
TEST(Validators, ControlCharactersAndLoneSurrogates) {
    const struct {
        QString text;
        bool refused;
    } cases[] = {
        {"", false},
        {"Macro 1", false},
        {QStringLiteral("跳跃 鍵"), false},
        {units({0x00A0}), false},          // no-break space: printable
        {units({0xD83D, 0xDE00}), false},  // a pair
        {units({0x0000}), true},           // C0
        {"a\tb", true},
        {"f\x1b"
         "c",
         true},
        {units({0x001F}), true},
        {units({0x007F}), true},  // DEL
        {units({0x0080}), true},  // C1
        {units({0x0085}), true},
        {units({0x009F}), true},
        {units({'a', 0xD800}), true},             // high at the end
        {units({0xD800, 'a'}), true},             // high without low
        {units({0xDC00, 'a'}), true},             // low first
        {units({0xDE00, 0xD83D}), true},          // a pair the wrong way round
        {units({0xD83D, 0xDE00, 0xDE00}), true},  // a pair and one more low
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasControlOrLoneSurrogate(c.text), c.refused) << c.text.toStdString();
}

// Blank covers empty and whitespace-only names. With twelve names already present the result is
// TooMany, and that is checked before the duplicate test, so "m1" gives TooMany, not Exists. Blank
// still wins over TooMany. Duplicates are found case-insensitively, including non-ASCII letters.
// Brackets, a leading semicolon and a leading blank make a name NotStorable.
TEST(Validators, MacroNames) {
    const QStringList two = {"Jump", QStringLiteral("Ärger")};
    QStringList twelve;
    for (int i = 1; i <= 12; ++i) twelve << QStringLiteral("M%1").arg(i);
    // Thirty-one units is the longest accepted name, and one more gives TooLong.
    const QString name31(31, u'x');
    using P = MacroNameProblem;
    const struct {
        QString name;
        QStringList existing;
        P problem;
    } cases[] = {
        {"Fire", two, P::None},
        {name31, two, P::None},
        {units({0xD83D, 0xDE00}), two, P::None},
        {"Fire", {}, P::None},
        {"", two, P::Blank},
        {"   ", two, P::Blank},
        {"\t", two, P::Blank},
        {name31 + "y", two, P::TooLong},
        {"f\x1b"
         "c",
         two, P::NotStorable},
        {units({'a', 0x0085}), two, P::NotStorable},
        {units({'a', 0xD800}), two, P::NotStorable},
        {"a\nb", two, P::NotStorable},
        {"[x]", two, P::NotStorable},
        {";x", two, P::NotStorable},
        {" x", two, P::NotStorable},
        {"JUMP", two, P::Exists},
        {QStringLiteral("ärger"), two, P::Exists},
        {"Thirteen", twelve, P::TooMany},
        {"m1", twelve, P::TooMany},  // room is looked at first, as New does
        {"", twelve, P::Blank},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(CheckNewMacroName(c.name, c.existing), c.problem);
        // CheckMacroNameForm sees only the name, so the problems that depend on the existing list
        // map to None.
        const P form = c.problem == P::Exists || c.problem == P::TooMany ? P::None : c.problem;
        EXPECT_EQ(CheckMacroNameForm(c.name), form);
    }
    // The key is case-folded, so names differing only in case collide.
    EXPECT_EQ(MacroNameKey("Jump"), MacroNameKey("jUMP"));
    EXPECT_NE(MacroNameKey("Jump"), MacroNameKey("Jumps"));
}

// ParseMacroLine accepts loose input: any case, tabs or single blanks, "ms" attached to the
// number, and leading zeros. It writes the entry in fixed form, which is the key name, three
// blanks and Dn or Up, or "N ms". Delays run from 0 to 25599. For UnknownKey the entry receives
// the key name that was not found.
TEST(Validators, MacroFileLines) {
    using P = MacroEntryProblem;
    const struct {
        QString line;
        P problem;
        QString entry;  // the entry, or the unknown key's name
    } cases[] = {
        {"A   Dn", P::None, "A   Dn"},
        {"a dn", P::None, "A   Dn"},
        {"L-BUTTON\tup", P::None, "L-Button   Up"},
        {"num 1 DN", P::None, "Num 1   Dn"},
        {"up up", P::None, "Up   Up"},
        {"50ms", P::None, "50 ms"},
        {"0 ms", P::None, "0 ms"},
        {"10000 MS", P::None, "10000 ms"},
        {"25599 ms", P::None, "25599 ms"},
        {"00050 ms", P::None, "50 ms"},
        {"Foo Up", P::UnknownKey, "Foo"},
        {"Left Ctrl Dn", P::UnknownKey, "Left Ctrl"},
        {"25600 ms", P::DelayOutOfRange, ""},
        {"999999999999 ms", P::DelayOutOfRange, ""},
        {"-5 ms", P::NotAnEntry, ""},
        {"rm -rf /", P::NotAnEntry, ""},
        {"A Sideways", P::NotAnEntry, ""},
        {"Dn", P::NotAnEntry, ""},
        {"5.5 ms", P::NotAnEntry, ""},
        {"", P::NotAnEntry, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QString entry;
        EXPECT_EQ(ParseMacroLine(c.line, entry), c.problem);
        // The entry is checked only where the case names one.
        if (!c.entry.isEmpty()) {
            EXPECT_EQ(entry, c.entry);
        }
    }
}

// CheckMacroEntry accepts only the exact fixed form. Any other readable form gives NotAsWritten
// and puts the fixed form in expected, while every other outcome leaves expected empty. A trailing
// blank makes the line NotAnEntry, not NotAsWritten.
TEST(Validators, EntriesAsTheEventListWritesThem) {
    using P = MacroEntryProblem;
    const struct {
        QString entry;
        P problem;
        QString expected;
    } cases[] = {
        {"A   Dn", P::None, ""},
        {"M-Button   Up", P::None, ""},
        {"Num 1   Dn", P::None, ""},
        {"0 ms", P::None, ""},
        {"25599 ms", P::None, ""},
        {"a   Dn", P::NotAsWritten, "A   Dn"},
        {"A Dn", P::NotAsWritten, "A   Dn"},
        {"A   Dn ", P::NotAnEntry, ""},
        {"50ms", P::NotAsWritten, "50 ms"},
        {"050 ms", P::NotAsWritten, "50 ms"},
        {"Hyper   Dn", P::UnknownKey, ""},
        {"F13   Dn", P::UnknownKey, ""},
        {"30000 ms", P::DelayOutOfRange, ""},
        {"-5 ms", P::NotAnEntry, ""},
        {"", P::NotAnEntry, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        QString expected;
        EXPECT_EQ(CheckMacroEntry(c.entry, &expected), c.problem);
        EXPECT_EQ(expected, c.expected);
    }
}

// Each key event costs two bytes. A delay costs two more bytes only when it follows an event and
// exceeds 1270 ms, and delays alone cost nothing. A slot holds 126 bytes, which is 63 events, so
// 62 events plus one event plus 1280 ms comes to 124 + 2 + 2 = 128 and does not fit.
TEST(Validators, EventBytesAndTheSlot) {
    auto events = [](int n, const QStringList& tail = {}) {
        QStringList list;
        // Alternates Dn and Up so the list reads as presses and releases.
        for (int i = 0; i < n; ++i) list << (i % 2 ? "A   Up" : "A   Dn");
        return list + tail;
    };
    const struct {
        const char* what;
        QStringList entries;
        size_t bytes;
    } cases[] = {
        {"none", {}, 0},
        {"delays only", {"50 ms", "60 ms"}, 0},
        {"one event", {"A   Dn"}, 2},
        {"1270 ms is short", {"A   Dn", "1270 ms"}, 2},
        {"1271 ms is long", {"A   Dn", "1271 ms"}, 4},
        {"an event after an event has no delay", {"A   Dn", "B   Dn", "5000 ms"}, 6},
        {"a full slot", events(63), 126},
        {"one event too many", events(64), 128},
        {"a long delay makes it too many", events(62, {"A   Dn", "1280 ms"}), 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MacroEventBytes(c.entries), c.bytes);
        EXPECT_EQ(MacroEventsFit(c.entries), c.bytes <= 126);
    }
}

TEST(Validators, LoopCountsAndMacroBindings) {
    const struct {
        const char* word;
        std::optional<uint16_t> count;
    } words[] = {
        {"1", 1}, {"65535", 65535}, {"007", 7}, {"0", std::nullopt}, {"65536", {}}, {"999999", {}},
        {"", {}}, {"x", {}},        {"+5", {}}, {"-1", {}},          {" 5", {}},    {"5 ", {}},
    };
    // Only plain digits are accepted, leading zeros allowed, for a value from 1 to 65535. Zero,
    // signs, blanks and overflow give no value.
    for (const auto& w : words) EXPECT_EQ(ParseLoopCount(w.word), w.count) << w.word;
    EXPECT_TRUE(IsLoopCount(1));
    EXPECT_TRUE(IsLoopCount(65535));
    EXPECT_FALSE(IsLoopCount(0));
    EXPECT_FALSE(IsLoopCount(65536));

    using P = MacroBindingProblem;
    // The index runs from 0 to 11 and the repeat value from 0 to 2. The index must also be below
    // the number of macros, so index 3 with three macros gives NoSuchMacro.
    const struct {
        int index, repeat, macros;
        P problem;
    } bindings[] = {
        {0, 0, 1, P::None},
        {11, 2, 13, P::None},
        {2, 1, 3, P::None},
        {3, 0, 3, P::NoSuchMacro},
        {0, 0, 0, P::NoSuchMacro},
        {12, 0, 20, P::IndexOutOfRange},
        {-1, 0, 3, P::IndexOutOfRange},
        {0, 3, 3, P::RepeatOutOfRange},
        {0, -1, 3, P::RepeatOutOfRange},
    };
    for (const auto& b : bindings)
        EXPECT_EQ(CheckMacroBinding(b.index, b.repeat, b.macros), b.problem)
            << b.index << " " << b.repeat << " " << b.macros;
}

// A caption may be empty or up to 1023 units long. Unlike macro names, captions may hold blanks,
// '=' and ';'. Line breaks, tabs, C1 controls and lone surrogates are refused.
TEST(Validators, Captions) {
    using P = CaptionProblem;
    const struct {
        QString caption;
        P problem;
    } cases[] = {
        {"", P::None},
        {"Macro Key-Jump", P::None},
        {" B = 1; x ", P::None},
        {QString(1023, u'x'), P::None},
        {QString(1024, u'x'), P::TooLong},
        {"two\nlines", P::NotStorable},
        {"tab\there", P::NotStorable},
        {units({'a', 0x0085}), P::NotStorable},
        {units({'a', 0xDC00}), P::NotStorable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckCaption(c.caption), c.problem) << c.caption.left(20).toStdString();
}

}  // namespace
}  // namespace rx
