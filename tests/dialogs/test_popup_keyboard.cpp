// Every popup from the keyboard alone and for assistive technology: Tab goes through its
// controls in the order of its picture, lists open, are gone through and picked from with the
// keyboard, ticks are chosen with the arrows, the key boxes take every key yet let the keyboard
// out with Ctrl+Tab, and the focus mark is drawn where the keyboard is.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "skin/skin_test_support.h"
#include "support/key_events.h"
#include "ui/dialogs/combo_dialog.h"
#include "ui/dialogs/delay_time_dialog.h"
#include "ui/dialogs/fire_key_dialog.h"
#include "ui/dialogs/macro_dialog.h"
#include "ui/dialogs/media_dialog.h"
#include "ui/dialogs/profiles_dialog.h"
#include "ui/dialogs/single_dialog.h"
#include "ui/dialogs/skins_dialog.h"
#include "ui/dialogs/windows_dialog.h"

namespace rx {
namespace {

using test::Key;
using test::sendKey;
using test::tap;

using namespace test::keys;

void shiftTab(QWidget* w) {
    sendKey(w, QEvent::KeyPress, kLeftShift);
    tap(w, kBacktab, Qt::ShiftModifier);
    sendKey(w, QEvent::KeyRelease, kLeftShift, Qt::ShiftModifier);
}

// Ctrl+Tab or Ctrl+Shift+Tab as the keyboard sends them: the modifiers go down first.
void ctrlTab(QWidget* w, bool back = false) {
    sendKey(w, QEvent::KeyPress, kLeftCtrl);
    if (back) sendKey(w, QEvent::KeyPress, kLeftShift, Qt::ControlModifier);
    const Qt::KeyboardModifiers mods =
        back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
    tap(w, back ? kBacktab : kTab, mods);
    if (back) sendKey(w, QEvent::KeyRelease, kLeftShift, mods);
    sendKey(w, QEvent::KeyRelease, kLeftCtrl, Qt::ControlModifier);
}

// The control with the keyboard: a real one by its object name, a painted one by its id.
QString focused(PopupFrame& popup) {
    QWidget* f = popup.focusWidget();
    if (f && f != &popup) return f->objectName();
    return popup.focusedControl();
}

const QString kOk = QStringLiteral("ok");
const QString kCancel = QStringLiteral("cancel");
const QString kClose = QStringLiteral("close");

class PopupKeyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        test::app();
        clearSkinImageCache();
        ASSERT_TRUE(dir.isValid());
        test::writePopupSkin(folder(), "skins.png");
        for (const char* picture : {"single-key.png", "combo-key.png", "fire-key.png",
                                    "delay-time.png", "media-key.png", "macro-key.png"})
            ASSERT_TRUE(test::writePng(folder() + "/" + picture, {400, 300}, test::kBackground));
        ASSERT_TRUE(test::writePng(folder() + "/windows-key.png", {400, 312}, test::kBackground));
        ASSERT_TRUE(test::writePng(folder() + "/main.png", {880, 660}, test::kBackground));
        for (const char* tick : {"Pane.png", "PaneMakingTick.png"})
            ASSERT_TRUE(test::writePng(folder() + "/" + tick, {16, 16}, Qt::gray));
        skin = SkinState{folder(), QStringLiteral("Test"), kMark};
    }
    QString folder() const { return dir.path() + "/Skins/Test"; }
    DataPaths paths() const { return DataPaths(dir.path()); }

    template <class Dialog>
    std::unique_ptr<Dialog> show(std::unique_ptr<Dialog> dialog) {
        dialog->show();
        dialog->activateWindow();
        return dialog;
    }
    template <class Dialog>
    std::unique_ptr<Dialog> make(Language language = Language::English) {
        return show(std::make_unique<Dialog>(skin, messages, language));
    }
    std::unique_ptr<CMacroDialog> makeMacro(Language language = Language::English) {
        return show(std::make_unique<CMacroDialog>(skin, paths(), messages, language));
    }
    std::unique_ptr<CSkinsDialog> makeSkins(Language language = Language::English) {
        return show(std::make_unique<CSkinsDialog>(skin, paths(), messages, language));
    }
    std::unique_ptr<CProfilesDialog> makeProfiles(Language language = Language::English) {
        return show(std::make_unique<CProfilesDialog>(
            skin, messages, language, QStringList{"Desk", "Game"}, "Game", "",
            [](ProfileAction, const QString&, const QString&) { return QString(); }));
    }

