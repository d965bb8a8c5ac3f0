// A macro from its recording to the mouse, through the window alone: recorded on page 2, a
// mouse click inserted, a delay changed, named and confirmed, bound to a button on page 1 with
// the macro key popup, and sent with OK.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSpontaneKeyEvent>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "macros/macro_codec.h"
#include "platform/key_names.h"
#include "profile/key_codes.h"
#include "skin/layout.h"
#include "support/window_fixture.h"
#include "ui/dialogs/delay_time_dialog.h"
#include "ui/dialogs/macro_dialog.h"
#include "ui/dialogs/popup_frame.h"
#include "ui/main/advanced_settings_page.h"
#include "ui/main/key_settings_page.h"
#include "ui/main/temp_list.h"

namespace rx {
namespace {

namespace layout = rx::layout;

void sendKey(QWindow* window, int inputCode, int qtKey, bool press, Qt::KeyboardModifiers mods = {},
             const QString& text = {}) {
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, mods,
                    quint32(inputCode) + kXkbKeycodeOffset, 0, 0, text);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::sendEvent(window, &event);
}

struct User {
    QWidget& w;
    void click(QPoint p) { test::clickAt(w, p); }
    void hover(QPoint p) {
        test::moveTo(w, p);
        test::WindowFixture::pump();
    }
    void doubleClick(QPoint p) { test::doubleClickAt(w, p); }
};

QPoint rowOf(QListWidget* list, QWidget& w, int row) {
    const QRect r = list->visualItemRect(list->item(row));
    return list->viewport()->mapTo(&w, r.center());
}

// Does what the user does in the next popup that comes up, then presses its OK.
void whenPopupOpens(QTimer& poll, const std::function<void(QWidget*)>& act) {
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&poll, act] {
        QWidget* popup = QApplication::activeModalWidget();
        if (!popup || !popup->isVisible()) return;
        poll.stop();
        act(popup);
        test::clickAt(*popup, PopupFrame::kOkArea.center());
    });
    poll.start();
}

