/*
 * Tests the key-name table, the KeyCapture filter and the single-key and combo key popups. Keys
 * are sent as synthetic events built from the Key constants. KeySpy counts which presses and
 * releases reach widgets, and whitePixels measures whether light text was drawn into an area of a
 * grabbed image. KeyPopupsTest writes a fresh skin folder before each test, so the dialogs load
 * their background pictures from it. Modal runs queue their clicks and keys with a zero-delay
 * single-shot timer, so that they run inside exec().
 */
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <map>
#include <memory>

#include "platform/key_names.h"
#include "profile/key_codes.h"
#include "skin/skin_test_support.h"
#include "support/key_events.h"
#include "ui/dialogs/combo_dialog.h"
#include "ui/dialogs/key_capture.h"
#include "ui/dialogs/single_dialog.h"

namespace rx {
namespace {

using test::RecordedMessages;

using test::Key;
using test::sendKey;
using test::tap;

// Each Key pairs a Linux input code with the Qt key and, for keys that type a character, the text
// a press carries. F1 and the modifier keys leave that text out.
const Key kA{KEY_A, Qt::Key_A, "a"};
const Key kB{KEY_B, Qt::Key_B, "b"};
const Key kEnter{KEY_ENTER, Qt::Key_Return, "\r"};
const Key kNumEnter{KEY_KPENTER, Qt::Key_Enter, "\r"};
const Key kEsc{KEY_ESC, Qt::Key_Escape, "\x1b"};
const Key kF1{KEY_F1, Qt::Key_F1};
const Key kRightCtrl{KEY_RIGHTCTRL, Qt::Key_Control};
const Key kLeftWin{KEY_LEFTMETA, Qt::Key_Super_L};
const Key kRightWin{KEY_RIGHTMETA, Qt::Key_Super_R};
const Key kMute{KEY_MUTE, Qt::Key_VolumeMute};

// A real click (it gives the focus) on whatever control lies at pos in the popup.
void clickControlAt(QWidget* popup, QPoint pos) {
    // childAt gives the deepest child under pos, or null over the bare face, in which case the
    // popup itself is clicked. pos is mapped into the target's own coordinates because mouseClick
    // takes a position local to the widget it clicks.
    QWidget* target = popup->childAt(pos);
    if (!target) target = popup;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(popup, pos));
}

// Counts the key events that reach widgets.
class KeySpy : public QObject {
  public:
    // Only widgets that exist when watch is called get the filter; children created later are not
    // counted. Because the parent and its children are both watched, a key that a child ignores
    // and passes up is counted once for each widget it reaches: F1 counts 2 presses in the capture
    // test.
    void watch(QWidget* widget) {
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
    }
    int presses(const Key& key) const { return count(QEvent::KeyPress, key); }
    int releases(const Key& key) const { return count(QEvent::KeyRelease, key); }

  protected:
    // Returning false only observes: the event still goes on to the widget. Events are keyed by
    // native scan code, not by Qt key, so a remapped key is counted under the physical key that
    // sent it.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            seen_[{event->type(), key->nativeScanCode()}]++;
        }
        return false;
    }

  private:
    // Native scan codes are input codes plus kXkbKeycodeOffset, so the Key's input code is shifted
    // the same way before the lookup. A key never seen counts 0.
    int count(QEvent::Type type, const Key& key) const {
        const auto it = seen_.find({type, quint32(key.inputCode) + kXkbKeycodeOffset});
        return it == seen_.end() ? 0 : it->second;
    }
    std::map<std::pair<QEvent::Type, quint32>, int> seen_;
};

// Counts pixels in area, both edges inclusive, whose HSL lightness is above 200 on Qt's 0 to 255
// scale. The tests use it as a sign that text was drawn into an area.
int whitePixels(const QImage& image, const QRect& area) {
    int white = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).lightness() > 200) ++white;
    return white;
}

