// The macro half of page 2 driven as a user drives it: keys with their scan codes sent to the
// window, clicks and pointer moves at the page's client rectangles, the delay popup and the
// entry menu answered while they are up; then what the lists show, what record.ini and the
// macro slots hold, and what was drawn.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSpontaneKeyEvent>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "macros/macro_store.h"
#include "platform/key_names.h"
#include "profile/profile_record.h"
#include "support/files.h"
#include "support/window_fixture.h"
#include "ui/dialogs/delay_time_dialog.h"
#include "ui/main/advanced_settings_page.h"
#include "ui/main/macro_editor.h"
#include "ui/main/main_canvas.h"
#include "ui/main/temp_list.h"

namespace rx {
namespace {

namespace layout = rx::layout;
using test::RecordedMessages;

const QColor kTextColour(255, 200, 0);

// Stands in for the main window around the editor: paints the canvas, hands clicks and hover
// to the editor, and hides on Enter and Esc as the main window does.
class Host : public QWidget {
  public:
    explicit Host(MainCanvas& canvas) : canvas_(canvas) {
        setFixedSize(880, 660);
        setMouseTracking(true);
        setWindowTitle(QStringLiteral("RX-240"));
    }
    MacroEditor* editor = nullptr;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, canvas_.image());
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && editor) editor->click(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!editor) return;
        const int target = editor->hoverTarget(event->position().toPoint());
        if (target >= 0)
            editor->setHot(target);
        else
            editor->clearHot();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            event->key() == Qt::Key_Escape) {
            hide();
            return;
        }
        QWidget::keyPressEvent(event);
    }

  private:
    MainCanvas& canvas_;
};

struct Key {
    int inputCode;
    int qtKey;
    const char* text;
};
const Key kA{KEY_A, Qt::Key_A, "a"};
const Key kB{KEY_B, Qt::Key_B, "b"};
const Key kEnter{KEY_ENTER, Qt::Key_Return, "\r"};
const Key kEscape{KEY_ESC, Qt::Key_Escape, "\x1b"};
const Key kLeftCtrl{KEY_LEFTCTRL, Qt::Key_Control, ""};
const Key kPause{KEY_PAUSE, Qt::Key_Pause, ""};

struct MacroPage {
    QTemporaryDir dir;
    ProfileRecord record;
    ButtonCaptions captions;
    UiTexts texts;
    RecordedMessages messages;
    SkinState skin;
    std::unique_ptr<MainCanvas> canvas;
    std::unique_ptr<Host> host;
    std::unique_ptr<MacroEditor> editor;

    // record.ini as given (none when null).
    explicit MacroPage(const char* recordIni = nullptr, Language language = Language::English)
        : texts(language) {
        test::widgetsApp();
        skin.folder = dir.filePath("Skins/Test");
        skin.name = "Test";
        skin.textColour = kTextColour;
        test::writeTestSkin(skin.folder);
        test::writePicture(skin.folder + "/delay-time.png", {400, 300}, test::kMain);
        if (recordIni) writeRecordIni(recordIni);
        canvas = std::make_unique<MainCanvas>(skin, texts);
        canvas->deferCanvas({880, 660});
        host = std::make_unique<Host>(*canvas);
        PageContext context;
        context.window = host.get();
        context.canvas = canvas.get();
        context.record = &record;
        context.captions = &captions;
        context.texts = &texts;
        context.messages = &messages;
        editor = std::make_unique<MacroEditor>(context, iniPath());
        host->editor = editor.get();
    }
    ~MacroPage() { host->editor = nullptr; }

    QString iniPath() const { return dir.filePath("record.ini"); }
    void writeRecordIni(const char* text) {
        QFile f(iniPath());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    }
    QByteArray recordIni() const {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Page 2 shown: drawn, controls made, the window active.
    void open() {
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        editor->build();
        canvas->drawPage(host.get(), 2, [this](QPainter& p) { editor->paint(p); });
    }

    QListWidget& macros() { return *editor->macroList(); }
    QListWidget& events() { return *editor->eventList(); }
    QStringList shown(QListWidget& list) {
        QStringList rows;
        for (int i = 0; i < list.count(); ++i) rows << list.item(i)->text();
        return rows;
    }
    QStringList entries() { return shown(events()); }

    void click(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        QWidget* target = host->childAt(p);
        if (!target) target = host.get();
        QTest::mouseClick(target, button, {}, target->mapFrom(host.get(), p));
    }
    void click(const layout::Box& box) { click(box.centre()); }
    void hover(QPoint p) {
        QWidget* target = host->childAt(p);
        if (!target) target = host.get();
        QTest::mouseMove(target, target->mapFrom(host.get(), p));
        QApplication::processEvents();
    }
    QPoint row(QListWidget& list, int r) {
        const QRect rect = list.visualItemRect(list.item(r));
        return list.viewport()->mapTo(host.get(), rect.center());
    }
    QPoint row(TempList* list, int r) { return list->rowRect(r).center(); }

    // A key as the window system delivers it: with its xkb keycode, to the focused window.
    static void send(QWindow* window, const Key& key, bool press, Qt::KeyboardModifiers mods = {},
                     bool autoRepeat = false, quint64 timestamp = 0) {
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key.qtKey, mods,
                        quint32(key.inputCode) + kXkbKeycodeOffset, 0, 0,
                        QString::fromLatin1(key.text), autoRepeat);
        if (timestamp) event.setTimestamp(timestamp);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::sendEvent(window, &event);
    }
    void press(const Key& key, Qt::KeyboardModifiers mods = {}, bool autoRepeat = false) {
        send(host->windowHandle(), key, true, mods, autoRepeat);
    }
    void release(const Key& key, Qt::KeyboardModifiers mods = {}, bool autoRepeat = false) {
        send(host->windowHandle(), key, false, mods, autoRepeat);
    }
    void tap(const Key& key) {
        press(key);
        release(key);
    }
    void ctrlBreak() {
        press(kLeftCtrl, Qt::ControlModifier);
        press(kPause, Qt::ControlModifier);
        release(kPause, Qt::ControlModifier);
        release(kLeftCtrl);
    }