TEST(MacroEndToEnd, RecordedOnPage2BoundOnPage1SentWithOk) {
    test::WindowFixture f;
    for (const char* picture : {"delay-time", "macro-key"})
        test::writePicture(f.dir.filePath(QString("Skins/Test/%1.png").arg(picture)), {400, 300},
                           test::kMain);
    CMurexDlg& w = f.start();
    w.onTrayClick();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    User user{w};

    // Page 2: a new macro named "Jump".
    user.click(layout::kPage2Button.centre());
    auto* page2 = dynamic_cast<AdvancedSettingsPage*>(w.page());
    ASSERT_NE(page2, nullptr);
    MacroEditor& editor = page2->macroEditor();
    QLineEdit* name = editor.macroNameBox();
    ASSERT_NE(name, nullptr);
    name->clear();
    QTest::keyClicks(name, "Jump");
    user.click(layout::kNewMacro.centre());
    ASSERT_EQ(editor.macroList()->count(), 1);
    ASSERT_EQ(test::pickedRow(*editor.macroList()), 0);

    // Recorded: A, then B, then Ctrl+Break.
    user.click(layout::kStartRecording.centre());
    ASSERT_TRUE(editor.recording());
    QWindow* window = w.windowHandle();
    for (const auto& [code, key, text] :
         {std::tuple{KEY_A, Qt::Key_A, "a"}, std::tuple{KEY_B, Qt::Key_B, "b"}}) {
        sendKey(window, code, key, true, {}, text);
        sendKey(window, code, key, false, {}, text);
    }
    sendKey(window, KEY_LEFTCTRL, Qt::Key_Control, true, Qt::ControlModifier);
    sendKey(window, KEY_PAUSE, Qt::Key_Pause, true, Qt::ControlModifier);
    sendKey(window, KEY_PAUSE, Qt::Key_Pause, false, Qt::ControlModifier);
    sendKey(window, KEY_LEFTCTRL, Qt::Key_Control, false);
    ASSERT_FALSE(editor.recording());
    QListWidget* events = editor.eventList();
    ASSERT_EQ(events->count(), 7);

    // A left click after the first event.
    user.hover(rowOf(events, w, 0));
    user.click(layout::kMouseEventArea.centre());
    TempList* drop = editor.mouseEventList();
    ASSERT_NE(drop, nullptr);
    user.hover(drop->rowRect(0).center());
    user.click(drop->rowRect(0).center());  // "L-Button Click"
    test::WindowFixture::pump();
    ASSERT_EQ(events->count(), 11);

    // The delay after the click becomes 120 ms.
    QTimer poll;
    whenPopupOpens(poll, [](QWidget* popup) {
        auto* delay = qobject_cast<CDelayTimeDialog*>(popup);
        ASSERT_NE(delay, nullptr);
        delay->delayEdit()->setText("120");
    });
    user.hover(rowOf(events, w, 3));
    user.doubleClick(rowOf(events, w, 3));
    test::WindowFixture::pump();
    QStringList shown;
    for (int i = 0; i < events->count(); ++i) shown << events->item(i)->text();
    const QStringList expected{"A   Dn",        "50 ms", "L-Button   Dn", "120 ms",
                               "L-Button   Up", "50 ms", "A   Up",        "50 ms",
                               "B   Dn",        "50 ms", "B   Up"};
    EXPECT_EQ(shown, expected);

    user.click(layout::kConfirmMacro.centre());
    QFile ini(f.dir.filePath("record.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray file = ini.readAll();
    EXPECT_TRUE(
        file.startsWith("[Jump]\nItemCount=11\nItem0=A   Dn\nItem1=50 ms\n"
                        "Item2=L-Button   Dn\nItem3=120 ms\n"))
        << file.toStdString();

    // Page 1: button 4 plays the macro.
    user.click(layout::kPage1Button.centre());
    QTimer poll2;
    whenPopupOpens(poll2, [](QWidget* popup) {
        auto* macro = qobject_cast<CMacroDialog*>(popup);
        ASSERT_NE(macro, nullptr);
        test::clickAt(*popup, CMacroDialog::kOpenerArea.center());
        QListWidget* list = macro->macroList()->list();
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
    });
    user.click(layout::buttonBox(4).centre());
    TempList* functions = w.keySettingsPage()->buttonList();
    ASSERT_NE(functions, nullptr);
    user.hover(functions->rowRect(13).center());
    user.click(functions->rowRect(13).center());  // "Macro Key"
    test::WindowFixture::pump();
    EXPECT_EQ(w.captions().modeA[3], "Macro Key-Jump");

    // OK: the mouse holds the macro as encoded from the events, and the button that plays it.
    user.click(layout::kOk.centre());
    const VirtualMouse::Memory m = f.mouse.memory();
    const ProfileRecord& r = w.profile().record;
    const auto slot = r.macroSlot(0);
    EXPECT_TRUE(std::equal(slot.begin(), slot.end(), m.macros[0].begin()));
    // Loop count 1, big-endian, then the events as encoded from what the list showed.
    EXPECT_EQ(m.macros[0][0], 0x00);
    EXPECT_EQ(m.macros[0][1], 0x01);
    const std::vector<uint8_t> encoded = encodeMacroEvents(expected);
    ASSERT_FALSE(encoded.empty());
    EXPECT_TRUE(std::equal(encoded.begin(), encoded.end(), m.macros[0].begin() + 2));
    const size_t at = size_t(MatrixEntryForSlot(3)) * 4;
    EXPECT_EQ(m.keyMatrices[0][at], 0x09);
    EXPECT_EQ(m.keyMatrices[0][at + 2], 1);     // the mouse counts macros from 1
    EXPECT_TRUE(f.messages.shown.size() >= 2);  // the start and stop messages
}

}  // namespace
}  // namespace rx