// For each table row, every native code from 0 to 0x3FF whose name equals the row's name is
// collected. A keyboard row must be named by exactly one code, and turning that code's name back
// into a usage must give the row's usage.
TEST(KeyNameTable, EveryKeyboardNameComesOutOfItsKey) {
    int keyboardRows = 0;
    for (const KeyNameUsage& row : KeyNameTable()) {
        const QString name = QString::fromLatin1(row.name.data(), qsizetype(row.name.size()));
        std::vector<quint32> keys;
        for (quint32 code = 0; code < 0x400; ++code)
            if (KeyNameFromScanCode(code) == name) keys.push_back(code);
        // Rows at kMouseLeft and above are the mouse buttons, and no scan code may carry their
        // names.
        if (row.usage >= kMouseLeft || row.usage == 0x32) {
            // The mouse buttons, and the ISO key that Windows names "\" like the US one.
            EXPECT_TRUE(keys.empty()) << row.name;
            continue;
        }
        ++keyboardRows;
        ASSERT_EQ(keys.size(), 1u) << row.name;
        EXPECT_EQ(KeyUsageFromName(KeyNameFromScanCode(keys[0])), row.usage) << row.name;
    }
    // This counts only the rows that passed the one-code check, so a row skipped as mouse or ISO
    // is not included.
    EXPECT_EQ(keyboardRows, 102);
    // The keys the table lacks are named all the same, and encode as nothing.
    for (int code : {KEY_BACKSLASH, KEY_102ND, KEY_COMPOSE, KEY_F13})
        EXPECT_EQ(KeyUsageFromName(KeyNameFromInputCode(code)), 0) << code;
}

// The capture is active only while the KeyCapture object lives. Its callback sees every press and
// release, and its return value decides whether the event is swallowed.
TEST(KeyCaptureFilter, SeesEachKeyOnceWhileItLivesAndSwallowsOnRequest) {
    test::app();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    window.show();
    edit->setFocus();
    KeySpy spy;
    spy.watch(&window);

    std::vector<CapturedKey> seen;
    bool swallow = false;
    // The lambda holds seen and swallow by reference, so flipping swallow later changes what the
    // live filter does.
    auto capture = std::make_unique<KeyCapture>([&](const CapturedKey& key) {
        seen.push_back(key);
        return swallow;
    });
    // F1 is ignored by the edit and goes on to the window: still one report.
    tap(edit, kF1);
    // One tap gives exactly two reports, the press and then the release, even though the press
    // went on to reach two widgets.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, "F1");
    EXPECT_TRUE(seen[0].pressed);
    EXPECT_FALSE(seen[1].pressed);
    EXPECT_EQ(spy.presses(kF1), 2);  // the edit, then the window

    swallow = true;
    tap(edit, kA);
    EXPECT_EQ(seen.size(), 4u);
    // With swallow set, the press reaches no widget at all, so the edit types nothing, while the
    // callback still gets both reports.
    EXPECT_EQ(spy.presses(kA), 0);
    EXPECT_EQ(edit->text(), "");

    // An auto-repeat is reported as such.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, {}, KEY_A + kXkbKeycodeOffset, 0, 0, "a", true);
    QCoreApplication::sendEvent(window.windowHandle(), &repeat);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[4].autoRepeat);

    // No shortcut may take a key first.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_F1, {}, KEY_F1 + kXkbKeycodeOffset, 0, 0);
    override.ignore();
    QCoreApplication::sendEvent(edit, &override);
    EXPECT_TRUE(override.isAccepted());

    // Destroying the capture removes the filter. The next tap types "a" into the edit, and seen
    // stays at 5.
    capture.reset();
    tap(edit, kA);
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(edit->text(), "a");
}

class KeyPopupsTest : public ::testing::Test {
  protected:
    // The skin image cache is cleared so that each test loads pictures from its own temporary
    // folder and never from one an earlier test deleted. combo-key.png is a plain 390 by 290
    // picture in the background colour, and the skin's text colour is pure green.
    void SetUp() override {
        test::app();
        clearSkinImageCache();
        ASSERT_TRUE(dir.isValid());
        test::writePopupSkin(folder(), "single-key.png");
        ASSERT_TRUE(
            test::writePng(folder() + "/combo-key.png", QSize(390, 290), test::kBackground));
        skin = SkinState{folder(), "Test", QColor(0, 255, 0)};
    }
    QString folder() const { return dir.path() + "/Skins/Test"; }
    template <class Dialog>
    std::unique_ptr<Dialog> make(Language language = Language::English) {
        auto dialog = std::make_unique<Dialog>(skin, messages, language);
        dialog->show();
        dialog->activateWindow();
        return dialog;
    }