    // Pixels of a rectangle of the canvas that are not the background's.
    int inked(const QRect& r, QColor background = test::kAdvanced) {
        const QImage& image = canvas->image();
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixelColor(x, y) != background) ++n;
        return n;
    }
    QColor pixel(QPoint p) { return canvas->image().pixelColor(p); }
    std::vector<uint8_t> slotBytes(int slot, int n) {
        const auto s = std::as_const(record).macroSlot(slot);
        return std::vector<uint8_t>(s.begin(), s.begin() + n);
    }
};

// Runs action while a modal dialog or a popup menu started by trigger is up; returns whether
// one came up. An unexpected one is closed so that the test cannot hang.
bool whileUp(const std::function<void()>& trigger, const std::function<void(QWidget*)>& action) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* up = QApplication::activePopupWidget();
        if (!up) up = QApplication::activeModalWidget();
        if (!up || !up->isVisible() || seen) return;
        seen = true;
        poll.stop();
        action(up);
    });
    poll.start();
    trigger();
    return seen;
}

const char* const kTwoMacros =
    "[Run]\nItemCount=3\nItem0=A   Dn\nItem1=50 ms\nItem2=A   Up\n"
    "[Jump]\nItemCount=2\nItem0=B   Dn\nItem1=80 ms\n";

TEST(MacroEditor, ControlsSitAtTheirRectanglesInTheSkinsColours) {
    MacroPage f(kTwoMacros);
    setMacroLoopCount(f.record.macroSlot(0), 7);
    f.open();
    // Each control is what the user finds at its rectangle.
    struct Case {
        const layout::Box& box;
        QWidget* control;
    };
    for (const Case& c : {Case{layout::kMacroList, f.editor->macroList()},
                          Case{layout::kEventList, f.editor->eventList()},
                          Case{layout::kMacroNameBox, f.editor->macroNameBox()},
                          Case{layout::kLoopTimesBox, f.editor->loopTimesBox()}}) {
        ASSERT_NE(c.control, nullptr);
        EXPECT_EQ(c.control->geometry(), c.box.rect());
        QWidget* found = f.host->childAt(c.box.centre());
        EXPECT_TRUE(found == c.control || c.control->isAncestorOf(found));
    }
    // The first macro shown, with its loop count from slot 0.
    EXPECT_EQ(f.shown(f.macros()), (QStringList{"Run", "Jump"}));
    EXPECT_EQ(test::pickedRow(f.macros()), 0);
    EXPECT_EQ(f.entries(), (QStringList{"A   Dn", "50 ms", "A   Up"}));
    EXPECT_EQ(f.editor->macroNameBox()->text(), "Run");
    EXPECT_EQ(f.editor->loopTimesBox()->text(), "7");
    EXPECT_EQ(f.editor->macroNameBox()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

    // The lists: skin text on RGB(2, 4, 5), no frame; the boxes: on black.
    const QImage list = f.events().grab().toImage();
    EXPECT_EQ(list.pixelColor(list.width() - 3, list.height() - 3), QColor(2, 4, 5));
    EXPECT_EQ(list.pixelColor(0, list.height() - 1), QColor(2, 4, 5));
    auto hasText = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == kTextColour) return true;
        return false;
    };
    EXPECT_TRUE(hasText(f.macros().grab().toImage()));
    const QImage box = f.editor->loopTimesBox()->grab().toImage();
    EXPECT_EQ(box.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(box.pixelColor(box.width() - 1, box.height() - 1), QColor(Qt::black));
    EXPECT_TRUE(hasText(box));

    // The captions are drawn inside their boxes; the mouse event box is black and empty.
    for (const layout::Box& caption :
         {layout::kMacroSettingTitle, layout::kSelectMacroCaption, layout::kKeyPressSequenceCaption,
          layout::kRecordOptionCaption, layout::kStartRecordingCaption,
          layout::kStopRecordingCaption, layout::kMacroNameCaption, layout::kLoopTimesCaption,
          layout::kRecordMouseEventCaption, layout::kInsertMouseEventCaption})
        EXPECT_GT(f.inked(caption.rect()), 20) << caption.left << "," << caption.top;
    EXPECT_EQ(f.inked(layout::kMouseEventBox.rect(), Qt::black), 0);
    EXPECT_EQ(f.pixel(layout::kMouseEventBox.topLeft()), QColor(Qt::black));
    // The text buttons on the skin's button picture.
    for (const layout::Box& b : {layout::kNewMacro, layout::kDeleteMacro, layout::kConfirmMacro})
        EXPECT_EQ(f.pixel(b.topLeft()), test::kButton);
}

