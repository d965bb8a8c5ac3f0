// Both pages of the main window driven from the keyboard alone: keys as the window system
// delivers them to the window, then what the record, config.bin, record.ini, the desktop's
// pointer settings and the virtual mouse hold, and what the window shows over its picture.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSpontaneKeyEvent>
#include <QTimer>
#include <QWindow>
#include <utility>

#include "platform/key_names.h"
#include "platform/pointer_settings.h"
#include "profile/config_file.h"
#include "profile/dpi_tables.h"
#include "profile/key_choice.h"
#include "profile/key_codes.h"
#include "skin/layout.h"
#include "support/window_fixture.h"
#include "ui/dialogs/windows_dialog.h"
#include "ui/main/advanced_settings_page.h"
#include "ui/main/key_settings_page.h"
#include "ui/main/macro_editor.h"
#include "ui/main/temp_list.h"
#include "ui/main/window_keyboard.h"

namespace rx {
namespace {

namespace layout = rx::layout;
using test::WindowFixture;

// The fixture's text colour (str.ini), which the focus mark is drawn in.
const QColor kTextColour(255, 200, 0);

// A desktop with every pointer setting, kept in memory.
struct MemoryPointer : PointerSettings {
    bool precisionOn = false;
    int speed = 10, lines = 3, doubleClick = 500;
    bool available(PointerSetting) const override { return true; }
    std::optional<bool> precision() override { return precisionOn; }
    std::optional<int> mouseSpeed() override { return speed; }
    std::optional<int> scrollLines() override { return lines; }
    std::optional<int> doubleClickMs() override { return doubleClick; }
    bool setPrecision(bool on) override { return precisionOn = on, true; }
    bool setMouseSpeed(int s) override { return speed = s, true; }
    bool setScrollLines(int l) override { return lines = l, true; }
    bool setDoubleClickMs(int ms) override { return doubleClick = ms, true; }
};

struct Keyboard : WindowFixture {
    MemoryPointer pointer;

    CMurexDlg& open(Language language = Language::English) {
        MainWindowServices services{
            DataPaths(dir.path()), &mouse, &messages, &notifier, true, language};
        services.pointer = &pointer;
        window = std::make_unique<CMurexDlg>(services);
        window->initialise();
        window->onTrayClick();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    CMurexDlg& w() { return *window; }
    ProfileRecord& record() { return window->profile().record; }
    KeySettingsPage& page1() { return *window->keySettingsPage(); }
    MacroEditor& editor() {
        return dynamic_cast<AdvancedSettingsPage*>(window->page())->macroEditor();
    }

    // A key pressed and released, delivered to the window as the window system delivers it: to
    // whichever of its controls has the keyboard.
    void key(int qtKey, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(window->windowHandle(), Qt::Key(qtKey), mods);
    }
    void type(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(window->windowHandle(), *c);
    }
    // The id of the control that has the keyboard, empty when none has.
    QString focused() {
        const PaintedControls c = window->keyboard().controls();
        const int i = window->keyboard().focusIndex(c);
        return i < 0 ? QString() : c[size_t(i)].id;
    }
    // Tab until id has the focus; a whole round without it fails.
    void tabTo(const QString& id) {
        for (int n = 0; n < 80; ++n) {
            if (focused() == id) return;
            key(Qt::Key_Tab);
        }
        FAIL() << "Tab never reached " << id.toStdString();
    }
    // The ids Tab (or Shift+Tab) stops at from the current focus, once round.
    QStringList round(bool forward) {
        QStringList ids;
        for (int n = 0; n < 80; ++n) {
            key(forward ? Qt::Key_Tab : Qt::Key_Backtab);
            if (!ids.isEmpty() && focused() == ids.first()) break;
            ids << focused();
        }
        return ids;
    }
    QByteArray savedRecord() {
        QFile config(configFilePath(dir.path()));
        return config.open(QIODevice::ReadOnly) ? config.readAll().mid(1) : QByteArray();
    }
    QByteArray file(const char* name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The window as it shows on the screen, the focus mark included.
    QImage shown() { return window->grab().toImage(); }
};

QByteArray bytesOf(const ProfileRecord& r) {
    return QByteArray(reinterpret_cast<const char*>(r.data()), ProfileRecord::kSize);
}

// A key with its xkb keycode, as the recorder names keys by it.
void send(QWindow* window, QEvent::Type type, int inputCode, int qtKey,
          Qt::KeyboardModifiers mods = {}, const char* text = "") {
    QKeyEvent event(type, qtKey, mods, quint32(inputCode) + kXkbKeycodeOffset, 0, 0,
                    QString::fromLatin1(text));
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::sendEvent(window, &event);
}
void tap(QWindow* window, int inputCode, int qtKey, const char* text) {
    send(window, QEvent::KeyPress, inputCode, qtKey, {}, text);
    send(window, QEvent::KeyRelease, inputCode, qtKey, {}, text);
}

TEST(WindowKeyboard, TabGoesThroughPage1InTheOrderOfThePicture) {
    Keyboard f;
    f.open();
    const ProfileRecord& r = f.record();
    EXPECT_EQ(f.focused(), "");
    // A radio group is one stop, at its chosen button; the other groups at their first.
    const int rate = r.reportRate() == 8   ? 1
                     : r.reportRate() == 4 ? 2
                     : r.reportRate() == 2 ? 3
                                           : 4;
    int firstColour = 1;
    while (!r.loopColourEnabled(firstColour - 1)) ++firstColour;
    QStringList expected = {"skins", "hide", "exit", "page1", "page2", "profiles"};
    for (int k = 1; k <= 7; ++k) expected << QStringLiteral("button%1").arg(k);
    expected << "modeA"
             << "default" << QStringLiteral("rate%1").arg(rate);
    for (int n = 1; n <= 4; ++n)
        expected << QStringLiteral("stage%1").arg(n) << QStringLiteral("stageTick%1").arg(n);
    expected << "effectMode"
             << "effectParameter" << QStringLiteral("colour%1").arg(firstColour) << "colourTick1"
             << "ledStage"
             << "led1"
             << "ok"
             << "apply"
             << "cancel"
             << "web";
    EXPECT_EQ(f.round(true), expected);
    EXPECT_EQ(f.focused(), "skins");  // round again
    // Shift+Tab goes the same way back.
    QStringList back = f.round(false);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, expected);
}

// The arrows move inside a group and set a slider; a radio button is chosen on the way.
TEST(WindowKeyboard, ArrowsMoveInGroupsAndSetSliders) {
    Keyboard f;
    f.open();
    ProfileRecord& r = f.record();
    r.setReportRate(8);  // 125 Hz, the first cell
    r.setDpiLevel(2, 3);
    r.setStageEnabled(2, true);
    f.w().initPage(2);
    f.w().initPage(1);

    f.tabTo("rate1");
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.focused(), "rate2");
    EXPECT_EQ(r.reportRate(), 4);
    f.key(Qt::Key_End);
    EXPECT_EQ(r.reportRate(), 1);
    f.key(Qt::Key_Right);  // no further than the last
    EXPECT_EQ(f.focused(), "rate4");