    // Whether the focus mark (the skin's text colour) runs beside a client rectangle.
    bool marked(PopupFrame& popup, const QRect& rect) {
        return test::focusMarked(popup, rect, kMark);
    }

    static inline const QColor kMark{0, 255, 0};
    QTemporaryDir dir;
    SkinState skin;
    test::RecordedMessages messages;
};

TEST_F(PopupKeyboard, TabGoesThroughEveryPopupInTheOrderOfItsPicture) {
    struct Case {
        const char* popup;
        std::function<std::unique_ptr<PopupFrame>()> make;
        // The focus from the start on, one Tab at a time; the last comes round to the first.
        std::function<QStringList(PopupFrame&)> order;
    };
    const auto listThenButtons = [](PopupDropDown* list, QStringList own = {}) {
        return QStringList{list->controlId()} + own + QStringList{kOk, kCancel, kClose};
    };
    const std::vector<Case> cases = {
        {"Windows", [&] { return make<CWindowsDialog>(); },
         [&](PopupFrame& p) {
             return listThenButtons(static_cast<CWindowsDialog&>(p).dropDown());
         }},
        {"Media", [&] { return make<CMediaDialog>(); },
         [&](PopupFrame& p) { return listThenButtons(static_cast<CMediaDialog&>(p).dropDown()); }},
        {"Fire key", [&] { return make<CFireKeyDialog>(); },
         [&](PopupFrame& p) {
             auto& d = static_cast<CFireKeyDialog&>(p);
             return listThenButtons(d.keyList(),
                                    {d.speedEdit()->objectName(), d.timesEdit()->objectName()});
         }},
        {"Macro key", [&] { return makeMacro(); },
         [&](PopupFrame& p) {
             // The three ticks are one stop, at the one ticked.
             return listThenButtons(static_cast<CMacroDialog&>(p).macroList(), {"repeat1"});
         }},
        // The colour button is above the list.
        {"Skins", [&] { return makeSkins(); },
         [&](PopupFrame& p) {
             return QStringList{"swatch", static_cast<CSkinsDialog&>(p).skinList()->controlId(),
                                kOk, kCancel, kClose};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        std::unique_ptr<PopupFrame> popup = c.make();
        const QStringList order = c.order(*popup);
        // It opens on its first control, with the mark, and a screen reader finds it there.
        QStringList seen{focused(*popup)};
        EXPECT_TRUE(popup->focusMarkShown());
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(popup.get());
        ASSERT_NE(root->focusChild(), nullptr);
        EXPECT_EQ(root->focusChild(), root->child(0));
        for (int i = 0; i < order.size(); ++i) {
            tap(popup.get(), kTab);
            seen << focused(*popup);
        }
        EXPECT_EQ(seen, order + QStringList{order.first()});
        // And back the other way, from the first.
        QStringList back;
        for (int i = 0; i < order.size(); ++i) {
            shiftTab(popup.get());
            back << focused(*popup);
        }
        QStringList reversed = order;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(back, reversed);
        EXPECT_TRUE(popup->isVisible());
    }
    // The profiles popup starts in its list, at the current profile; its three ticks are one
    // stop.
    auto profiles = makeProfiles();
    const QString name = profiles->nameEdit()->objectName();
    const QString list = profiles->list()->objectName();
    EXPECT_EQ(focused(*profiles), list);
    EXPECT_EQ(profiles->list()->currentRow(), 1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(profiles.get()));
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(profiles.get());
    EXPECT_EQ(root->child(0), QAccessible::queryAccessibleInterface(profiles->list()));
    EXPECT_TRUE(root->child(0)->state().focused);
    QStringList went;
    for (int i = 0; i < 6; ++i) {
        tap(profiles.get(), kTab);
        went << focused(*profiles);
    }
    EXPECT_EQ(went, (QStringList{"action1", name, kOk, kCancel, kClose, list}));
    // The delay popup starts in its edit, ready for typing.
    auto delay = make<CDelayTimeDialog>();
    const QString edit = delay->delayEdit()->objectName();
    EXPECT_EQ(focused(*delay), edit);
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        tap(delay.get(), kTab);
        seen << focused(*delay);
    }
    EXPECT_EQ(seen, (QStringList{kOk, kCancel, kClose, edit}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PopupKeyboard, AListIsOpenedGoneThroughAndPickedFromTheKeyboard) {
    auto dialog = make<CWindowsDialog>();
    PopupDropDown* list = dialog->dropDown();
    const QStringList entries = dialog->entries();
    ASSERT_GE(entries.size(), 4);

    tap(dialog.get(), kSpace);
    ASSERT_TRUE(list->isOpen());
    EXPECT_EQ(dialog->focusWidget(), list->list());
    EXPECT_EQ(list->list()->currentRow(), 0);
    tap(dialog.get(), kDown);
    tap(dialog.get(), kDown);
    tap(dialog.get(), kEnter);
    // Picked, not confirmed: the popup stays, the keyboard is back on the opener.
    EXPECT_FALSE(list->isOpen());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->listIndex(), 2);
    EXPECT_EQ(dialog->pickedText(), entries[2]);
    EXPECT_EQ(focused(*dialog), list->controlId());

    // Down opens it again at the entry picked; Escape closes it and keeps the pick.
    tap(dialog.get(), kDown);
    ASSERT_TRUE(list->isOpen());
    EXPECT_EQ(list->list()->currentRow(), 2);
    tap(dialog.get(), kDown);
    tap(dialog.get(), kEsc);
    EXPECT_FALSE(list->isOpen());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->listIndex(), 2);

    // Space picks as Enter does; Tab leaves an open list closed and unpicked.
    tap(dialog.get(), kSpace);
    tap(dialog.get(), kUp);
    tap(dialog.get(), kSpace);
    EXPECT_EQ(dialog->listIndex(), 1);
    tap(dialog.get(), kSpace);
    tap(dialog.get(), kDown);
    tap(dialog.get(), kTab);
    EXPECT_FALSE(list->isOpen());
    EXPECT_EQ(dialog->listIndex(), 1);
    EXPECT_EQ(focused(*dialog), kOk);

    // Enter on OK confirms with the pick.
    tap(dialog.get(), kEnter);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->QDialog::result(), QDialog::Accepted);
    EXPECT_EQ(dialog->result().listIndex, 1);

    // Escape with no list open is the popup's Cancel, and so are Cancel and close worked with
    // Enter or Space.
    struct Ending {
        const char* how;
        std::function<void(QWidget*)> keys;
    };
    for (const Ending& e : std::vector<Ending>{
             {"Escape", [](QWidget* w) { tap(w, kEsc); }},
             {"Enter on Cancel", [](QWidget* w) { shiftTab(w), shiftTab(w), tap(w, kEnter); }},
             {"Space on close", [](QWidget* w) { shiftTab(w), tap(w, kSpace); }},
         }) {
        SCOPED_TRACE(e.how);
        auto other = make<CMediaDialog>();
        tap(other.get(), kSpace);
        tap(other.get(), kDown);
        tap(other.get(), kEnter);
        e.keys(other.get());
        EXPECT_FALSE(other->isVisible());
        EXPECT_EQ(other->QDialog::result(), QDialog::Rejected);
    }
}