    QTemporaryDir dir;
    SkinState skin;
    RecordedMessages messages;
};

// All points are in popup coordinates. kOk, kCancel and kClose fall inside PopupFrame's OK, Cancel
// and close areas. The other three are points on the combo popup's modifier opener and its first
// and second key boxes.
const QPoint kOk{200, 260};
const QPoint kCancel{300, 260};
const QPoint kClose{360, 15};
const QPoint kModifierOpener{120, 77};
const QPoint kFirstEdit{90, 127};
const QPoint kSecondEdit{90, 177};

TEST_F(KeyPopupsTest, SingleKeyShowsRightCtrlAtOnce) {
    auto dialog = make<CSingleDialog>();
    ASSERT_NE(dialog->nameLabel(), nullptr);
    EXPECT_EQ(dialog->nameLabel()->geometry(), CSingleDialog::kNameArea);
    // Before any key is pressed the name area has no light pixels, so any later light pixels come
    // from the captured name.
    EXPECT_EQ(whitePixels(dialog->grab().toImage(), CSingleDialog::kNameArea), 0);

    // The press carries ControlModifier, as a real Right Ctrl press would.
    sendKey(dialog.get(), QEvent::KeyPress, kRightCtrl, Qt::ControlModifier);
    EXPECT_EQ(dialog->nameLabel()->text(), "Right Ctrl");
    EXPECT_EQ(dialog->choice().keyName, "Right Ctrl");
    EXPECT_EQ(KeyUsageFromName(dialog->choice().keyName), 0xE4);
    const QImage shown = dialog->grab().toImage();
    EXPECT_GT(whitePixels(shown, CSingleDialog::kNameArea), 20);
    // The corner pixel still has the control background after text was drawn, so the label paints
    // its whole area and not just the glyphs.
    EXPECT_EQ(shown.pixelColor(CSingleDialog::kNameArea.topLeft()), QColor(kControlBackground));

    // The key pressed last is kept: releasing an earlier one changes nothing.
    sendKey(dialog.get(), QEvent::KeyPress, kB);
    sendKey(dialog.get(), QEvent::KeyRelease, kRightCtrl);
    EXPECT_EQ(dialog->choice().keyName, "B");
    // A key without a name leaves nothing to give.
    tap(dialog.get(), kMute);
    // A key with no name sets an empty choice and clears the name area, rather than keeping the
    // previous key.
    EXPECT_EQ(dialog->choice().keyName, "");
    EXPECT_EQ(whitePixels(dialog->grab().toImage(), CSingleDialog::kNameArea), 0);
}