    struct Case {
        int key;
        int level;  // index after the key
    };
    f.tabTo("stage3");
    for (const Case c : {Case{Qt::Key_Up, 4}, Case{Qt::Key_Right, 5}, Case{Qt::Key_Down, 4},
                         Case{Qt::Key_Home, 0}, Case{Qt::Key_Left, 0}, Case{Qt::Key_End, 11}}) {
        f.key(c.key);
        EXPECT_EQ(r.dpiLevel(2), c.level) << c.key;
        EXPECT_EQ(f.focused(), "stage3");
    }

    // The LED cells: the arrows only move, Space toggles.
    r.setLedOption(0, 0);
    f.tabTo("led1");
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.focused(), "led3");
    EXPECT_EQ(r.ledOption(0), 0);
    f.key(Qt::Key_Space);
    EXPECT_EQ(r.ledOption(0), 0x04);
    // Mode B is chosen as the arrow reaches it.
    f.tabTo("modeA");
    f.key(Qt::Key_Right);
    EXPECT_EQ(r.currentMode(), Mode::B);
    // Tab leaves a group where it was left: the LED cells at cell 3.
    f.tabTo("led3");
}

// Button 3's function, a DPI stage's level and a loop colour's tick set from the keyboard, then
// OK: the mouse and config.bin hold exactly those changes.
TEST(WindowKeyboard, Page1ByKeyboardAloneReachesTheMouseAndTheFiles) {
    Keyboard f;
    CMurexDlg& w = f.open();
    const ProfileRecord before = f.record();
    ProfileRecord expected = before;

    f.tabTo("button3");
    f.key(Qt::Key_Space);
    ASSERT_EQ(f.page1().openButton(), 3);
    // The list opens at the button's function.
    EXPECT_EQ(f.page1().buttonList()->currentRow(), before.functionType(Mode::A, 2));
    f.key(Qt::Key_Home);
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.page1().buttonList(), nullptr);
    EXPECT_EQ(f.focused(), "button3");
    ChooseFunction(expected, Mode::A, 2, 1);  // "Right Click"