TEST_F(PopupKeyboard, TheArrowsChooseHowAMacroRepeats) {
    auto dialog = makeMacro();
    tap(dialog.get(), kTab);
    ASSERT_EQ(focused(*dialog), "repeat1");
    const std::vector<std::pair<Key, int>> steps = {
        {kRight, 2}, {kDown, 3}, {kRight, 1}, {kLeft, 3}, {kUp, 2}};
    for (const auto& [key, mode] : steps) {
        tap(dialog.get(), key);
        EXPECT_EQ(dialog->result().repeatMode, mode);
        EXPECT_EQ(focused(*dialog), QStringLiteral("repeat%1").arg(mode));
    }
    // Tab leaves the group and comes back to the one ticked.
    tap(dialog.get(), kTab);
    EXPECT_EQ(focused(*dialog), kOk);
    shiftTab(dialog.get());
    EXPECT_EQ(focused(*dialog), "repeat2");
    tap(dialog.get(), kTab);
    tap(dialog.get(), kEnter);
    EXPECT_EQ(dialog->QDialog::result(), QDialog::Accepted);
    EXPECT_EQ(dialog->result().repeatMode, 2);
}

TEST_F(PopupKeyboard, KeyBoxesTakeEveryKeyAndCtrlTabLeavesThem) {
    {
        SCOPED_TRACE("Single key");
        auto dialog = make<CSingleDialog>();
        tap(dialog.get(), kA);
        tap(dialog.get(), kTab);
        tap(dialog.get(), kSpace);
        tap(dialog.get(), kTab);
        // Tab and Space are keys like the others here.
        EXPECT_EQ(dialog->choice().keyName, "Tab");
        EXPECT_EQ(focused(*dialog), "key");
        // The box has the mark while keys go there, from the start.
        EXPECT_TRUE(marked(*dialog, layout::popup::single::kName.rect()));
        // Ctrl+Tab goes on to OK and leaves the key that showed before Ctrl.
        ctrlTab(dialog.get());
        EXPECT_EQ(dialog->choice().keyName, "Tab");
        EXPECT_EQ(dialog->nameLabel()->text(), "Tab");
        EXPECT_EQ(focused(*dialog), kOk);
        EXPECT_TRUE(marked(*dialog, PopupFrame::kOkArea));
        EXPECT_FALSE(marked(*dialog, layout::popup::single::kName.rect()));
        // Out of the box, keys are no longer taken.
        tap(dialog.get(), kB);
        EXPECT_EQ(dialog->choice().keyName, "Tab");
        tap(dialog.get(), kEnter);
        EXPECT_EQ(dialog->QDialog::result(), QDialog::Accepted);
        EXPECT_EQ(dialog->choice().keyName, "Tab");
    }
    {
        SCOPED_TRACE("Single key, backwards, and back into the box");
        auto dialog = make<CSingleDialog>();
        tap(dialog.get(), kB);
        ctrlTab(dialog.get(), true);
        EXPECT_EQ(focused(*dialog), kClose);
        EXPECT_EQ(dialog->choice().keyName, "B");
        tap(dialog.get(), kTab);
        EXPECT_EQ(focused(*dialog), "key");
        tap(dialog.get(), kA);
        EXPECT_EQ(dialog->choice().keyName, "A");
        ctrlTab(dialog.get(), true);
        tap(dialog.get(), kSpace);
        EXPECT_EQ(dialog->QDialog::result(), QDialog::Rejected);
    }
    {
        SCOPED_TRACE("Combo key");
        auto dialog = make<CComboDialog>();
        PopupDropDown* modifiers = dialog->modifierList();
        EXPECT_EQ(focused(*dialog), modifiers->controlId());
        tap(dialog.get(), kSpace);
        ASSERT_TRUE(modifiers->isOpen());
        tap(dialog.get(), kDown);
        tap(dialog.get(), kEnter);
        EXPECT_EQ(dialog->choice().modifierName, "Left Shift");
        EXPECT_TRUE(dialog->isVisible());

        tap(dialog.get(), kTab);
        EXPECT_EQ(dialog->focusWidget(), dialog->firstKeyEdit());
        tap(dialog.get(), kB);
        tap(dialog.get(), kTab);
        EXPECT_EQ(dialog->choice().firstKeyName, "Tab");
        ctrlTab(dialog.get());
        EXPECT_EQ(dialog->focusWidget(), dialog->secondKeyEdit());
        EXPECT_EQ(dialog->choice().firstKeyName, "Tab");
        EXPECT_EQ(dialog->firstKeyEdit()->text(), "Tab");
        // Ctrl still held from the last box: this one keeps its own name.
        tap(dialog.get(), kA);
        ctrlTab(dialog.get());
        EXPECT_EQ(dialog->choice().secondKeyName, "A");
        EXPECT_EQ(focused(*dialog), kOk);
        tap(dialog.get(), kEnter);
        EXPECT_EQ(dialog->QDialog::result(), QDialog::Accepted);
        const ComboKeyChoice choice = dialog->choice();
        EXPECT_EQ(choice.modifierName, "Left Shift");
        EXPECT_EQ(choice.firstKeyName, "Tab");
        EXPECT_EQ(choice.secondKeyName, "A");
    }
}