TEST_F(KeyPopupsTest, EnterAndEscapeAreCapturedAndEndNoPopup) {
    // Esc also where the user's layout put it (Caps Lock made Escape): it still ends nothing.
    const Key capsAsEscape{KEY_CAPSLOCK, Qt::Key_Escape, "\x1b"};
    struct Case {
        Key key;
        const char* name;
    };
    // capsAsEscape has Qt::Key_Escape but the Caps Lock input code, and its expected name is "Caps
    // Lock": names come from the physical key.
    const Case cases[] = {
        {kEnter, "Enter"}, {kNumEnter, "Num Enter"}, {kEsc, "Esc"}, {capsAsEscape, "Caps Lock"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto single = make<CSingleDialog>();
        tap(single.get(), c.key);
        EXPECT_TRUE(single->isVisible());
        EXPECT_EQ(single->choice().keyName, c.name);

        auto combo = make<CComboDialog>();
        clickControlAt(combo.get(), kFirstEdit);
        ASSERT_EQ(combo->focusWidget(), combo->firstKeyEdit());
        tap(combo.get(), c.key);
        EXPECT_TRUE(combo->isVisible());
        EXPECT_EQ(combo->choice().firstKeyName, c.name);
        EXPECT_EQ(combo->firstKeyEdit()->text(), c.name);
        // And with neither box focused: nothing entered; Esc closes the popup, Enter does not.
        auto unfocused = make<CComboDialog>();
        tap(unfocused.get(), c.key);
        // Only the Escape keys close the unfocused combo popup; capsAsEscape counts as one because
        // the check goes by Qt key. Enter leaves it open.
        EXPECT_EQ(unfocused->isVisible(), c.key.qtKey != Qt::Key_Escape);
        EXPECT_EQ(unfocused->choice().firstKeyName, "");
    }
    // No message was recorded in any of the cases.
    EXPECT_TRUE(messages.shown.empty());
}

// Out of the key boxes (Ctrl+Tab leaves the second one for the controls after it), Esc closes
// the combo popup as it closes every popup: nothing is chosen.
TEST_F(KeyPopupsTest, EscBeyondTheKeyBoxesClosesTheComboPopup) {
    const Key kTab{KEY_TAB, Qt::Key_Tab, "\t"};
    const Key kCtrl{KEY_LEFTCTRL, Qt::Key_Control};
    CComboDialog combo(skin, messages, Language::English);
    // The timer fires once exec() has started its event loop, so the steps run inside the modal
    // run and the Esc at the end returns Rejected from it.
    QTimer::singleShot(0, &combo, [&] {
        clickControlAt(&combo, kSecondEdit);
        tap(&combo, kA);
        // Ctrl is held around the Tab, with ControlModifier on the Tab itself, as a real Ctrl+Tab
        // would send it.
        sendKey(&combo, QEvent::KeyPress, kCtrl, Qt::ControlModifier);
        tap(&combo, kTab, Qt::ControlModifier);
        sendKey(&combo, QEvent::KeyRelease, kCtrl);
        EXPECT_NE(combo.focusWidget(), combo.secondKeyEdit());
        EXPECT_NE(combo.focusWidget(), combo.firstKeyEdit());
        tap(&combo, kEsc);
    });
    EXPECT_EQ(combo.exec(), QDialog::Rejected);
    EXPECT_EQ(combo.choice().secondKeyName, "A");  // Tab and Esc entered nothing
}

TEST_F(KeyPopupsTest, WindowsKeysAreCapturedAndNeverReachTheSingleKeyPopup) {
    // The spy is attached after the dialog is shown, so it also watches the dialog's children.
    auto dialog = make<CSingleDialog>();
    KeySpy spy;
    spy.watch(dialog.get());
    tap(dialog.get(), kA);
    EXPECT_EQ(spy.presses(kA), 1);  // an ordinary key does reach it
    EXPECT_EQ(dialog->choice().keyName, "A");

    for (const auto& [key, name] :
         {std::pair{kLeftWin, "Left Windows"}, std::pair{kRightWin, "Right Windows"}}) {
        // Each Windows key is named and shown, but the spy sees neither its press nor its release.
        tap(dialog.get(), key, Qt::MetaModifier);
        EXPECT_EQ(dialog->choice().keyName, name);
        EXPECT_EQ(dialog->nameLabel()->text(), name);
        EXPECT_EQ(spy.presses(key), 0) << name;
        EXPECT_EQ(spy.releases(key), 0) << name;
        // Wider than its box in the popup font: shown whole in a smaller one.
        const QLabel* label = dialog->nameLabel();
        // The popup font is too wide for these names, so the label switches to a smaller font in
        // which the name fits its width.
        EXPECT_GT(QFontMetrics(dialog->popupFont()).horizontalAdvance(name),
                  CSingleDialog::kNameArea.width());
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(name), label->width());
    }
    tap(dialog.get(), kA);
    // After a short name the label goes back to the popup font, so the smaller font does not
    // stick.
    EXPECT_EQ(dialog->nameLabel()->font(), dialog->popupFont());
    // Enter and Esc presses are kept from it too.
    tap(dialog.get(), kEsc);
    EXPECT_EQ(spy.presses(kEsc), 0);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(KeyPopupsTest, F1IsCapturedAndOpensNothing) {
    auto single = make<CSingleDialog>();
    tap(single.get(), kF1);
    EXPECT_EQ(single->choice().keyName, "F1");
    auto combo = make<CComboDialog>();
    clickControlAt(combo.get(), kSecondEdit);
    tap(combo.get(), kF1);
    EXPECT_EQ(combo->choice().secondKeyName, "F1");
    // Counts every visible top-level widget in the application. Two means F1 opened no window of
    // its own.
    int shownWindows = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) ++shownWindows;
    EXPECT_EQ(shownWindows, 2);  // the two popups, no help
    EXPECT_TRUE(single->isVisible());
    EXPECT_TRUE(combo->isVisible());
}

