/*
 * Checks that the captions derived from a profile record are the same as what the key settings
 * page stores for each pick, in all three languages. The SlotSetup factories write one function
 * into one mode and slot. recordWith puts Key Off everywhere else, so a caption read from the
 * wrong place shows up as "Key Off". Page replays the page's Choose* calls together with the
 * caption each popup builds, and everyPick lists every pick spread over seven buttons and both
 * modes. The tests compare derivedCaptions and otherLanguageCaptions against Page's stored
 * captions, and also cover fallbacks, "(none)", stale saved captions and the factory profile.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "profile/button_captions.h"
#include "profile/factory_profile.h"
#include "profile/function_list.h"
#include "profile/key_codes.h"

namespace rx {
namespace {

// The order is English, Simplified, Traditional. The text[3] columns follow it, and the
// OtherLanguageCaptions test indexes its pages by size_t(o.language), so that test relies on these
// three enum values being 0, 1 and 2 in this order.
constexpr Language kLanguages[] = {Language::English, Language::SimplifiedChinese,
                                   Language::TraditionalChinese};

// The expected Chinese texts are UTF-8 literals, so they go through fromUtf8 before they are
// compared with a QString.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Gives a short label for trace and failure messages; any language other than the first two prints
// "CHT".
const char* languageName(Language l) {
    return l == Language::English ? "EN" : l == Language::SimplifiedChinese ? "CHS" : "CHT";
}

// Stands for a caption nothing was derived for.
ButtonCaptions filled(const QString& text) {
    // Both modes get the same text, so any slot the derivation leaves alone still shows it; the
    // tests pass the result as the fallback argument of derivedCaptions.
    ButtonCaptions c;
    c.modeA.fill(text);
    c.modeB.fill(text);
    return c;
}

using SlotSetup = std::function<void(ProfileRecord&, Mode, int)>;

// Each factory returns a setup that sets the function type and then the one sub-field its caption
// is built from. type() sets only the type, for entries with no sub-choice and for out-of-range
// types.
SlotSetup type(uint8_t t) {
    return [t](ProfileRecord& r, Mode m, int s) { r.setFunctionType(m, s, t); };
}
SlotSetup dpi(uint8_t kind) {
    return [kind](ProfileRecord& r, Mode m, int s) {
        r.setFunctionType(m, s, uint8_t(FunctionType::DpiSwitch));
        r.setDpiSwitchKind(m, s, kind);
    };
}
SlotSetup windows(uint8_t index) {
    return [index](ProfileRecord& r, Mode m, int s) {
        r.setFunctionType(m, s, uint8_t(FunctionType::Windows));
        r.setWindowsIndex(m, s, index);
    };
}
SlotSetup media(uint8_t index) {
    return [index](ProfileRecord& r, Mode m, int s) {
        r.setFunctionType(m, s, uint8_t(FunctionType::Multimedia));
        r.setMediaIndex(m, s, index);
    };
}
SlotSetup fire(uint8_t index) {
    return [index](ProfileRecord& r, Mode m, int s) {
        r.setFunctionType(m, s, uint8_t(FunctionType::FireKey));
        r.setFireIndex(m, s, index);
    };
}
SlotSetup single(uint8_t usage) {
    return [usage](ProfileRecord& r, Mode m, int s) {
        r.setFunctionType(m, s, uint8_t(FunctionType::SingleKey));
        r.setSingleKeyUsage(m, s, usage);
    };
}
// Captures by value the modifier and both key usages. As the "second key only" and "nothing" cases
// show, a zero key is left out of the caption, and an all-zero combo reads "(none)".
SlotSetup combo(uint8_t modifier, uint8_t key1, uint8_t key2) {
    return [=](ProfileRecord& r, Mode m, int s) {
        r.setFunctionType(m, s, uint8_t(FunctionType::ComboKey));
        r.setComboModifier(m, s, modifier);
        r.setComboKey1(m, s, key1);
        r.setComboKey2(m, s, key2);
    };
}
SlotSetup macro(uint8_t index) {
    return [index](ProfileRecord& r, Mode m, int s) {
        r.setFunctionType(m, s, uint8_t(FunctionType::MacroKey));
        r.setMacroNumber(m, s, index);
    };
}

// Index 1 names "Jump", so macro(1) reads "Macro Key-Jump", while macro(2) has no name and must
// fall back.
const QStringList kMacros = {"Run", "Jump"};

// The slot is set in one mode over a record whose other mode holds Key Off there, so a caption
// read from the wrong mode or slot shows.
ProfileRecord recordWith(const SlotSetup& setup, Mode mode, int slot) {
    ProfileRecord r;
    // Clears both modes to Key Off before the setup runs, so the slot it writes is the only one
    // that differs from its neighbours and from the other mode.
    for (Mode m : {Mode::A, Mode::B})
        for (int s = 0; s < ProfileRecord::kSlots; ++s)
            r.setFunctionType(m, s, uint8_t(FunctionType::KeyOff));
    setup(r, mode, slot);
    return r;
}

TEST(DerivedCaptions, EveryKindOfFunctionInEveryLanguage) {
    struct Case {
        const char* what;
        SlotSetup setup;
        // The columns follow the order of kLanguages and are indexed with the same l.
        const char* text[3];  // English, Simplified, Traditional
    };
    const Case cases[] = {
        {"left click", type(0), {"Left Click", "左键", "左鍵"}},
        {"backward", type(4), {"Backward", "后退方向键", "後退方向鍵"}},
        {"triple-click", type(5), {"Triple-click", "三连发", "三連發"}},
        {"rgb", type(7), {"RGB On/Off", "RGB打开/关闭", "RGB打開/關閉"}},
        {"shift", type(14), {"Shift", "Shift", "Shift"}},
        {"key off", type(15), {"Key Off", "按键关闭", "按鍵關閉"}},
        {"dpi +", dpi(1), {"DPI +", "DPI +", "DPI +"}},
        {"dpi -", dpi(2), {"DPI -", "DPI -", "DPI -"}},
        {"dpi loop", dpi(3), {"DPI Loop", "DPI Loop", "DPI Loop"}},
        {"windows first",
         windows(0),
         {"Multimedia Player", "打开多媒体播放器", "打開多媒體播放器"}},
        {"windows last", windows(10), {"Browser-My Favorites", "浏览器-收藏夹", "瀏覽器-我的最愛"}},
        {"multimedia", media(3), {"Multimedia-Play/Pause", "多媒体-播放/暂停", "多媒體-播放/暫停"}},
        {"multimedia last", media(6), {"Multimedia-Vol-", "多媒体-音量-", "多媒體-音量-"}},
        {"fire key", fire(39), {"Fire Key-R-CTRL", "火力键-R-CTRL", "火力鍵-R-CTRL"}},
        {"fire key mouse",
         fire(60),
         {"Fire Key-R-Tilt Wheel", "火力键-R-Tilt Wheel", "火力鍵-R-Tilt Wheel"}},
        {"single key",
         single(0xE4),
         {"Single Key-Right Ctrl", "单键-Right Ctrl", "單鍵-Right Ctrl"}},
        {"combo full",
         combo(0x01, 0x04, 0x05),
         {"Combo Key-Left Ctrl+A+B", "组合键-Left Ctrl+A+B", "複合鍵-Left Ctrl+A+B"}},
        {"combo right win",
         combo(0x80, 0x3A, 0),
         {"Combo Key-Right Win+F1", "组合键-Right Win+F1", "複合鍵-Right Win+F1"}},
        {"combo second key only", combo(0, 0, 0x05), {"Combo Key-B", "组合键-B", "複合鍵-B"}},
        {"combo nothing", combo(0, 0, 0), {"Combo Key-(none)", "组合键-（无）", "複合鍵-（無）"}},
        {"macro", macro(1), {"Macro Key-Jump", "宏-Jump", "巨集-Jump"}},
    };
    // The expected caption of every slot recordWith left at Key Off, one per language.
    const QString other[] = {u("Key Off"), u("按键关闭"), u("按鍵關閉")};
    for (const Case& c : cases) {
        for (Mode mode : {Mode::A, Mode::B}) {
            // Covers the first, a middle and the last of the twelve slots; slot 11 also makes
            // (slot + 1) % 12 wrap to 0, so the neighbour check looks at slot 0.
            for (int slot : {0, 6, 11}) {
                const ProfileRecord r = recordWith(c.setup, mode, slot);
                const Mode otherMode = mode == Mode::A ? Mode::B : Mode::A;
                for (size_t l = 0; l < 3; ++l) {
                    SCOPED_TRACE(testing::Message() << c.what << ", mode " << int(mode) << ", slot "
                                                    << slot << ", " << languageName(kLanguages[l]));
                    const UiTexts texts(kLanguages[l]);
                    // "?" is the fallback, so a "?" in any checked slot means nothing was derived
                    // there.
                    ButtonCaptions got = derivedCaptions(r, texts, kMacros, filled("?"));
                    // Three checks: the slot that was set, the same slot in the other mode, and
                    // the next slot in the same mode; the last two must still read Key Off.
                    EXPECT_EQ(captionsOf(got, mode)[size_t(slot)], u(c.text[l]));
                    EXPECT_EQ(captionsOf(got, otherMode)[size_t(slot)], other[l]);
                    EXPECT_EQ(captionsOf(got, mode)[size_t((slot + 1) % 12)], other[l]);
                }
            }
        }
    }
}

// OK in a popup with nothing picked (no macro in the list, no key captured): the caption says
// that nothing is chosen rather than ending in a bare dash.
TEST(PickedCaptions, NothingPickedSaysSo) {
    struct Case {
        Language language;
        FunctionType type;
        const char* expected;
    };
    const Case cases[] = {
        {Language::English, FunctionType::MacroKey, "Macro Key-(none)"},
        {Language::English, FunctionType::SingleKey, "Single Key-(none)"},
        {Language::SimplifiedChinese, FunctionType::SingleKey, nullptr},
        {Language::TraditionalChinese, FunctionType::MacroKey, nullptr},
    };
    for (const Case& c : cases) {
        const UiTexts texts(c.language);
        // An empty picked name stands for an OK with nothing chosen in the popup.
        const QString caption = pickedCaption(texts, c.type, {});
        const QString name = functionEntryText(texts, static_cast<int>(c.type));
        // The caption must start with the entry name and a dash and carry something after the
        // dash. The Chinese cases have no exact text and rest on these two checks alone.
        EXPECT_TRUE(caption.startsWith(name + "-")) << caption.toStdString();
        EXPECT_GT(caption.size(), name.size() + 1) << caption.toStdString();
        if (c.expected) {
            EXPECT_EQ(caption, QString::fromUtf8(c.expected));
        }
        // A picked name still follows the dash as before.
        EXPECT_EQ(pickedCaption(texts, c.type, "Run"), name + "-Run");
    }
    const UiTexts english(Language::English);
    // A default ComboKeyChoice has no modifier and no keys, and its caption also says "(none)"
    // instead of ending at the dash.
    EXPECT_EQ(comboCaption(english, ComboKeyChoice{}), "Combo Key-(none)");

    // Saved in one language, the other languages say it in theirs.
    ProfileRecord r;
    SetDefaultAssignments(r);
    // Macro 9 is past the two names in kMacros, so the saved English "(none)" caption is what the
    // other languages must restate.
    ChooseMacroKey(r, Mode::B, 5, MacroKeyChoice{9, 1});  // a macro record.ini does not have
    ButtonCaptions saved;
    saved.modeB[5] = "Macro Key-(none)";
    // English is the saving language, so others[0] is Simplified and others[1] is Traditional.
    const auto others = otherLanguageCaptions(r, saved, Language::English, kMacros);
    EXPECT_EQ(others[0].captions.modeB[5], u("宏-（无）"));
    EXPECT_EQ(others[1].captions.modeB[5], u("巨集-（無）"));
}

TEST(DerivedCaptions, WhatNoTableNamesKeepsTheFallback) {
    // Thirteen names: the thirteenth is there, but the mouse has no thirteenth macro.
    QStringList thirteen = kMacros;
    while (thirteen.size() < 13) thirteen << QStringLiteral("M%1").arg(thirteen.size());
    struct Case {
        const char* what;
        SlotSetup setup;
        // A reference member with a default: cases that give no list bind to kMacros.
        const QStringList& macros = kMacros;
    };
    // Each case sets slot 4 of mode B to something no table names.
    const Case cases[] = {
        {"macro index without a macro", macro(2)},
        {"macro index beyond the twelve slots", macro(12), thirteen},
        {"windows index beyond the list", windows(11)},
        {"multimedia index beyond the list", media(7)},
        {"fire key index beyond the list", fire(61)},
        {"single key of a name the table lacks", single(0)},
        {"single key usage without a row", single(0x31)},
        {"combo key usage without a row", combo(0x01, 0x04, 0x64)},
        {"combo of two modifiers", combo(0x03, 0x04, 0)},
        {"dpi kind 0", dpi(0)},
        {"dpi kind 4", dpi(4)},
        {"function type beyond the list", type(16)},
        {"function type 255", type(255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same mode B, slot 4 every time, so the Key Off checks below can name fixed
        // neighbours.
        const ProfileRecord r = recordWith(c.setup, Mode::B, 4);
        for (Language l : kLanguages) {
            const UiTexts texts(l);
            // derivedCaption returns nullopt for such a slot, and derivedCaptions must then keep
            // the fallback text there.
            EXPECT_EQ(derivedCaption(r, texts, c.macros, Mode::B, 4), std::nullopt);
            const ButtonCaptions got = derivedCaptions(r, texts, c.macros, filled("kept"));
            EXPECT_EQ(got.modeB[4], "kept");
            // Only that slot: the others are named.
            EXPECT_EQ(got.modeA[4], functionEntryText(texts, 15));
            EXPECT_EQ(got.modeB[3], functionEntryText(texts, 15));
        }
    }
}

// The key settings page's way of storing a pick: the choice code path and caption builder of
// each entry, with the texts its popups show.
struct Page {
    // Starts as the page does before any pick: default assignments in the record and default
    // captions for the first kDefaultSlots slots of both modes.
    explicit Page(Language language) : texts(language) {
        SetDefaultAssignments(record);
        for (int s = 0; s < kDefaultSlots; ++s) {
            captions.modeA[size_t(s)] = defaultCaption(texts, s);
            captions.modeB[size_t(s)] = defaultCaption(texts, s);
        }
    }
    // Each method pairs a Choose* call that changes the record with the caption text that pick's
    // popup would show, and hands both to storeCaption as the page does.
    void direct(Mode m, int s, uint8_t t) {
        storeCaption(captions, m, s, ChooseFunction(record, m, s, t), functionEntryText(texts, t));
    }
    void dpi(Mode m, int s, int kind) {
        storeCaption(captions, m, s, ChooseDpiSwitch(record, m, s, DpiSwitchKind(kind)),
                     dpiSwitchCaption(kind));
    }
    void windows(Mode m, int s, int i) {
        // The Windows and Multimedia popups show the list entry in the page's language, looked up
        // by the same index that goes into the choice.
        storeCaption(captions, m, s, ChooseWindows(record, m, s, WindowsChoice{i}),
                     pickedCaption(texts, FunctionType::Windows,
                                   languageText(texts.language(), WindowsEntryTexts()[size_t(i)])));
    }
    void media(Mode m, int s, int i) {
        storeCaption(captions, m, s, ChooseMultimedia(record, m, s, MediaChoice{i}),
                     pickedCaption(texts, FunctionType::Multimedia,
                                   languageText(texts.language(), MediaEntryTexts()[size_t(i)])));
    }
    void fire(Mode m, int s, int i) {
        storeCaption(captions, m, s, ChooseFireKey(record, m, s, FireKeyChoice{i, 40, 2}),
                     pickedCaption(texts, FunctionType::FireKey, u(FireKeyName(i).data())));
    }
    void single(Mode m, int s, const QString& name) {
        storeCaption(captions, m, s, ChooseSingleKey(record, m, s, SingleKeyChoice{name}),
                     pickedCaption(texts, FunctionType::SingleKey, name));
    }
    void combo(Mode m, int s, const ComboKeyChoice& c) {
        storeCaption(captions, m, s, ChooseComboKey(record, m, s, c), comboCaption(texts, c));
    }
    void macro(Mode m, int s, const QStringList& names, int i) {
        storeCaption(captions, m, s, ChooseMacroKey(record, m, s, MacroKeyChoice{uint8_t(i), 2}),
                     pickedCaption(texts, FunctionType::MacroKey, names[i]));
    }

    // The language whose entry texts and popup texts every caption of this page uses.
    UiTexts texts;
    // The record every Choose* call of this page writes to; the tests derive captions from it.
    ProfileRecord record;
    // The captions the page stored, which the tests compare with the derived ones.
    ButtonCaptions captions;
};

QStringList twelveMacros() {
    // Twelve numbered names plus a thirteenth, so the list is longer than the macro slots the
    // picks use.
    QStringList names;
    for (int i = 0; i < 12; ++i) names << QStringLiteral("Macro %1").arg(i + 1);
    names << "Beyond the twelve";
    return names;
}

struct Pick {
    // Carries the pick's label and slot so a failed ASSERT names the pick that broke it.
    std::string what;
    std::function<void(Page&)> run;
};

// Every pick the page offers, in turn on its seven buttons and in both modes, with "Shift"
// taken, refused and replaced on the way.
std::vector<Pick> everyPick(const QStringList& macros) {
    std::vector<Pick> picks;
    // The nth entry of picks goes to slot n % 7, in mode A when n / 7 is even and in mode B when
    // it is odd; for example n = 9 gives slot 2 in mode B. Entries pushed directly also raise
    // picks.size(), so they shift where later adds land.
    auto add = [&picks](std::string what, std::function<void(Page&, Mode, int)> pick) {
        const int n = int(picks.size());
        const Mode m = (n / 7) % 2 ? Mode::B : Mode::A;
        const int s = n % 7;
        picks.push_back({what + ", mode " + std::to_string(int(m)) + ", slot " + std::to_string(s),
                         [=](Page& p) { pick(p, m, s); }});
    };
    // Shift goes to button 1 in both modes, a second Shift is refused, and an entry chosen in
    // the other mode replaces it in both. (A popup's pick over Shift is a case of its own.)
    for (uint8_t t : {0, 1, 2, 3, 4, 5, 7, 14, 15, 14})
        add("entry " + std::to_string(t), [t](Page& p, Mode m, int s) { p.direct(m, s, t); });
    picks.push_back({"entry over shift", [](Page& p) {
                         p.direct(Mode::A, 0, 2);
                         EXPECT_EQ(p.record.functionType(Mode::B, 0), 2);
                     }});
    for (int kind = 1; kind <= 3; ++kind)
        add("dpi " + std::to_string(kind), [kind](Page& p, Mode m, int s) { p.dpi(m, s, kind); });
    for (int i = 0; i < kWindowsListSize; ++i)
        add("windows " + std::to_string(i), [i](Page& p, Mode m, int s) { p.windows(m, s, i); });
    for (int i = 0; i < kMediaListSize; ++i)
        add("multimedia " + std::to_string(i), [i](Page& p, Mode m, int s) { p.media(m, s, i); });
    for (int i = 0; i < kFireKeyListSize; ++i)
        add("fire key " + std::to_string(i), [i](Page& p, Mode m, int s) { p.fire(m, s, i); });
    // Adds one single-key pick for each name in KeyNameTable.
    for (const KeyNameUsage& k : KeyNameTable()) {
        const QString name = u(std::string(k.name).c_str());
        add("single key " + std::string(k.name),
            [name](Page& p, Mode m, int s) { p.single(m, s, name); });
    }
    // Nine modifiers, including none, times six keys gives 54 combo picks.
    const QStringList modifiers = {"",         "Left Ctrl",  "Left Shift",  "Left Alt",
                                   "Left Win", "Right Ctrl", "Right Shift", "Right Alt",
                                   "Right Win"};
    const QStringList keys = {"A", "Num Enter", "F12", "", "Right Windows", "M-Button"};
    for (const QString& mod : modifiers) {
        for (qsizetype k = 0; k < keys.size(); ++k) {
            // The second key is two places on and wraps around: for k = 4 it is "A", and for k = 1
            // it is the empty name.
            const ComboKeyChoice c{mod, keys[k], keys[(k + 2) % keys.size()]};
            add("combo key " + (QStringList{c.modifierName, c.firstKeyName, c.secondKeyName})
                                   .join('|')
                                   .toStdString(),
                [c](Page& p, Mode m, int s) { p.combo(m, s, c); });
        }
    }
    // Adds one pick for each macro slot, each using its own index into the given name list.
    for (int i = 0; i < ProfileRecord::kMacroSlots; ++i)
        add("macro " + std::to_string(i),
            [i, macros](Page& p, Mode m, int s) { p.macro(m, s, macros, i); });
    // Sets Shift on mode A slot 2; the next pick checks that an entry chosen in mode B replaces it
    // in mode A as well.
    picks.push_back({"shift to button 3", [](Page& p) { p.direct(Mode::A, 2, 14); }});
    picks.push_back({"triple-click over shift", [](Page& p) {
                         p.direct(Mode::B, 2, 5);
                         EXPECT_EQ(p.record.functionType(Mode::A, 2), 5);
                     }});
    return picks;
}

// Each language has one Page, and all picks are applied to it in order, so every comparison also
// sees the earlier picks still on the record.
TEST(DerivedCaptions, AreWhatThePageStoresForEachPick) {
    const QStringList macros = twelveMacros();
    for (Language l : kLanguages) {
        Page page(l);
        for (const Pick& pick : everyPick(macros)) {
            pick.run(page);
            const ButtonCaptions got =
                derivedCaptions(page.record, page.texts, macros, filled("?"));
            // Slots 0-8: the page's buttons and the two Default sets beyond them.
            for (size_t s = 0; s < kDefaultSlots; ++s) {
                ASSERT_EQ(got.modeA[s], page.captions.modeA[s])
                    << languageName(l) << ", " << pick.what << ": Mode A slot " << s;
                ASSERT_EQ(got.modeB[s], page.captions.modeB[s])
                    << languageName(l) << ", " << pick.what << ": Mode B slot " << s;
            }
        }
    }
}

TEST(OtherLanguageCaptions, AreWhatThePageWouldHaveStoredInThoseLanguages) {
    const QStringList macros = twelveMacros();
    std::vector<Pick> picks = everyPick(macros);
    // What the record cannot name: the popup's own text stays, under the entry's name.
    picks.push_back(
        {"single key outside the table", [](Page& p) { p.single(Mode::A, 0, u("Ä")); }});
    picks.push_back({"combo key outside the table", [](Page& p) {
                         p.combo(Mode::B, 1, ComboKeyChoice{"Left Alt", u("Ä"), "B"});
                     }});
    picks.push_back({"single key never pressed", [](Page& p) { p.single(Mode::B, 3, ""); }});
    // One page per language gets the same picks, so the three records stay equal and only the
    // captions differ.
    Page pages[] = {Page(Language::English), Page(Language::SimplifiedChinese),
                    Page(Language::TraditionalChinese)};
    for (const Pick& pick : picks) {
        for (Page& p : pages) pick.run(p);
        // Each language in turn acts as the saving one. Its captions must translate into exactly
        // what the other pages stored.
        for (size_t current = 0; current < 3; ++current) {
            // Checks that the pick changed all three records the same way, since otherwise the
            // caption comparison would mean nothing.
            ASSERT_EQ(pages[current].record, pages[0].record);
            const auto others = otherLanguageCaptions(
                pages[current].record, pages[current].captions, kLanguages[current], macros);
            size_t seen = 0;
            for (const LanguageCaptions& o : others) {
                const size_t l = size_t(o.language);
                for (size_t s = 0; s < kDefaultSlots; ++s) {
                    ASSERT_EQ(o.captions.modeA[s], pages[l].captions.modeA[s])
                        << pick.what << ": from " << languageName(kLanguages[current]) << " to "
                        << languageName(o.language) << ", Mode A slot " << s;
                    ASSERT_EQ(o.captions.modeB[s], pages[l].captions.modeB[s])
                        << pick.what << ": from " << languageName(kLanguages[current]) << " to "
                        << languageName(o.language) << ", Mode B slot " << s;
                }
                // One bit per language returned; a duplicate would leave a bit short of the
                // expected set.
                seen |= size_t(1) << l;
            }
            // The two others, each once.
            ASSERT_EQ(seen, 7u - (size_t(1) << current));
        }
    }
}

// A popup's pick over Shift: the function type goes to both modes, the popup's result only to
// the mode shown, and the page copies its caption to the other mode all the same. The derived
// caption of the other mode names what that mode's own rows send.
TEST(DerivedCaptions, APopupPickOverShiftIsNamedByEachModesOwnRows) {
    for (Language l : kLanguages) {
        SCOPED_TRACE(languageName(l));
        Page page(l);
        // Entry 14 is Shift. It is set on mode A slot 1, so it also lands on mode B slot 1.
        page.direct(Mode::A, 1, 14);
        page.media(Mode::B, 6, 4);  // the other mode's rows of slot 1 stay at index 0
        // The popup pick of index 5 over Shift: the type reaches both modes, the index only mode
        // A.
        page.media(Mode::A, 1, 5);
        ASSERT_EQ(page.record.functionType(Mode::B, 1), uint8_t(FunctionType::Multimedia));
        ASSERT_EQ(page.record.mediaIndex(Mode::B, 1), 0);
        // No macro picks were made here, so an empty macro list is enough.
        const ButtonCaptions got = derivedCaptions(page.record, page.texts, {}, filled("?"));
        EXPECT_EQ(got.modeA[1], page.captions.modeA[1]);
        EXPECT_EQ(page.captions.modeB[1], page.captions.modeA[1]);
        // Mode B is named from its own media index 0, not from the caption the page copied over
        // from mode A.
        EXPECT_EQ(got.modeB[1], pickedCaption(page.texts, FunctionType::Multimedia,
                                              languageText(l, MediaEntryTexts()[0])));
    }
}

TEST(OtherLanguageCaptions, StaleCaptionsOfOtherLanguagesDoNotSurvive) {
    // A Chinese save of a button that was DPI Loop and is now a single key, one bound to a
    // macro record.ini no longer has, and one whose caption the user wrote.
    ProfileRecord r;
    SetDefaultAssignments(r);
    ChooseSingleKey(r, Mode::A, 6, SingleKeyChoice{"Tab"});
    ChooseMacroKey(r, Mode::B, 5, MacroKeyChoice{3, 1});
    // Type 200 has no entry, so this slot can only keep the caption that was saved.
    r.setFunctionType(Mode::A, 9, 200);
    ButtonCaptions saved;
    saved.modeA[6] = u("单键-Tab");
    saved.modeB[5] = u("宏-Gone");
    saved.modeA[9] = u("自定义");
    // Simplified is the saving language, so the others come back as English, then Traditional.
    const auto others = otherLanguageCaptions(r, saved, Language::SimplifiedChinese, kMacros);
    ASSERT_EQ(others[0].language, Language::English);
    ASSERT_EQ(others[1].language, Language::TraditionalChinese);
    EXPECT_EQ(others[0].captions.modeA[6], "Single Key-Tab");
    EXPECT_EQ(others[1].captions.modeA[6], u("單鍵-Tab"));
    // The macro name is taken from the saved caption's text after the dash, because kMacros has no
    // entry 3.
    EXPECT_EQ(others[0].captions.modeB[5], "Macro Key-Gone");
    EXPECT_EQ(others[1].captions.modeB[5], u("巨集-Gone"));
    // The user's own text stays as written, untranslated, because the record cannot name type 200.
    EXPECT_EQ(others[0].captions.modeA[9], u("自定义"));
    // The rest is named from the record, whatever the saved captions said.
    EXPECT_EQ(others[0].captions.modeB[6], "DPI Loop");
    EXPECT_EQ(others[1].captions.modeA[0], u("左鍵"));
    EXPECT_EQ(others[0].captions.modeA[11], "Left Click");
}

TEST(FactoryCaptions, AreTheDefaultsInEveryLanguage) {
    const ProfileRecord factory = factoryProfileRecord();
    const char* english[kDefaultSlots] = {"Left Click", "Right Click", "Mid Click",
                                          "Forward",    "Backward",    "RGB On/Off",
                                          "DPI Loop",   "Key Off",     "Key Off"};
    for (Language l : kLanguages) {
        SCOPED_TRACE(languageName(l));
        const UiTexts texts(l);
        const ButtonCaptions c = derivedCaptions(factory, texts, {}, {});
        for (size_t s = 0; s < kCaptionSlots; ++s) {
            // Slots 9-11 are named after whatever the factory profile puts there.
            const QString expected =
                s < kDefaultSlots ? defaultCaption(texts, int(s))
                                  : functionEntryText(texts, factory.functionType(Mode::A, int(s)));
            EXPECT_FALSE(expected.isEmpty()) << s;
            EXPECT_EQ(c.modeA[s], expected) << s;
            // The factory profile names both modes alike.
            EXPECT_EQ(c.modeB[s], c.modeA[s]) << s;
            if (l == Language::English && s < kDefaultSlots) {
                EXPECT_EQ(c.modeA[s], english[s]) << s;
            }
        }
    }
}

}  // namespace
}  // namespace rx