    f.tabTo("stage2");
    f.key(Qt::Key_Up);
    expected.setDpiLevel(1, uint8_t(before.dpiLevel(1) + 1));

    f.tabTo("colourTick1");
    for (int k = 1; k < 5; ++k) f.key(Qt::Key_Right);
    EXPECT_EQ(f.focused(), "colourTick5");
    f.key(Qt::Key_Space);
    expected.setLoopColourEnabled(4, before.loopColourEnabledByte(4) == 0);

    f.tabTo("ok");
    f.key(Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(f.messages.shown.empty());

    EXPECT_EQ(bytesOf(f.record()), bytesOf(expected));
    EXPECT_EQ(f.savedRecord(), bytesOf(expected));
    const VirtualMouse::Memory& m = f.mouse.memory();
    EXPECT_EQ(m.keyMatrices[0], BuildKeyMatrix(expected, Mode::A));
    EXPECT_EQ(m.dpi, buildDpiBlock(expected, 0));
    EXPECT_EQ(m.led0, buildLedBlock0(expected));
    EXPECT_TRUE(f.file("str.ini").contains("Item3=Right Click"));
}

// A button's popup reached and worked from the keyboard alone: the list of the Windows
// functions opened with Space, gone through with the arrows, picked with Enter, OK reached
// with Tab and pressed with Enter. The key goes where the window system sends it: to the
// popup while it is up.
TEST(WindowKeyboard, APopupIsWorkedFromTheKeyboardAlone) {
    Keyboard f;
    const QString skin = f.dir.filePath("Skins/Test");
    test::writePicture(skin + "/windows-key.png", {400, 312}, test::kMain);
    test::writePicture(skin + "/button-normal.png", {105, 21}, test::kMain);
    test::writePicture(skin + "/button-over.png", {105, 21}, test::kMain);
    test::writePicture(skin + "/button-close-normal.png", {18, 18}, test::kMain);
    test::writePicture(skin + "/button-close-over.png", {18, 18}, test::kMain);
    CMurexDlg& w = f.open();
    ProfileRecord expected = f.record();

    // The popup runs modally inside the pick: once it is up, only keys work it.
    QStringList seenFocus;
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* popup = qobject_cast<CWindowsDialog*>(QApplication::activeModalWidget());
        if (!popup || !popup->isVisible() || seen) return;
        seen = true;
        poll.stop();
        const auto press = [&](int k) { QTest::keyClick(popup->windowHandle(), Qt::Key(k)); };
        // It opens on its list.
        seenFocus << popup->focusedControl();
        press(Qt::Key_Space);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        seenFocus << popup->pickedText();
        press(Qt::Key_Tab);
        seenFocus << popup->focusedControl();
        press(Qt::Key_Return);
    });
    poll.start();
    f.tabTo("button4");
    f.key(Qt::Key_Space);
    ASSERT_NE(f.page1().buttonList(), nullptr);
    f.key(Qt::Key_Home);
    for (int row = 0; row < int(FunctionType::Windows); ++row) f.key(Qt::Key_Down);
    f.key(Qt::Key_Return);
    ASSERT_TRUE(seen);
    const QString third = CWindowsDialog::entryTexts(Language::English)[2];
    EXPECT_EQ(seenFocus,
              (QStringList{QString("list%1").arg(CWindowsDialog::kListId), third, "ok"}));
    ChooseWindows(expected, Mode::A, 3, WindowsChoice{2});
    EXPECT_EQ(bytesOf(f.record()), bytesOf(expected));
    EXPECT_EQ(f.focused(), "button4");

    f.tabTo("ok");
    f.key(Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(f.mouse.memory().keyMatrices[0], BuildKeyMatrix(expected, Mode::A));
    EXPECT_TRUE(f.file("str.ini").contains(("Item4=" + third).toUtf8()));
}

// "DPI Switch" has no function of its own: the keys go on into its action list.
TEST(WindowKeyboard, DpiSwitchIsChosenThroughItsActionList) {
    Keyboard f;
    f.open();
    f.tabTo("button5");
    f.key(Qt::Key_Return);
    ASSERT_NE(f.page1().buttonList(), nullptr);
    f.key(Qt::Key_Home);
    for (int row = 0; row < 6; ++row) f.key(Qt::Key_Down);
    // Highlighting the row opens the action list beside it, as the pointer over it does.
    ASSERT_NE(f.page1().dpiActionList(), nullptr);
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.page1().buttonList(), nullptr);
    EXPECT_EQ(f.record().functionType(Mode::A, 4), 6);
    EXPECT_EQ(f.record().dpiSwitchKind(Mode::A, 4), 2);
    EXPECT_EQ(f.w().captions().modeA[4], "DPI -");
}