TEST_F(KeyPopupsTest, ComboKeysGoOnlyIntoTheFocusedBox) {
    auto dialog = make<CComboDialog>();
    QLineEdit* first = dialog->firstKeyEdit();
    QLineEdit* second = dialog->secondKeyEdit();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->geometry(), CComboDialog::kFirstKeyArea);
    EXPECT_EQ(second->geometry(), CComboDialog::kSecondKeyArea);

    // Neither box has the focus yet.
    tap(dialog.get(), kA);
    EXPECT_EQ(first->text(), "");
    EXPECT_EQ(second->text(), "");

    clickControlAt(dialog.get(), kSecondEdit);
    ASSERT_EQ(dialog->focusWidget(), second);
    tap(dialog.get(), kA);
    // The box shows the key's name, not the text the key typed.
    EXPECT_EQ(second->text(), "A");  // the name, not the typed "a"
    EXPECT_EQ(first->text(), "");
    EXPECT_EQ(dialog->choice().secondKeyName, "A");
    EXPECT_EQ(dialog->choice().firstKeyName, "");

    clickControlAt(dialog.get(), kFirstEdit);
    tap(dialog.get(), kRightCtrl, Qt::ControlModifier);
    EXPECT_EQ(first->text(), "Right Ctrl");
    EXPECT_EQ(second->text(), "A");
    // The box shows the name and nothing typed or pasted beside it.
    QTest::keyClicks(first, "xyz");
    EXPECT_EQ(first->text(), "Right Ctrl");
    EXPECT_EQ(dialog->choice().firstKeyName, "Right Ctrl");
    // The first box shows visible light text in its area of the grabbed popup.
    EXPECT_GT(whitePixels(dialog->grab().toImage(), CComboDialog::kFirstKeyArea), 20);
}