TEST_F(PopupKeyboard, TheMarkShowsWhereTheKeyboardIsAndAClickTakesItAway) {
    // Also at twice the pixels, round the same logical rectangles.
    const double ratio = test::inChildAtScaleFactors({2});
    auto dialog = make<CWindowsDialog>();
    EXPECT_FALSE(marked(*dialog, PopupFrame::kOkArea));
    EXPECT_TRUE(marked(*dialog, CListPickDialog::kOpenerArea));
    tap(dialog.get(), kTab);
    EXPECT_TRUE(marked(*dialog, PopupFrame::kOkArea));
    EXPECT_FALSE(marked(*dialog, CListPickDialog::kOpenerArea));

    // A click on no control: the mark goes, Tab goes on from where it was.
    test::click(dialog.get(), QPoint(30, 200));
    EXPECT_FALSE(marked(*dialog, PopupFrame::kOkArea));
    EXPECT_TRUE(dialog->focusedControl().isEmpty());
    tap(dialog.get(), kTab);
    EXPECT_EQ(focused(*dialog), kCancel);
    EXPECT_TRUE(marked(*dialog, PopupFrame::kCancelArea));
    if (ratio != 0) {
        EXPECT_EQ(dialog->grab().devicePixelRatio(), ratio);
    }
}