// Enter and Esc hide the window unless a focused control or an open list takes them.
TEST(WindowKeyboard, EnterAndEscapeAreTheWindowsUnlessAControlOrListTakesThem) {
    struct Case {
        const char* what;
        std::function<void(Keyboard&)> before;
        int key;
        bool visible;
        std::function<void(Keyboard&)> check;
    };
    auto none = [](Keyboard&) {};
    const Case cases[] = {
        {"nothing focused, Enter", none, Qt::Key_Return, false, none},
        {"nothing focused, Esc", none, Qt::Key_Escape, false, none},
        {"Mode B focused, Enter",
         [](Keyboard& f) {
             f.tabTo("modeA");
             f.key(Qt::Key_Right);
             f.key(Qt::Key_Left);
         },
         Qt::Key_Enter, true, [](Keyboard& f) { EXPECT_EQ(f.record().currentMode(), Mode::A); }},
        {"a list opened from the keyboard, Esc",
         [](Keyboard& f) {
             f.tabTo("effectMode");
             f.key(Qt::Key_Space);
             ASSERT_NE(f.page1().lighting().modeList(), nullptr);
         },
         Qt::Key_Escape, true,
         [](Keyboard& f) { EXPECT_EQ(f.page1().lighting().modeList(), nullptr); }},
        {"a list opened with the mouse, Esc",
         [](Keyboard& f) {
             test::clickAt(f.w(), layout::kStageBox.centre());
             ASSERT_NE(f.page1().lighting().stageList(), nullptr);
         },
         Qt::Key_Escape, true,
         [](Keyboard& f) { EXPECT_EQ(f.page1().lighting().stageList(), nullptr); }},
        {"a control clicked after the keyboard was used, Enter",
         [](Keyboard& f) {
             f.tabTo("default");
             test::clickAt(f.w(), layout::reportRateCell(1).centre());
         },
         Qt::Key_Return, false, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keyboard f;
        f.open();
        c.before(f);
        f.key(c.key);
        EXPECT_EQ(f.w().isVisible(), c.visible);
        c.check(f);
    }
}

// The sliders and ticks of page 2, then a new macro named, recorded and confirmed, and OK: the
// desktop, record.ini, config.bin and the mouse hold what the keys set.
TEST(WindowKeyboard, Page2ByKeyboardAloneReachesTheDesktopAndTheFiles) {
    Keyboard f;
    QFile ini(f.dir.filePath("record.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Run]\nItemCount=1\nItem0=A   Dn\n");
    ini.close();
    CMurexDlg& w = f.open();
    f.key(Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(w.pageState(), 2);
    EXPECT_EQ(f.focused(), "page2");
    ProfileRecord& r = f.record();
    ASSERT_EQ(r.pointerSpeed(), 6);  // speed 10 read from the desktop

    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.focused(), "profiles");  // beside the page tabs
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.focused(), "slider1");
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Right);
    EXPECT_EQ(r.pointerSpeed(), 8);
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.focused(), "precision");
    f.key(Qt::Key_Space);
    EXPECT_TRUE(r.enhancePrecision());
    f.key(Qt::Key_Tab);
    f.key(Qt::Key_Left);
    EXPECT_EQ(r.scrollLines(), 2);
    f.tabTo("slider3");
    f.key(Qt::Key_End);
    EXPECT_EQ(r.doubleClick(), 11);

    // The macro editor's own controls take the keyboard in their turn.
    f.key(Qt::Key_Tab);
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.focused(), "macroList");
    EXPECT_EQ(QApplication::focusWidget(), f.editor().macroList());
    f.tabTo("macroName");
    EXPECT_EQ(QApplication::focusWidget(), f.editor().macroNameBox());
    f.key(Qt::Key_A, Qt::ControlModifier);
    f.type("Kbd");
    EXPECT_EQ(f.editor().macroNameBox()->text(), "Kbd");
    f.tabTo("newMacro");
    EXPECT_EQ(QApplication::focusWidget(), &w);
    f.key(Qt::Key_Space);
    ASSERT_EQ(f.editor().macroList()->count(), 2);
    EXPECT_EQ(f.editor().macroList()->item(1)->text(), "Kbd");
    EXPECT_FALSE(f.file("record.ini").contains("[Kbd]"));

    // Recording takes every key, Tab and Space too, until Ctrl+Break.
    f.tabTo("startRecording");
    f.key(Qt::Key_Space);
    ASSERT_TRUE(f.editor().recording());
    QWindow* window = w.windowHandle();
    tap(window, KEY_TAB, Qt::Key_Tab, "\t");
    tap(window, KEY_SPACE, Qt::Key_Space, " ");
    EXPECT_EQ(f.focused(), "startRecording");
    send(window, QEvent::KeyPress, KEY_LEFTCTRL, Qt::Key_Control, Qt::ControlModifier);
    send(window, QEvent::KeyPress, KEY_PAUSE, Qt::Key_Pause, Qt::ControlModifier);
    ASSERT_FALSE(f.editor().recording());
    EXPECT_EQ(f.editor().eventList()->count(), 7);

    f.tabTo("confirmMacro");
    f.key(Qt::Key_Return);
    EXPECT_TRUE(f.file("record.ini")
                    .contains("[Kbd]\nItemCount=7\nItem0=Tab   Dn\nItem1=50 ms\nItem2=Tab   Up\n"))
        << f.file("record.ini").toStdString();

    f.tabTo("ok");
    f.key(Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(f.pointer.speed, speedForPosition(8));
    EXPECT_TRUE(f.pointer.precisionOn);
    EXPECT_EQ(f.pointer.lines, 2);
    EXPECT_EQ(f.pointer.doubleClick, doubleClickMsForPosition(11));
    EXPECT_EQ(f.savedRecord(), bytesOf(r));
    const auto slot = std::as_const(r).macroSlot(1);
    EXPECT_TRUE(std::equal(slot.begin(), slot.end(), f.mouse.memory().macros[1].begin()));
}