// Names longer than their boxes: the list rows keep one height with Chinese names among Latin
// ones, a shortened row and the name box give the whole name as a tooltip, and the name box
// shows a name from its start.
TEST(MacroEditor, LongAndChineseNamesStayReadable) {
    const QString longName = QString::fromUtf8("连发射击宏第二版本测试");
    const QByteArray ini = "[Run]\nItemCount=1\nItem0=A   Dn\n[" + longName.toUtf8() +
                           "]\nItemCount=1\nItem0=B   Dn\n[Jump]\nItemCount=1\nItem0=C   Dn\n";
    MacroPage f(ini.constData());
    f.open();
    QListWidget& list = f.macros();
    ASSERT_EQ(f.shown(list), (QStringList{"Run", longName, "Jump"}));
    const int rowHeight = list.visualItemRect(list.item(0)).height();
    for (int r = 1; r < list.count(); ++r)
        EXPECT_EQ(list.visualItemRect(list.item(r)).height(), rowHeight) << r;
    EXPECT_EQ(list.visualItemRect(list.item(2)).top(),
              list.visualItemRect(list.item(0)).top() + 2 * rowHeight);
    // The Chinese row is as tall as its glyphs need: nothing of them is cut.
    EXPECT_GE(rowHeight, QFontMetrics(list.font()).boundingRect(longName).height());

    EXPECT_EQ(list.item(0)->toolTip(), QString());
    EXPECT_EQ(list.item(1)->toolTip(), longName);

    f.click(f.row(list, 1));
    QLineEdit* name = f.editor->macroNameBox();
    EXPECT_EQ(name->text(), longName);
    EXPECT_EQ(name->cursorPosition(), 0);
    EXPECT_EQ(name->toolTip(), longName);
    f.click(f.row(list, 0));
    EXPECT_EQ(name->toolTip(), QString());
}

TEST(MacroEditor, TextButtonsHoverAsOneGroup) {
    MacroPage f(kTwoMacros);
    f.open();
    const QPoint corner(2, 2);
    f.hover(layout::kNewMacro.centre());
    EXPECT_EQ(f.pixel(layout::kNewMacro.topLeft() + corner), test::kButtonOver);
    f.hover(layout::kConfirmMacro.centre());
    EXPECT_EQ(f.pixel(layout::kNewMacro.topLeft() + corner), test::kButton);
    EXPECT_EQ(f.pixel(layout::kConfirmMacro.topLeft() + corner), test::kButtonOver);
    // The caption is drawn again over the hover picture.
    EXPECT_GT(f.inked(layout::kConfirmMacro.rect().adjusted(10, 3, -10, -3), test::kButtonOver),
              10);
    f.hover({700, 600});
    EXPECT_EQ(f.pixel(layout::kConfirmMacro.topLeft() + corner), test::kButton);
    EXPECT_FALSE(f.editor->clearHot());
}