// An input box has the mark round it while it has the keyboard, whether Tab or a click put it
// there: the mark follows from box to box.
TEST_F(PopupKeyboard, InputBoxesShowTheMarkWhileTheyHaveTheKeyboard) {
    auto fire = make<CFireKeyDialog>();
    EXPECT_FALSE(marked(*fire, CFireKeyDialog::kSpeedArea));
    while (fire->focusWidget() != fire->speedEdit() && !marked(*fire, PopupFrame::kOkArea))
        tap(fire.get(), kTab);
    ASSERT_EQ(fire->focusWidget(), fire->speedEdit());
    EXPECT_TRUE(marked(*fire, CFireKeyDialog::kSpeedArea));
    tap(fire.get(), kTab);
    EXPECT_EQ(fire->focusWidget(), fire->timesEdit());
    EXPECT_TRUE(marked(*fire, CFireKeyDialog::kTimesArea));
    EXPECT_FALSE(marked(*fire, CFireKeyDialog::kSpeedArea));

    auto combo = make<CComboDialog>();
    EXPECT_FALSE(marked(*combo, CComboDialog::kFirstKeyArea));
    QLineEdit* first = combo->firstKeyEdit();
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    ASSERT_EQ(combo->focusWidget(), first);
    EXPECT_TRUE(marked(*combo, CComboDialog::kFirstKeyArea));
    EXPECT_FALSE(marked(*combo, CComboDialog::kSecondKeyArea));
    QLineEdit* second = combo->secondKeyEdit();
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    EXPECT_TRUE(marked(*combo, CComboDialog::kSecondKeyArea));
    EXPECT_FALSE(marked(*combo, CComboDialog::kFirstKeyArea));
}

TEST_F(PopupKeyboard, EveryPopupHasANamedAccessibleTreeInEachLanguage) {
    for (Language language :
         {Language::English, Language::SimplifiedChinese, Language::TraditionalChinese}) {
        std::vector<std::unique_ptr<PopupFrame>> popups;
        popups.push_back(make<CWindowsDialog>(language));
        popups.push_back(make<CMediaDialog>(language));
        popups.push_back(make<CFireKeyDialog>(language));
        popups.push_back(make<CSingleDialog>(language));
        popups.push_back(make<CComboDialog>(language));
        popups.push_back(make<CDelayTimeDialog>(language));
        popups.push_back(makeMacro(language));
        popups.push_back(makeSkins(language));
        popups.push_back(makeProfiles(language));
        for (auto& popup : popups) {
            QAccessibleInterface* root = QAccessible::queryAccessibleInterface(popup.get());
            ASSERT_NE(root, nullptr);
            SCOPED_TRACE(root->text(QAccessible::Name).toStdString());
            EXPECT_EQ(root->role(), QAccessible::Dialog);
            EXPECT_FALSE(root->text(QAccessible::Name).isEmpty());
            const PaintedControls controls = popup->controls();
            ASSERT_EQ(root->childCount(), int(controls.size()));
            for (int i = 0; i < root->childCount(); ++i) {
                QAccessibleInterface* child = root->child(i);
                ASSERT_NE(child, nullptr);
                EXPECT_NE(child->role(), QAccessible::NoRole);
                EXPECT_NE(child->role(), QAccessible::Client);
                EXPECT_FALSE(child->text(QAccessible::Name).isEmpty()) << i;
                EXPECT_EQ(child->parent(), root);
            }
            // The last three are OK, Cancel and close, in the popup's language.
            const UiTexts texts(language);
            const int n = root->childCount();
            EXPECT_EQ(root->child(n - 3)->text(QAccessible::Name), texts.qtext(ui_text::kOk));
            EXPECT_EQ(root->child(n - 2)->text(QAccessible::Name), texts.qtext(ui_text::kCancel));
            EXPECT_EQ(root->child(n - 1)->text(QAccessible::Name), texts.qtext(AccessText::Close));
            EXPECT_EQ(root->child(n - 1)->role(), QAccessible::Button);
        }
    }
}