TEST_F(KeyPopupsTest, ComboModifierListPicksOneOfEightAndHoldsKeysBack) {
    auto dialog = make<CComboDialog>();
    clickControlAt(dialog.get(), kFirstEdit);
    ASSERT_EQ(dialog->focusWidget(), dialog->firstKeyEdit());

    // Clicking the opener opens the list, and the opened list is what modifierList()->list()
    // returns.
    test::click(dialog.get(), kModifierOpener);
    QListWidget* list = dialog->modifierList()->list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry(), CComboDialog::kModifierListArea);
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
    EXPECT_EQ(entries, (QStringList{"Left Ctrl", "Left Shift", "Left Alt", "Left Win", "Right Ctrl",
                                    "Right Shift", "Right Alt", "Right Win"}));
    // All eight in view, no scroll bar, no name cut.
    for (int i = 0; i < list->count(); ++i) {
        const QRect rect = list->visualItemRect(list->item(i));
        EXPECT_TRUE(list->viewport()->rect().contains(rect)) << i;
        // Six pixels are allowed beyond each entry's text width, so no item is drawn cut.
        EXPECT_LE(list->fontMetrics().horizontalAdvance(entries[i]) + 6, rect.width()) << i;
    }
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    // While the list is open the boxes are off and take no key.
    EXPECT_FALSE(dialog->firstKeyEdit()->isEnabled());
    EXPECT_FALSE(dialog->secondKeyEdit()->isEnabled());
    tap(dialog.get(), kA);
    EXPECT_EQ(dialog->firstKeyEdit()->text(), "");

    // Item 4 is "Right Ctrl" in the order checked above. Picking it closes the list, fills the
    // label and the choice, and turns the boxes on again.
    const QPoint at = list->visualItemRect(list->item(4)).center();
    test::click(list->viewport(), at);
    EXPECT_FALSE(dialog->modifierList()->isOpen());
    EXPECT_EQ(dialog->modifierLabel()->text(), "Right Ctrl");
    EXPECT_EQ(dialog->choice().modifierName, "Right Ctrl");
    // ModifierBitFromName must give 0x10 for "Right Ctrl".
    EXPECT_EQ(ModifierBitFromName(dialog->choice().modifierName), 0x10);
    EXPECT_TRUE(dialog->firstKeyEdit()->isEnabled());
    EXPECT_GT(whitePixels(dialog->grab().toImage(), CComboDialog::kModifierArea), 20);

    // A click on the opener again closes an open list without a pick.
    test::click(dialog.get(), kModifierOpener);
    ASSERT_TRUE(dialog->modifierList()->isOpen());
    // A second click on the opener closes the list, and the earlier pick stays.
    test::click(dialog.get(), kModifierOpener);
    EXPECT_FALSE(dialog->modifierList()->isOpen());
    EXPECT_EQ(dialog->choice().modifierName, "Right Ctrl");
}