TEST(MacroEditor, RecordsKeysTypedIntoThePage) {
    MacroPage f(kTwoMacros);
    f.open();
    // The name box has the focus: recorded keys must not type into it.
    f.click(layout::kMacroNameBox);
    ASSERT_TRUE(f.editor->macroNameBox()->hasFocus());
    // How to stop is on the page before the start.
    const QImage hintBefore = f.canvas->image().copy(layout::kRecordingHint.rect());
    EXPECT_GT(f.inked(layout::kRecordingHint.rect()), 50);

    f.click(layout::kStartRecording);
    ASSERT_TRUE(f.editor->recording());
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0],
              std::make_pair(std::string("Start Recording"), std::string("RX-240")));
    EXPECT_EQ(f.host->windowTitle(), "Press Ctrl+Break key to stop recording");
    // The window has no title bar: the page says it too.
    EXPECT_GT(f.inked(layout::kRecordingHint.rect()), 50);
    EXPECT_TRUE(f.entries().isEmpty());

    // A key held since before the start (the Enter that closed the message): its release is
    // not this recording's.
    f.release(kEnter);
    // A held key: one press, its repeats dropped.
    f.press(kA);
    f.release(kA, {}, true);
    f.press(kA, {}, true);
    f.release(kA);
    // Tapped again: a second press.
    f.tap(kA);
    // Enter and Esc are keys of the macro; the window stays.
    f.tap(kEnter);
    f.tap(kEscape);
    EXPECT_TRUE(f.host->isVisible());
    EXPECT_EQ(f.editor->macroNameBox()->text(), "Run");
    // The last entry is selected as the list grows.
    EXPECT_EQ(test::pickedRow(f.events()), f.events().count() - 1);

    f.ctrlBreak();
    EXPECT_FALSE(f.editor->recording());
    EXPECT_EQ(f.host->windowTitle(), "RX-240");
    EXPECT_EQ(f.canvas->image().copy(layout::kRecordingHint.rect()), hintBefore);
    test::WindowFixture::pump();
    ASSERT_EQ(f.messages.shown.size(), 2u);
    EXPECT_EQ(f.messages.shown[1].first, "Stop Recording");
    const QStringList expected{"A   Dn",     "50 ms",  "A   Up",   "50 ms",      "A   Dn",
                               "50 ms",      "A   Up", "50 ms",    "Enter   Dn", "50 ms",
                               "Enter   Up", "50 ms",  "Esc   Dn", "50 ms",      "Esc   Up"};
    EXPECT_EQ(f.entries(), expected);
    EXPECT_EQ(f.editor->store().entries(), expected);

    // After the stop, keys reach the page again: typed into the box, Enter hides the window.
    QTest::keyClick(f.editor->macroNameBox(), Qt::Key_X, {}, 0);
    EXPECT_EQ(f.editor->macroNameBox()->text(), "Runx");
    f.press(kB);
    EXPECT_EQ(f.entries(), expected);
    f.press(kEnter);
    EXPECT_FALSE(f.host->isVisible());
}

// A key held on a busy X server: its repeats come as release/press pairs of one time, most
// without the repeat flag. The recording holds one press and one release.
TEST(MacroEditor, RepeatPairsOfOneTimeRecordOneHold) {
    MacroPage f(kTwoMacros);
    f.open();
    f.click(layout::kStartRecording);
    ASSERT_TRUE(f.editor->recording());
    QWindow* window = f.host->windowHandle();
    MacroPage::send(window, kA, true, {}, false, 5000);
    for (quint64 t = 5500; t < 7000; t += 33) {
        MacroPage::send(window, kA, false, {}, false, t);
        MacroPage::send(window, kA, true, {}, false, t);
    }
    MacroPage::send(window, kA, false, {}, false, 7010);
    f.ctrlBreak();
    EXPECT_EQ(f.entries(), QStringList({"A   Dn", "50 ms", "A   Up"}));
}

TEST(MacroEditor, KeysOfAnotherWindowAreNotRecorded) {
    MacroPage f(kTwoMacros);
    f.open();
    f.click(layout::kStartRecording);
    ASSERT_TRUE(f.editor->recording());
    QLineEdit other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    MacroPage::send(other.windowHandle(), kA, true);
    MacroPage::send(other.windowHandle(), kA, false);
    // It reached its own window, untouched, and the macro got nothing.
    EXPECT_EQ(other.text(), "a");
    EXPECT_TRUE(f.entries().isEmpty());
    other.close();
    f.host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.host.get()));
    f.tap(kB);
    EXPECT_EQ(f.entries(), (QStringList{"B   Dn", "50 ms", "B   Up"}));
}

TEST(MacroEditor, StartAndStopRefuseWhatTheyCannotDo) {
    struct Case {
        Language language;
        const char* blank;
        const char* notRecording;
    };
    for (const Case& c : {Case{Language::English, "Macro name is blank",
                               "It doesn’t start recording, unnecessary to press Stop key!"},
                          Case{Language::SimplifiedChinese, "宏名称为空",
                               "没有开始录制,点击停止录制按钮没有意义！"},
                          Case{Language::TraditionalChinese, "巨集名稱為空",
                               "沒有開始錄製，點擊停止錄製按鈕沒有意義！"}}) {
        MacroPage f(nullptr, c.language);
        f.open();
        SCOPED_TRACE(c.blank);
        // No macros: nothing to record into.
        f.click(layout::kStartRecording);
        EXPECT_FALSE(f.editor->recording());
        EXPECT_EQ(f.host->windowTitle(), "RX-240");
        // Stop without a recording: the warning alone, not "Stop Recording" before it.
        f.click(layout::kStopRecording);
        using Shown = std::vector<std::pair<std::string, std::string>>;
        EXPECT_EQ(f.messages.shown, (Shown{{c.blank, "Warning"}, {c.notRecording, "Warning"}}));
    }
}