TEST_F(PopupKeyboard, AccessibleStatesFollowThePopupAndChangesAreAnnounced) {
    std::vector<std::pair<QAccessible::Event, QString>> heard;
    setAccessibleListener([&](QAccessibleEvent* event) {
        QAccessibleInterface* iface = event->accessibleInterface();
        heard.emplace_back(event->type(), iface ? iface->text(QAccessible::Name) : QString());
    });
    auto dialog = makeMacro();
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(dialog.get());
    dialog->grab();
    // The opener, then the three ticks.
    QAccessibleInterface* opener = root->child(0);
    EXPECT_EQ(opener->role(), QAccessible::ComboBox);
    EXPECT_TRUE(opener->text(QAccessible::Name).startsWith(UiTexts().qtext(ui_text::kSelectMacro)));
    std::vector<QAccessibleInterface*> ticks{root->child(1), root->child(2), root->child(3)};
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(ticks[size_t(m)]->role(), QAccessible::RadioButton);
        EXPECT_EQ(ticks[size_t(m)]->text(QAccessible::Name), dialog->modeText(m + 1));
        EXPECT_EQ(bool(ticks[size_t(m)]->state().checked), m == 0);
    }

    // Focus and choice from the keyboard: the states follow, the changes are heard.
    tap(dialog.get(), kTab);
    tap(dialog.get(), kDown);
    dialog->grab();
    EXPECT_TRUE(ticks[1]->state().checked);
    EXPECT_FALSE(ticks[0]->state().checked);
    EXPECT_TRUE(ticks[1]->state().focused || !dialog->isActiveWindow());
    EXPECT_EQ(root->focusChild(), ticks[1]);
    const auto heardOf = [&](QAccessible::Event type, const QString& name) {
        return std::count(heard.begin(), heard.end(), std::pair{type, name});
    };
    EXPECT_GE(heardOf(QAccessible::Focus, dialog->modeText(2)), 1);
    EXPECT_GE(heardOf(QAccessible::StateChanged, dialog->modeText(2)), 1);

    // The default action works the control as Space does.
    auto* action = ticks[2]->actionInterface();
    ASSERT_NE(action, nullptr);
    ASSERT_FALSE(action->actionNames().isEmpty());
    action->doAction(action->actionNames().first());
    EXPECT_EQ(dialog->result().repeatMode, 3);

    // An open list: its opener is expanded and the list is a child with the entries.
    auto combo = make<CComboDialog>();
    QAccessibleInterface* comboRoot = QAccessible::queryAccessibleInterface(combo.get());
    QAccessibleInterface* modifiers = comboRoot->child(0);
    EXPECT_FALSE(modifiers->state().expanded);
    tap(combo.get(), kSpace);
    EXPECT_TRUE(modifiers->state().expanded);
    QAccessibleInterface* list = comboRoot->child(comboRoot->childCount() - 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->childCount(), 8);
    tap(combo.get(), kDown);
    tap(combo.get(), kEnter);
    EXPECT_FALSE(modifiers->state().expanded);
    EXPECT_TRUE(modifiers->text(QAccessible::Name).endsWith("Left Shift"));
    // The key boxes speak for themselves: the edits, named.
    EXPECT_EQ(comboRoot->child(1)->text(QAccessible::Name), "First key");
    EXPECT_EQ(comboRoot->child(2)->text(QAccessible::Name), "Second key");

    // The single key box tells the key it holds.
    auto single = make<CSingleDialog>();
    tap(single.get(), kA);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(single.get())->child(0);
    EXPECT_EQ(box->role(), QAccessible::EditableText);
    EXPECT_EQ(box->text(QAccessible::Value), "A");
    EXPECT_TRUE(box->text(QAccessible::Name).endsWith("A"));
    setAccessibleListener({});
}

}  // namespace
}  // namespace rx