TEST_F(KeyPopupsTest, OkGivesWhatWasPressedCancelAndCloseGiveNothing) {
    // OK must accept and return what was entered. Cancel and close must both reject, so for them
    // the choice is not checked.
    for (const QPoint& at : {kOk, kCancel, kClose}) {
        const bool ok = at == kOk;
        SCOPED_TRACE(ok ? "OK" : "Cancel or close");
        CSingleDialog single(skin, messages, Language::English);
        QTimer::singleShot(0, &single, [&] {
            tap(&single, kEnter);
            test::click(&single, at);
        });
        EXPECT_EQ(single.exec(), ok ? QDialog::Accepted : QDialog::Rejected);
        if (ok) {
            EXPECT_EQ(single.choice().keyName, "Enter");
        }

        CComboDialog combo(skin, messages, Language::English);
        QTimer::singleShot(0, &combo, [&] {
            // Item 1 is "Left Shift". Esc then goes into the focused second box and is recorded as
            // a key, so it does not close the popup.
            test::click(&combo, kModifierOpener);
            QListWidget* list = combo.modifierList()->list();
            test::click(list->viewport(), list->visualItemRect(list->item(1)).center());
            clickControlAt(&combo, kFirstEdit);
            tap(&combo, kA);
            clickControlAt(&combo, kSecondEdit);
            tap(&combo, kEsc);
            test::click(&combo, at);
        });
        EXPECT_EQ(combo.exec(), ok ? QDialog::Accepted : QDialog::Rejected);
        if (ok) {
            EXPECT_EQ(combo.choice().modifierName, "Left Shift");
            EXPECT_EQ(combo.choice().firstKeyName, "A");
            EXPECT_EQ(combo.choice().secondKeyName, "Esc");
        }
    }
    // OK with nothing pressed: empty names.
    CComboDialog combo(skin, messages, Language::English);
    // OK accepts even with no modifier and no key picked, and all three names come back empty.
    QTimer::singleShot(0, &combo, [&] { test::click(&combo, kOk); });
    EXPECT_EQ(combo.exec(), QDialog::Accepted);
    EXPECT_TRUE(combo.choice().modifierName.isEmpty());
    EXPECT_TRUE(combo.choice().firstKeyName.isEmpty());
    EXPECT_TRUE(combo.choice().secondKeyName.isEmpty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(KeyPopupsTest, AClosedPopupTakesNoMoreKeys) {
    // A separate window takes the later keys, to show that the hidden popups no longer capture
    // them.
    QLineEdit other;
    other.show();
    KeySpy spy;
    spy.watch(&other);
    auto single = make<CSingleDialog>();
    auto combo = make<CComboDialog>();
    clickControlAt(combo.get(), kFirstEdit);
    tap(combo.get(), kB);
    test::click(combo.get(), kOk);
    tap(single.get(), kB);
    test::click(single.get(), kOk);
    ASSERT_FALSE(single->isVisible());
    ASSERT_FALSE(combo->isVisible());

    // Both still exist; keys typed elsewhere are the other window's.
    tap(&other, kA);
    tap(&other, kEsc);
    EXPECT_EQ(other.text(), "a");
    EXPECT_EQ(spy.presses(kEsc), 1);
    EXPECT_EQ(single->choice().keyName, "B");
    EXPECT_EQ(combo->choice().firstKeyName, "B");
}

TEST_F(KeyPopupsTest, SingleKeyPromptInEachLanguageFitsItsStrip) {
    struct Case {
        Language language;
        const char* prompt;
    };
    const Case cases[] = {{Language::English, "Please enter a key"},
                          {Language::SimplifiedChinese, "请输入一个按键"},
                          {Language::TraditionalChinese, "請輸入一個按鍵"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        // Built in each language, which decides the prompt text and the popup font.
        auto dialog = make<CSingleDialog>(c.language);
        EXPECT_EQ(dialog->prompt(), QString::fromUtf8(c.prompt));
        const QImage shown = dialog->grab().toImage();
        EXPECT_GT(whitePixels(shown, CSingleDialog::kPromptArea), 30);
        // Nothing of it outside the strip.
        const QRect strip = CSingleDialog::kPromptArea;
        // These three bands lie left of the strip, 40 pixels to its right and 10 pixels above it.
        // They must stay dark, so nothing of the prompt was drawn outside the strip.
        EXPECT_EQ(whitePixels(shown, QRect(0, strip.top(), strip.left(), strip.height())), 0);
        EXPECT_EQ(whitePixels(shown, QRect(strip.right() + 1, strip.top(), 40, strip.height())), 0);
        EXPECT_EQ(whitePixels(shown, QRect(strip.left(), strip.top() - 10, strip.width(), 10)), 0);
        // The prompt's width in the popup font is no wider than the strip.
        EXPECT_LE(QFontMetrics(dialog->popupFont()).horizontalAdvance(dialog->prompt()),
                  strip.width());
    }
}

TEST_F(KeyPopupsTest, WithoutItsPictureAPopupStillCloses) {
    ASSERT_TRUE(QFile::remove(folder() + "/single-key.png"));
    ASSERT_TRUE(QFile::remove(folder() + "/combo-key.png"));
    // Nothing is captured, and Esc is again the key that closes a dialog.
    auto check = [&](PopupFrame& popup, const char* title) {
        SCOPED_TRACE(title);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].second, title);
        messages.shown.clear();
        int finished = -1;
        QObject::connect(&popup, &QDialog::finished, [&](int r) { finished = r; });
        tap(&popup, kA);
        // Without a picture the popup has no key controls, so a click on OK does not end it; only
        // Esc closes it, and with Rejected.
        test::click(&popup, kOk);  // nothing to confirm
        EXPECT_TRUE(popup.isVisible());
        tap(&popup, kEsc);
        EXPECT_FALSE(popup.isVisible());
        EXPECT_EQ(finished, QDialog::Rejected);
    };
    auto single = make<CSingleDialog>();
    // Without its picture the single popup creates no name label, and its choice stays empty.
    EXPECT_EQ(single->nameLabel(), nullptr);
    check(*single, "Single Key Dialog Load background image failed!!!");
    EXPECT_TRUE(single->choice().keyName.isEmpty());

    auto combo = make<CComboDialog>();
    EXPECT_EQ(combo->firstKeyEdit(), nullptr);
    check(*combo, "Combo Dialog Load background image failed!!!");
    EXPECT_TRUE(combo->choice().firstKeyName.isEmpty());
}

}  // namespace
}  // namespace rx