TEST(MacroEditor, StopRecordingByItsButton) {
    MacroPage f(kTwoMacros);
    f.open();
    f.click(layout::kStartRecording);
    f.tap(kB);
    f.click(layout::kStopRecording);
    EXPECT_FALSE(f.editor->recording());
    EXPECT_EQ(f.host->windowTitle(), "RX-240");
    ASSERT_EQ(f.messages.shown.size(), 2u);
    EXPECT_EQ(f.messages.shown[1],
              std::make_pair(std::string("Stop Recording"), std::string("RX-240")));
    // Start again: a fresh list, and the first press has no delay before it.
    f.click(layout::kStartRecording);
    f.tap(kA);
    f.click(layout::kStopRecording);
    EXPECT_EQ(f.entries(), (QStringList{"A   Dn", "50 ms", "A   Up"}));
}

TEST(MacroEditor, InsertsMouseEventsFromTheDropList) {
    MacroPage f("[Run]\nItemCount=2\nItem0=A   Dn\nItem1=50 ms\n");
    f.open();
    f.click(layout::kMouseEventArea);
    TempList* list = f.editor->mouseEventList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry(), layout::kMouseEventList.rect());
    EXPECT_EQ(list->count(), 9);
    // A click on the box again closes it, and so does a click elsewhere on the page.
    f.click(layout::kMouseEventArea);
    QApplication::processEvents();
    EXPECT_EQ(f.editor->mouseEventList(), nullptr);
    f.click(layout::kMouseEventArea);
    ASSERT_NE(f.editor->mouseEventList(), nullptr);
    f.click(QPoint(600, 600));
    EXPECT_EQ(f.editor->mouseEventList(), nullptr);

    // The event list's selection follows the pointer: the event at index 0.
    f.hover(f.row(f.events(), 1));
    f.hover(f.row(f.events(), 0));
    EXPECT_EQ(test::pickedRow(f.events()), 0);
    f.click(layout::kMouseEventArea);
    list = f.editor->mouseEventList();
    ASSERT_NE(list, nullptr);
    // So does the open drop list's.
    f.hover(f.row(list, 2));
    EXPECT_EQ(list->currentRow(), 2);
    f.click(f.row(list, 0));  // "L-Button Click"
    QApplication::processEvents();
    EXPECT_EQ(f.entries(),
              (QStringList{"A   Dn", "50 ms", "L-Button   Dn", "50 ms", "L-Button   Up", "50 ms"}));
    EXPECT_EQ(test::pickedRow(f.events()), 2);
    EXPECT_EQ(f.editor->mouseEventList(), nullptr);
    EXPECT_EQ(f.editor->mouseEventText(), "L-Button Click");
    EXPECT_GT(f.inked(layout::kMouseEventBox.rect(), Qt::black), 20);

    // A press after the selected delay; nothing reaches record.ini before Confirm.
    f.hover(f.row(f.events(), 5));
    f.click(layout::kMouseEventArea);
    f.click(f.row(f.editor->mouseEventList(), 6));  // "R-Button   Up"
    EXPECT_EQ(f.entries().mid(6), (QStringList{"R-Button   Up", "50 ms"}));
    EXPECT_EQ(f.recordIni(), "[Run]\nItemCount=2\nItem0=A   Dn\nItem1=50 ms\n");
}

// What the delay popup gets: typed and OK, or closed when it is not the delay popup or when
// nothing is to be typed.
std::function<void(QWidget*)> typeDelay(const char* typed) {
    return [typed](QWidget* popup) {
        auto* dialog = qobject_cast<CDelayTimeDialog*>(popup);
        if (!dialog || !typed) {
            popup->close();
            return;
        }
        QTest::keyClicks(dialog->delayEdit(), typed);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, PopupFrame::kOkArea.center());
    };
}

TEST(MacroEditor, DoubleClickEditsADelayOnly) {
    MacroPage f(kTwoMacros);
    f.open();
    struct Case {
        int row;
        const char* typed;  // null: no dialog may come up
        const char* entry;
    };
    for (const Case& c : {Case{0, nullptr, "A   Dn"}, Case{2, nullptr, "A   Up"},
                          Case{1, "2345", "2345 ms"}, Case{1, "20000", "50 ms"}}) {
        SCOPED_TRACE(c.row);
        QListWidget& events = f.events();
        const QPoint at = events.visualItemRect(events.item(c.row)).center();
        QString title;
        const bool up =
            whileUp([&] { QTest::mouseDClick(events.viewport(), Qt::LeftButton, {}, at); },
                    typeDelay(c.typed));
        EXPECT_EQ(up, c.typed != nullptr);
        EXPECT_EQ(f.entries()[c.row], c.entry);
        EXPECT_EQ(f.entries().size(), 3);
    }
}