// Ctrl+Tab and Ctrl+1 / Ctrl+2 switch the page from wherever the keyboard is, a real control of
// page 2 included; the page tab has the focus then.
TEST(WindowKeyboard, CtrlTabAndCtrlDigitsSwitchThePage) {
    Keyboard f;
    CMurexDlg& w = f.open();
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int page;
    };
    for (const Case c :
         {Case{Qt::Key_Tab, Qt::ControlModifier, 2}, Case{Qt::Key_Tab, Qt::ControlModifier, 1},
          Case{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
          Case{Qt::Key_1, Qt::ControlModifier, 1}, Case{Qt::Key_1, Qt::ControlModifier, 1},
          Case{Qt::Key_2, Qt::ControlModifier, 2}}) {
        f.key(c.key, c.mods);
        EXPECT_EQ(w.pageState(), c.page);
        EXPECT_EQ(f.focused(), QStringLiteral("page%1").arg(c.page));
    }
    // From the macro name box, which keeps its other keys.
    f.tabTo("macroName");
    f.key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(w.pageState(), 1);
    EXPECT_EQ(QApplication::focusWidget(), &w);
}

// The focus mark is drawn over the picture round the focused control, in the skin's text
// colour, only once the keyboard moved the focus; the canvas never carries it.
TEST(WindowKeyboard, TheFocusMarkShowsRoundEachKindOfControl) {
    Keyboard f;
    CMurexDlg& w = f.open();
    const QImage canvas = w.canvas().image().copy();
    auto coreLeft = [](const layout::Box& b) { return QPoint(b.left - 2, (b.top + b.bottom) / 2); };
    const QImage before = f.shown();
    struct Case {
        const char* id;
        layout::Box box;
    };
    for (const Case& c :
         {Case{"page2", layout::kPage2Button}, Case{"button3", layout::buttonBox(3)},
          Case{"modeA", layout::kModeA}, Case{"stageTick2", layout::stageTick(2)},
          Case{"effectMode", layout::kModeBox}, Case{"led1", layout::ledCell(1)},
          Case{"cancel", layout::kCancel}}) {
        SCOPED_TRACE(c.id);
        f.tabTo(c.id);
        const QImage now = f.shown();
        EXPECT_EQ(now.pixelColor(coreLeft(c.box)), kTextColour);
        EXPECT_NE(before.pixelColor(coreLeft(c.box)), kTextColour);
    }
    EXPECT_EQ(w.canvas().image(), canvas);
    // A click hides the mark: the window shows its picture alone again.
    test::clickAt(w, {150, 600});
    EXPECT_EQ(f.shown().pixelColor(coreLeft(layout::kCancel)),
              w.canvas().image().pixelColor(coreLeft(layout::kCancel)));
    // A stage is marked as a whole column.
    f.tabTo("stage1");
    const layout::Box top = layout::levelCell(1, KeySettingsPage::levelsShown(0));
    EXPECT_EQ(f.shown().pixelColor(QPoint(top.left + 4, top.top - 2)), kTextColour);
}

}  // namespace
}  // namespace rx