TEST(MacroEditor, TheEntryMenuDeletesOneLineInTheUsersLanguage) {
    struct Case {
        Language language;
        const char* deleteText;
    };
    for (const Case& c :
         {Case{Language::English, "Delete"}, Case{Language::SimplifiedChinese, "删除"},
          Case{Language::TraditionalChinese, "刪除"}}) {
        SCOPED_TRACE(c.deleteText);
        MacroPage f(kTwoMacros, c.language);
        f.open();
        QStringList offered;
        QColor menuBackground;
        const bool up = whileUp(
            [&] { f.click(f.row(f.events(), 0), Qt::RightButton); },
            [&](QWidget* popup) {
                auto* menu = qobject_cast<QMenu*>(popup);
                ASSERT_NE(menu, nullptr);
                for (QAction* a : menu->actions()) offered << a->text();
                const QImage shown = menu->grab().toImage();
                menuBackground = shown.pixelColor(shown.width() - 3, shown.height() - 3);
                QAction* first = menu->actions().value(0);
                ASSERT_NE(first, nullptr);
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(first).center());
            });
        EXPECT_TRUE(up);
        EXPECT_EQ(offered, QStringList{QString::fromUtf8(c.deleteText)});
        EXPECT_EQ(menuBackground, QColor(Qt::black));
        // The event went; its delay stayed.
        EXPECT_EQ(f.entries(), (QStringList{"50 ms", "A   Up"}));
    }
}

// The event list from the keyboard, in the main window: Enter or F2 on a delay opens its popup
// and on another event does nothing (the window stays), Delete removes the event, the Menu
// key and Shift+F10 open the entry menu.
TEST(MacroEditor, TheEventListWorksFromTheKeyboard) {
    test::WindowFixture f;
    test::writeFile(f.dir.filePath("record.ini"), kTwoMacros);
    test::writePicture(f.dir.filePath("Skins/Test/delay-time.png"), {400, 300}, test::kMain);
    CMurexDlg& w = f.start();
    w.onTrayClick();
    test::clickAt(w, layout::kPage2Button.centre());
    ASSERT_EQ(w.pageState(), 2);
    auto* page = dynamic_cast<AdvancedSettingsPage*>(w.page());
    ASSERT_NE(page, nullptr);
    QListWidget& events = *page->macroEditor().eventList();
    const auto entries = [&] {
        QStringList rows;
        for (int i = 0; i < events.count(); ++i) rows << events.item(i)->text();
        return rows;
    };
    ASSERT_EQ(entries(), (QStringList{"A   Dn", "50 ms", "A   Up"}));
    events.setFocus();

    struct Case {
        Qt::Key key;
        int row;
        const char* typed;  // null: no popup may come up
        const char* entry;
    };
    for (const Case& c :
         {Case{Qt::Key_Return, 1, "300", "300 ms"}, Case{Qt::Key_F2, 1, "70", "70 ms"},
          Case{Qt::Key_Enter, 0, nullptr, "A   Dn"}}) {
        SCOPED_TRACE(c.row);
        events.setCurrentRow(c.row);
        const bool up = whileUp([&] { QTest::keyClick(&events, c.key); }, typeDelay(c.typed));
        EXPECT_EQ(up, c.typed != nullptr);
        EXPECT_EQ(entries()[c.row], c.entry);
        EXPECT_TRUE(w.isVisible());
    }

    // Delete takes the event, not its delay.
    events.setCurrentRow(0);
    QTest::keyClick(&events, Qt::Key_Delete);
    EXPECT_EQ(entries(), (QStringList{"70 ms", "A   Up"}));
    // The menu from the keyboard, at the row.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        const int before = events.count();
        events.setCurrentRow(0);
        QStringList offered;
        const bool up =
            whileUp([&] { QTest::keyClick(&events, key, modifiers); },
                    [&](QWidget* popup) {
                        auto* menu = qobject_cast<QMenu*>(popup);
                        ASSERT_NE(menu, nullptr);
                        for (QAction* a : menu->actions()) offered << a->text();
                        // It starts on its entry, and is in the accessible tree: an open menu
                        // among the application's children, as it names the application its parent.
                        EXPECT_TRUE(QTest::qWaitFor(
                            [&] { return menu->activeAction() == menu->actions().value(0); }));
                        QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
                        QAccessibleInterface* m = QAccessible::queryAccessibleInterface(menu);
                        EXPECT_EQ(m->parent(), app);
                        const int i = app->indexOfChild(m);
                        EXPECT_GE(i, 0);
                        EXPECT_EQ(app->child(i), m);
                        menu->close();
                    });
        EXPECT_TRUE(up);
        EXPECT_EQ(offered, QStringList{"Delete"});
        EXPECT_EQ(events.count(), before);
    }
    EXPECT_TRUE(w.isVisible());
}

TEST(MacroEditor, LoopTimesGoIntoTheSlotAtOnce) {
    MacroPage f(kTwoMacros);
    f.open();
    QLineEdit* box = f.editor->loopTimesBox();
    f.click(layout::kLoopTimesBox);
    ASSERT_TRUE(box->hasFocus());
    struct Case {
        const char* typed;
        const char* shown;
        std::vector<uint8_t> bytes;
    };
    for (const Case& c : {Case{"300", "300", {0x01, 0x2C}}, Case{"70000", "1", {0x00, 0x01}},
                          Case{"65535", "65535", {0xFF, 0xFF}}, Case{"0", "1", {0x00, 0x01}},
                          Case{"4x2", "42", {0x00, 0x2A}}}) {
        SCOPED_TRACE(c.typed);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(f.slotBytes(0, 2), c.bytes);
    }
    // The second macro's count goes into its own slot.
    f.click(f.row(f.macros(), 1));
    box->selectAll();
    QTest::keyClicks(box, "9");
    EXPECT_EQ(f.slotBytes(1, 2), (std::vector<uint8_t>{0x00, 0x09}));
    EXPECT_EQ(f.slotBytes(0, 2), (std::vector<uint8_t>{0x00, 0x2A}));
    // Emptied to type anew: the slot holds 1 meanwhile, and the box shows it when left empty.
    f.click(layout::kLoopTimesBox);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(f.slotBytes(1, 2), (std::vector<uint8_t>{0x00, 0x01}));
    f.click(layout::kMacroNameBox);
    EXPECT_EQ(box->text(), "1");
}

TEST(MacroEditor, NewDeleteAndConfirmReachRecordIni) {
    MacroPage f("[Run]\nItemCount=1\nItem0=A   Dn\n");
    // What an earlier macro left in the slot the new one takes.
    setMacroLoopCount(f.record.macroSlot(1), 0x1234);
    f.open();
    QLineEdit* name = f.editor->macroNameBox();

    // A blank name is refused.
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    f.click(layout::kNewMacro);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].first, "Macro name is blank");
    // An existing name in other letters too.
    QTest::keyClicks(name, "RUN");
    f.click(layout::kNewMacro);
    ASSERT_EQ(f.messages.shown.size(), 2u);
    EXPECT_EQ(f.messages.shown[1].first, "Macro name already exists");

    name->selectAll();
    QTest::keyClicks(name, "Fire");
    f.click(layout::kNewMacro);
    EXPECT_EQ(f.shown(f.macros()), (QStringList{"Run", "Fire"}));
    EXPECT_EQ(test::pickedRow(f.macros()), 1);
    EXPECT_TRUE(f.entries().isEmpty());
    // A new macro runs once until told otherwise.
    EXPECT_EQ(f.editor->loopTimesBox()->text(), "1");
    EXPECT_EQ(f.slotBytes(1, 2), (std::vector<uint8_t>{0x00, 0x01}));
    EXPECT_EQ(f.recordIni(), "[Run]\nItemCount=1\nItem0=A   Dn\n");

    f.click(layout::kStartRecording);
    f.tap(kB);
    f.click(layout::kStopRecording);
    f.click(layout::kConfirmMacro);
    EXPECT_TRUE(
        f.recordIni().contains("[Fire]\nItemCount=3\nItem0=B   Dn\nItem1=50 ms\n"
                               "Item2=B   Up\n"))
        << f.recordIni().toStdString();
    EXPECT_EQ(f.slotBytes(1, 6), (std::vector<uint8_t>{0x00, 0x01, 0x05, 0x05, 0x80, 0x05}));

    // Delete the first: gone from the list and the file.
    f.click(f.row(f.macros(), 0));
    EXPECT_EQ(f.entries(), QStringList{"A   Dn"});
    f.click(layout::kDeleteMacro);
    EXPECT_EQ(f.shown(f.macros()), QStringList{"Fire"});
    EXPECT_EQ(name->text(), "");
    EXPECT_FALSE(f.recordIni().contains("[Run]"));
    EXPECT_TRUE(f.recordIni().contains("[Fire]"));
    // Nothing selected now: no recording into nowhere.
    f.click(layout::kStartRecording);
    EXPECT_FALSE(f.editor->recording());
    EXPECT_EQ(f.messages.shown.back().first, "Macro name is blank");
}

// Names the macro page refuses, each with its message; the list and record.ini stay as they were.
TEST(MacroEditor, NewRefusesNamesThatCannotBeMacros) {
    QByteArray twelve;
    for (int k = 1; k <= 12; ++k) twelve += "[M" + QByteArray::number(k) + "]\nItemCount=0\n";
    const std::string notStorable = macroText(MacroText::NameNotStorable, Language::English);
    const struct {
        const char* what;
        QByteArray recordIni;
        QString name;
        std::string message;
        std::string caption;
    } cases[] = {
        {"blank", kTwoMacros, "   ", "Macro name is blank", "RX-240"},
        {"an escape", kTwoMacros, QStringLiteral("f\u001bc"), notStorable, "RX-240"},
        {"a C1 control", kTwoMacros, QStringLiteral("f\u0085c"), notStorable, "RX-240"},
        {"DEL", kTwoMacros, QStringLiteral("f\u007f"), notStorable, "RX-240"},
        {"a tab inside", kTwoMacros, "a\tb", notStorable, "RX-240"},
        {"a lone surrogate", kTwoMacros, QString("f") + QChar(0xD800), notStorable, "RX-240"},
        {"a bracket", kTwoMacros, "[x]", notStorable, "RX-240"},
        {"there in other letters", kTwoMacros, "jUMP", "Macro name already exists", "RX-240"},
        {"a thirteenth", twelve, "Fresh", "Macro numbers up to 12.", "Warning"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MacroPage f(c.recordIni.constData());
        f.open();
        const QStringList macros = f.shown(f.macros());
        // Pasted, as the box takes what it is given.
        f.editor->macroNameBox()->setText(c.name);
        f.click(layout::kNewMacro);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].first, c.message);
        EXPECT_EQ(f.messages.shown[0].second, c.caption);
        EXPECT_EQ(f.shown(f.macros()), macros);
        f.click(layout::kConfirmMacro);
        EXPECT_EQ(f.recordIni(), c.recordIni);
    }
}

TEST(MacroEditor, LeavingThePageEndsARecordingAndDropsWhatWasNotConfirmed) {
    MacroPage f(kTwoMacros);
    f.open();
    const QByteArray before = f.recordIni();
    f.editor->macroNameBox()->setText("Spare");
    f.click(layout::kNewMacro);
    f.click(layout::kStartRecording);
    f.tap(kA);
    f.click(layout::kMouseEventArea);
    ASSERT_NE(f.editor->mouseEventList(), nullptr);
    const size_t messages = f.messages.shown.size();

    f.editor->teardown();
    EXPECT_FALSE(f.editor->recording());
    EXPECT_EQ(f.host->windowTitle(), "RX-240");
    EXPECT_EQ(f.messages.shown.size(), messages);
    EXPECT_EQ(f.editor->macroList(), nullptr);
    EXPECT_EQ(f.editor->mouseEventList(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.host->findChildren<QListWidget*>().size(), 0);
    EXPECT_EQ(f.host->findChildren<QLineEdit*>().size(), 0);
    // Keys reach the window again.
    f.press(kEnter);
    EXPECT_FALSE(f.host->isVisible());

    f.open();
    EXPECT_EQ(f.shown(f.macros()), (QStringList{"Run", "Jump"}));
    EXPECT_EQ(f.entries(), (QStringList{"A   Dn", "50 ms", "A   Up"}));
    EXPECT_EQ(f.recordIni(), before);
}

// The editor in the real main window, page 2 opened by its button.
TEST(MacroEditor, InTheMainWindowRecordingKeepsEnterAndEscFromHidingIt) {
    test::WindowFixture f;
    QFile ini(f.dir.filePath("record.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Run]\nItemCount=0\n");
    ini.close();
    CMurexDlg& w = f.start();
    w.onTrayClick();
    auto click = [&](QPoint p) {
        QWidget* target = w.childAt(p);
        if (!target) target = &w;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&w, p));
    };
    click(layout::kPage2Button.centre());
    ASSERT_EQ(w.pageState(), 2);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* page = dynamic_cast<AdvancedSettingsPage*>(w.page());
    ASSERT_NE(page, nullptr);
    MacroEditor& editor = page->macroEditor();
    ASSERT_NE(editor.macroList(), nullptr);
    EXPECT_EQ(editor.macroList()->item(0)->text(), "Run");
    QWindow* window = w.windowHandle();

    click(layout::kStartRecording.centre());
    ASSERT_TRUE(editor.recording());
    for (const Key& key : {kEnter, kEscape}) {
        MacroPage::send(window, key, true);
        MacroPage::send(window, key, false);
    }
    EXPECT_TRUE(w.isVisible());
    MacroPage::send(window, kLeftCtrl, true, Qt::ControlModifier);
    MacroPage::send(window, kPause, true, Qt::ControlModifier);
    EXPECT_FALSE(editor.recording());
    click(layout::kConfirmMacro.centre());
    const QByteArray confirmed =
        "[Run]\nItemCount=7\nItem0=Enter   Dn\nItem1=50 ms\nItem2=Enter   Up\nItem3=50 ms\n"
        "Item4=Esc   Dn\nItem5=50 ms\nItem6=Esc   Up\n";
    auto fileNow = [&] {
        QFile file(f.dir.filePath("record.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(fileNow(), confirmed);

    // Page 1 in the middle of a recording: it ends, its keys are gone, the file is as it was.
    click(layout::kStartRecording.centre());
    MacroPage::send(window, kA, true);
    click(layout::kPage1Button.centre());
    ASSERT_EQ(w.pageState(), 1);
    EXPECT_EQ(w.windowTitle(), "RX-240");
    click(layout::kPage2Button.centre());
    MacroEditor& again = static_cast<AdvancedSettingsPage*>(w.page())->macroEditor();
    EXPECT_FALSE(again.recording());
    EXPECT_EQ(again.eventList()->count(), 7);
    EXPECT_EQ(fileNow(), confirmed);
    // Not recording: Enter is the window's again.
    MacroPage::send(window, kEnter, true);
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace rx
