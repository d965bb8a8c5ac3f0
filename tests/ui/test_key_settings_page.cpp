// Page 1 driven as a user drives it: clicks and pointer moves at the window's client
// rectangles, popups answered by a script, and what ends up in the record, the captions,
// str.ini, config.bin and the virtual mouse.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QDialog>
#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSpontaneKeyEvent>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <deque>
#include <functional>

#include "platform/key_names.h"
#include "profile/button_captions.h"
#include "profile/config_file.h"
#include "profile/dpi_tables.h"
#include "profile/key_codes.h"
#include "skin/layout.h"
#include "support/window_fixture.h"
#include "ui/dialogs/button_dialogs.h"
#include "ui/dialogs/combo_dialog.h"
#include "ui/dialogs/macro_dialog.h"
#include "ui/main/key_settings_page.h"

namespace rx {
namespace {

using test::kPane;
using test::kTick;
using test::WindowFixture;
namespace layout = rx::layout;

// Pictures of page 1's controls, each its own colour so a pixel tells which one shows.
const QColor kBoxNormal(40, 40, 120);
const QColor kBoxOver(80, 80, 240);
const QColor kSmallBox(60, 60, 60);
const QColor kRateDark(0, 60, 0);
const QColor kRateLight(0, 250, 0);
const QColor kCellDark(70, 0, 70);
const QColor kCellLight(250, 0, 250);

void writePage1Pictures(const QString& folder) {
    using test::writePicture;
    writePicture(folder + "/DropdownBox-normal.png", {211, 21}, kBoxNormal);
    writePicture(folder + "/DropdownBox-over.png", {211, 21}, kBoxOver);
    writePicture(folder + "/DropdownBox.png", {85, 16}, kSmallBox);
    writePicture(folder + "/slider-RP-dark.png", {70, 11}, kRateDark);
    writePicture(folder + "/slider-RP-light.png", {70, 11}, kRateLight);
    writePicture(folder + "/slider-DPI-dark.png", {16, 16}, kCellDark);
    writePicture(folder + "/slider-DPI-light.png", {16, 16}, kCellLight);
}

// The popups, answered from a queue; an empty answer is Cancel.
struct ScriptedDialogs : ButtonDialogs {
    std::deque<std::optional<Picked<WindowsChoice>>> windows;
    std::deque<std::optional<Picked<MediaChoice>>> media;
    std::deque<std::optional<Picked<FireKeyChoice>>> fire;
    std::deque<std::optional<SingleKeyChoice>> single;
    std::deque<std::optional<ComboKeyChoice>> combo;
    std::deque<std::optional<Picked<MacroKeyChoice>>> macro;
    std::deque<std::optional<QColor>> colours;
    int colourAsked = 0;
    QColor colourShown;  // what the last chooser opened on
    // Called as each popup comes up.
    std::function<void()> onShow;

    template <class T>
    std::optional<T> next(std::deque<std::optional<T>>& q) {
        if (onShow) onShow();
        if (q.empty()) return std::nullopt;
        auto v = q.front();
        q.pop_front();
        return v;
    }
    std::optional<Picked<WindowsChoice>> chooseWindows(QWidget*) override { return next(windows); }
    std::optional<Picked<MediaChoice>> chooseMedia(QWidget*) override { return next(media); }
    std::optional<Picked<FireKeyChoice>> chooseFireKey(QWidget*) override { return next(fire); }
    std::optional<SingleKeyChoice> chooseSingleKey(QWidget*) override { return next(single); }
    std::optional<ComboKeyChoice> chooseComboKey(QWidget*) override { return next(combo); }
    std::optional<Picked<MacroKeyChoice>> chooseMacroKey(QWidget*) override { return next(macro); }
    std::optional<QColor> chooseColour(const QColor& current, QWidget*) override {
        ++colourAsked;
        colourShown = current;
        return next(colours);
    }
};

struct Page1 : WindowFixture {
    ScriptedDialogs dialogs;

    explicit Page1(uint8_t sensorType = 0) : WindowFixture(sensorType) {
        writePage1Pictures(dir.filePath("Skins/Test"));
    }

    // scripted: the popups answer from the queues; otherwise the real popups open.
    CMurexDlg& open(bool scripted = true, Language language = Language::English) {
        MainWindowServices services{
            DataPaths(dir.path()), &mouse, &messages, &notifier, true, language};
        if (scripted) services.dialogs = &dialogs;
        window = std::make_unique<CMurexDlg>(services);
        window->initialise();
        window->onTrayClick();
        return *window;
    }
    CMurexDlg& w() { return *window; }
    // The page drawn again from the record, after a test changed the record itself.
    void rebuild() {
        window->initPage(2);
        window->initPage(1);
    }
    ProfileRecord& record() { return window->profile().record; }
    KeySettingsPage& page() { return *window->keySettingsPage(); }

    // A press and release at a client point, delivered to whatever is there: the window or
    // one of its open lists.
    void click(QPoint p) { test::clickAt(*window, p); }
    void click(const layout::Box& box) { click(box.centre()); }
    void hover(QPoint p) {
        test::moveTo(*window, p);
        pump();
    }
    // A row of an open list, as the user sees it.
    QPoint row(TempList* list, int r) { return list->rowRect(r).center(); }

    // Opens button k's list and picks entry r of it.
    void pick(int button, int r) {
        click(layout::buttonBox(button));
        TempList* list = page().buttonList();
        ASSERT_NE(list, nullptr) << "button " << button;
        hover(row(list, r));
        click(row(list, r));
        pump();
    }
    void pickDpiAction(int button, int kind) {
        click(layout::buttonBox(button));
        ASSERT_NE(page().buttonList(), nullptr);
        hover(row(page().buttonList(), 6));
        TempList* actions = page().dpiActionList();
        ASSERT_NE(actions, nullptr);
        click(row(actions, kind - 1));
        pump();
    }
    QRgb pixel(QPoint p) { return window->canvas().image().pixel(p); }
    QString caption(Mode m, int slot) { return captionsOf(window->captions(), m)[slot]; }
};

// Entry positions in a button's function list.
enum Entry {
    kLeft = 0,
    kRight = 1,
    kMid = 2,
    kForward = 3,
    kBackward = 4,
    kTriple = 5,
    kDpi = 6,
    kRgb = 7,
    kWindows = 8,
    kMedia = 9,
    kFire = 10,
    kSingle = 11,
    kCombo = 12,
    kMacro = 13,
    kShift = 14,
    kOff = 15,
};

TEST(KeySettingsPage, DrawsTheRecordAndTheSensorsLevels) {
    struct Case {
        uint8_t sensor;
        int levels;
    };
    // A sensor type outside the tables shows type 0's twelve levels.
    EXPECT_EQ(KeySettingsPage::levelsShown(9), 12);
    for (const Case c : {Case{0, 12}, Case{1, 8}}) {
        Page1 f(c.sensor);
        f.open();
        EXPECT_EQ(KeySettingsPage::levelsShown(c.sensor), c.levels);
        f.record().setStageEnabled(1, true);
        f.record().setDpiLevel(1, 2);
        f.rebuild();
        SCOPED_TRACE(testing::Message() << "sensor type " << int(c.sensor));
        // Stage 2 lit up to its level, dark above, only as many cells as the table has.
        EXPECT_EQ(f.pixel(layout::levelCell(2, 3).centre()), kCellLight.rgb());
        EXPECT_EQ(f.pixel(layout::levelCell(2, 4).centre()), kCellDark.rgb());
        EXPECT_EQ(f.pixel(layout::levelCell(2, c.levels).centre()), kCellDark.rgb());
        if (c.levels < 12) {
            EXPECT_EQ(f.pixel(layout::levelCell(2, 12).centre()), test::kBasic.rgb());
        }
        EXPECT_EQ(f.pixel(layout::stageTick(2).centre()), kTick.rgb());
        // The boxes show their captions over the box picture.
        EXPECT_EQ(f.pixel(layout::buttonBox(1).topLeft()), kBoxNormal.rgb());
        EXPECT_EQ(f.caption(Mode::A, 0), "Left Click");
    }
}

// A skin may draw the wells of the fewest levels in its page picture and every level's apart:
// a sensor then shows the wells it has, also where a stage is drawn again.
TEST(KeySettingsPage, TheDpiWellsFollowTheSensor) {
    const QColor kWells(200, 120, 20);
    // Between the cells of levels 10 and 11 of stage 1, inside the stage's column.
    const QPoint gap(layout::levelCell(1, 10).left + 6, layout::levelCell(1, 10).top - 1);
    // Between columns, at level 11.
    const QPoint between(layout::levelCell(1, 11).right + 4, layout::levelCell(1, 11).top + 8);
    struct Case {
        uint8_t sensor;
        bool wellsPicture;
        QColor expected;
    };
    for (const Case c :
         {Case{0, true, kWells}, Case{1, true, test::kBasic}, Case{0, false, test::kBasic}}) {
        SCOPED_TRACE(int(c.sensor));
        Page1 f(c.sensor);
        if (c.wellsPicture)
            test::writePicture(f.dir.filePath("Skins/Test/slider-DPI-wells.png"),
                               layout::kDpiWellsArea.rect().size(), kWells);
        f.open();
        EXPECT_EQ(f.pixel(gap), c.expected.rgb());
        EXPECT_EQ(f.pixel(between), c.expected.rgb());
        // A click on a cell draws its stage again.
        f.click(layout::levelCell(1, 2));
        f.pump();
        EXPECT_EQ(f.record().dpiLevel(0), 1);
        EXPECT_EQ(f.pixel(gap), c.expected.rgb());
    }
}

TEST(KeySettingsPage, TheOnlyLeftClickKeepsItsListClosed) {
    Page1 f;
    f.open();
    // Button 1 the only "Left Click" of both modes (slots 9-11 count too).
    for (Mode m : {Mode::A, Mode::B})
        for (int slot = 1; slot < 12; ++slot) f.record().setFunctionType(m, slot, 15);
    f.click(layout::buttonBox(1));
    EXPECT_EQ(f.page().buttonList(), nullptr);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].first, "Left key must be selected!");
    EXPECT_EQ(f.messages.shown[0].second, "Warning");

    // With a second "Left Click" on button 2, button 1's list opens; then button 2 is the
    // only one left when button 1 becomes "Forward".
    f.pick(2, kLeft);
    f.click(layout::buttonBox(1));
    EXPECT_EQ(f.page().openButton(), 1);
    f.click(f.row(f.page().buttonList(), kForward));
    f.click(layout::buttonBox(2));
    EXPECT_EQ(f.page().buttonList(), nullptr);
    EXPECT_EQ(f.messages.shown.size(), 2u);
    // The guard looks at the shown mode only: in "Mode B" button 1 still has the only one.
    f.click(layout::kModeB);
    f.click(layout::buttonBox(2));
    EXPECT_EQ(f.page().openButton(), 2);
}

// Every way a pick could take a mode's last "Left Click" shows the warning and changes nothing:
// the factory profile's button 1 in either mode, and Shift, which goes to both modes, on a
// button that holds the other mode's only one.
TEST(KeySettingsPage, NoPickTakesAModesLastLeftClick) {
    struct Case {
        const char* what;
        std::function<void(ProfileRecord&)> before;
        Mode shown;
        int button;
        int entry;  // -1: the list is not even opened
    };
    auto secondLeftInA = [](ProfileRecord& r) { r.setFunctionType(Mode::A, 1, 0); };
    auto secondLeftInB = [](ProfileRecord& r) { r.setFunctionType(Mode::B, 1, 0); };
    const Case cases[] = {
        {"factory, button 1 of A", [](ProfileRecord&) {}, Mode::A, 1, -1},
        {"factory, button 1 of B", [](ProfileRecord&) {}, Mode::B, 1, -1},
        {"Shift from A takes B's only one", secondLeftInA, Mode::A, 1, kShift},
        {"Shift from B takes A's only one", secondLeftInB, Mode::B, 1, kShift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page1 f;
        f.open();
        c.before(f.record());
        if (c.shown == Mode::B) f.click(layout::kModeB);
        const ProfileRecord before = f.record();
        const ButtonCaptions captions = f.w().captions();
        f.click(layout::buttonBox(c.button));
        if (c.entry >= 0) {
            TempList* list = f.page().buttonList();
            ASSERT_NE(list, nullptr);
            f.hover(f.row(list, c.entry));
            f.click(f.row(list, c.entry));
            f.pump();
        }
        EXPECT_EQ(f.page().buttonList(), nullptr);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].first, "Left key must be selected!");
        EXPECT_EQ(f.messages.shown[0].second, "Warning");
        EXPECT_EQ(f.record(), before);
        EXPECT_EQ(f.w().captions().modeA, captions.modeA);
        EXPECT_EQ(f.w().captions().modeB, captions.modeB);
    }
}

TEST(KeySettingsPage, ShiftIsHeldInBothModes) {
    Page1 f;
    f.open();
    // A free Shift goes to both modes, with both captions.
    f.pick(3, kShift);
    for (Mode m : {Mode::A, Mode::B}) {
        EXPECT_EQ(f.record().functionType(m, 2), 14);
        EXPECT_EQ(f.caption(m, 2), "Shift");
    }
    // A second Shift in the same mode changes nothing.
    f.pick(5, kShift);
    EXPECT_EQ(f.record().functionType(Mode::A, 4), 4);
    EXPECT_EQ(f.caption(Mode::A, 4), "Backward");
    // Replaced while "Mode B" is shown: the new function goes to both modes.
    f.click(layout::kModeB);
    EXPECT_EQ(f.record().currentMode(), Mode::B);
    f.pick(3, kForward);
    for (Mode m : {Mode::A, Mode::B}) {
        EXPECT_EQ(f.record().functionType(m, 2), 3);
        EXPECT_EQ(f.caption(m, 2), "Forward");
    }
    // Without Shift, a pick in "Mode B" leaves "Mode A" alone.
    f.pick(4, kTriple);
    EXPECT_EQ(f.record().functionType(Mode::B, 3), 5);
    EXPECT_EQ(f.record().functionType(Mode::A, 3), 3);
    EXPECT_EQ(f.caption(Mode::A, 3), "Forward");
}

TEST(KeySettingsPage, DpiSwitchOnlyThroughItsActionList) {
    Page1 f;
    f.open();
    f.click(layout::buttonBox(4));
    TempList* list = f.page().buttonList();
    ASSERT_NE(list, nullptr);
    // "DPI Switch" itself stores nothing and the list stays open.
    f.click(f.row(list, kDpi));
    EXPECT_EQ(f.page().buttonList(), list);
    EXPECT_EQ(f.record().functionType(Mode::A, 3), 3);
    // Hovering another row closes the action list, hovering "DPI Switch" opens it beside it.
    f.hover(f.row(list, kMid));
    EXPECT_EQ(f.page().dpiActionList(), nullptr);
    f.hover(f.row(list, kDpi));
    TempList* actions = f.page().dpiActionList();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->geometry().left(), list->rowRect(kDpi).right() + 1);
    EXPECT_EQ(actions->geometry().top(), list->rowRect(kDpi).top());
    EXPECT_EQ(actions->geometry().size(), QSize(60, 60));
    EXPECT_EQ(actions->count(), 3);
    f.click(f.row(actions, 1));  // "DPI -"
    f.pump();
    EXPECT_EQ(f.page().buttonList(), nullptr);
    EXPECT_EQ(f.page().dpiActionList(), nullptr);
    EXPECT_EQ(f.record().functionType(Mode::A, 3), 6);
    EXPECT_EQ(f.record().dpiSwitchKind(Mode::A, 3), 2);
    EXPECT_EQ(f.caption(Mode::A, 3), "DPI -");
    EXPECT_EQ(f.record().functionType(Mode::B, 3), 3);  // the other mode is not touched
}

TEST(KeySettingsPage, DialogEntriesStoreWhatTheirPopupReturns) {
    Page1 f;
    f.open();
    f.dialogs.single.push_back(SingleKeyChoice{"Right Ctrl"});
    f.dialogs.combo.push_back(ComboKeyChoice{"Left Ctrl", "A", ""});
    f.dialogs.fire.push_back(Picked<FireKeyChoice>{{1, 20, 0}, "B"});
    f.dialogs.media.push_back(Picked<MediaChoice>{{2}, "Play/Pause"});
    f.dialogs.windows.push_back(Picked<WindowsChoice>{{0}, "Calculator"});
    f.dialogs.macro.push_back(Picked<MacroKeyChoice>{{1, 2}, "Jump"});
    struct Case {
        int button;
        int entry;
        const char* caption;
    };
    const Case cases[] = {
        {2, kSingle, "Single Key-Right Ctrl"},
        {3, kCombo, "Combo Key-Left Ctrl+A"},
        {4, kFire, "Fire Key-B"},
        {5, kMedia, "Multimedia-Play/Pause"},
        {6, kWindows, "Calculator"},
        {7, kMacro, "Macro Key-Jump"},
    };
    // The list is gone before the popup comes, not left open under it.
    int shown = 0;
    f.dialogs.onShow = [&] {
        ++shown;
        for (TempList* list : f.w().findChildren<TempList*>()) EXPECT_FALSE(list->isVisible());
    };
    for (const Case& c : cases) {
        f.pick(c.button, c.entry);
        EXPECT_EQ(f.record().functionType(Mode::A, c.button - 1), c.entry) << c.caption;
        EXPECT_EQ(f.caption(Mode::A, c.button - 1), c.caption);
        EXPECT_EQ(f.page().buttonList(), nullptr);
    }
    EXPECT_EQ(f.record().singleKeyUsage(Mode::A, 1), 0xE4);
    EXPECT_EQ(f.record().comboModifier(Mode::A, 2), 0x01);
    EXPECT_EQ(f.record().comboKey1(Mode::A, 2), 0x04);
    EXPECT_EQ(f.record().fireSpeed(Mode::A, 3), 20);
    EXPECT_EQ(f.record().macroNumber(Mode::A, 6), 1);
    EXPECT_EQ(f.record().macroRepeat(Mode::A, 6), 1);  // the popup's mode less one
    EXPECT_EQ(shown, 6);
    f.dialogs.onShow = nullptr;

    // A popup closed without OK changes nothing at all.
    const ProfileRecord before = f.record();
    const ButtonCaptions captionsBefore = f.w().captions();
    for (int entry : {kSingle, kCombo, kFire, kMedia, kWindows, kMacro}) f.pick(2, entry);
    EXPECT_EQ(f.record(), before);
    EXPECT_EQ(f.w().captions().modeA, captionsBefore.modeA);
    EXPECT_EQ(f.caption(Mode::A, 1), "Single Key-Right Ctrl");
}

TEST(KeySettingsPage, DefaultResetsSlotsZeroToEightOfBothModes) {
    Page1 f;
    f.open();
    f.click(layout::kModeB);
    f.pick(2, kTriple);
    for (Mode m : {Mode::A, Mode::B})
        for (int slot = 0; slot < 12; ++slot) f.record().setFunctionType(m, slot, 10);
    f.record().setFireSpeed(Mode::B, 10, 77);
    f.record().setReportRate(4);

    f.click(layout::kDefault);
    const uint8_t expected[9] = {0, 1, 2, 3, 4, 7, 6, 15, 15};
    for (Mode m : {Mode::A, Mode::B}) {
        for (int slot = 0; slot < 9; ++slot)
            EXPECT_EQ(f.record().functionType(m, slot), expected[slot]) << slot;
        for (int slot = 9; slot < 12; ++slot) EXPECT_EQ(f.record().functionType(m, slot), 10);
        EXPECT_EQ(f.record().dpiSwitchKind(m, 6), 3);
        EXPECT_EQ(f.caption(m, 1), "Right Click");
        EXPECT_EQ(f.caption(m, 6), "DPI Loop");
        EXPECT_EQ(f.caption(m, 8), "Key Off");
    }
    EXPECT_EQ(f.record().fireSpeed(Mode::B, 10), 77);
    EXPECT_EQ(f.record().reportRate(), 4);
    EXPECT_EQ(f.record().currentMode(), Mode::B);
}

TEST(KeySettingsPage, ReportRateAndDpiCells) {
    Page1 f(1);  // an 8-level sensor
    f.open();
    // Report rate cells store their codes and move the light.
    const uint8_t codes[4] = {8, 4, 2, 1};
    for (int i = 0; i < 4; ++i) {
        f.click(layout::reportRateCell(i));
        EXPECT_EQ(f.record().reportRate(), codes[i]);
        EXPECT_EQ(f.pixel(layout::reportRateCell(i).centre()), kRateLight.rgb());
        EXPECT_EQ(f.pixel(layout::reportRateCell((i + 1) % 4).centre()), kRateDark.rgb());
    }
    // Cell 10 does not exist on an 8-level sensor; cell 5 sets index 4 and lights 1-5.
    f.record().setDpiLevel(0, 1);
    f.click(layout::levelCell(1, 10));
    EXPECT_EQ(f.record().dpiLevel(0), 1);
    f.click(layout::levelCell(1, 5));
    EXPECT_EQ(f.record().dpiLevel(0), 4);
    EXPECT_EQ(f.pixel(layout::levelCell(1, 5).centre()), kCellLight.rgb());
    EXPECT_EQ(f.pixel(layout::levelCell(1, 6).centre()), kCellDark.rgb());

    // Disabling: with flags 5-8 off, stages 1-3 go off, the last one stays on.
    for (int flag = 0; flag < 8; ++flag) f.record().setStageEnabled(flag, flag < 4);
    for (int n = 1; n <= 3; ++n) {
        f.click(layout::stageTick(n));
        EXPECT_FALSE(f.record().stageEnabled(n - 1));
        EXPECT_EQ(f.pixel(layout::stageTick(n).centre()), kPane.rgb());
    }
    EXPECT_EQ(f.pixel(layout::levelCell(1, 1).centre()), kCellDark.rgb());
    f.click(layout::stageTick(4));
    EXPECT_TRUE(f.record().stageEnabled(3));
    EXPECT_EQ(f.pixel(layout::stageTick(4).centre()), kTick.rgb());
    // Enabling lights the column up to its level again.
    f.click(layout::stageTick(1));
    EXPECT_TRUE(f.record().stageEnabled(0));
    EXPECT_EQ(f.pixel(layout::levelCell(1, 5).centre()), kCellLight.rgb());
}

TEST(KeySettingsPage, ADisabledStageGoesOutWithBit7) {
    Page1 f;
    f.open();
    f.click(layout::levelCell(2, 4));  // level index 3
    f.click(layout::stageTick(2));
    ASSERT_FALSE(f.record().stageEnabled(1));
    f.click(layout::kApply);
    EXPECT_EQ(f.mouse.memory().dpi[1], 0x84);
    EXPECT_EQ(f.mouse.memory().dpi, buildDpiBlock(f.record(), 0));
}

TEST(KeySettingsPage, OneListAtATimeAndClicksElsewhereCloseIt) {
    Page1 f;
    f.open();
    f.pick(2, kLeft);  // so that button 1's list may open
    f.click(layout::buttonBox(3));
    EXPECT_EQ(f.page().openButton(), 3);
    // Another box: the first list goes, the second opens.
    f.click(layout::buttonBox(1));
    EXPECT_EQ(f.page().openButton(), 1);
    // Its own box again closes it.
    f.click(layout::buttonBox(1));
    EXPECT_EQ(f.page().buttonList(), nullptr);
    // A lighting list is closed by a click on a report rate cell, which still acts.
    f.click(layout::kModeBox);
    ASSERT_NE(f.page().lighting().modeList(), nullptr);
    f.click(layout::reportRateCell(0));
    EXPECT_EQ(f.page().lighting().modeList(), nullptr);
    EXPECT_EQ(f.record().reportRate(), 8);
    // Opening a button list closes the lighting list; page 2 tears every list down.
    f.click(layout::kStageBox);
    f.click(layout::buttonBox(5));
    EXPECT_EQ(f.page().lighting().stageList(), nullptr);
    EXPECT_EQ(f.page().openButton(), 5);
    QPointer<TempList> list = f.page().buttonList();
    f.click(layout::kPage2Button);
    f.pump();
    EXPECT_EQ(f.w().pageState(), 2);
    // Page 1's lists are gone (page 2's own lists are not drop-down lists).
    EXPECT_TRUE(f.w().findChildren<TempList*>().isEmpty());
    EXPECT_TRUE(list == nullptr || !list->isVisible());
}

TEST(KeySettingsPage, HoverLightsOneBoxAtATime) {
    Page1 f;
    f.open();
    f.hover(layout::buttonBox(2).centre());
    EXPECT_EQ(f.pixel(layout::buttonBox(2).topLeft()), kBoxOver.rgb());
    f.hover(layout::buttonBox(5).centre());
    EXPECT_EQ(f.pixel(layout::buttonBox(2).topLeft()), kBoxNormal.rgb());
    EXPECT_EQ(f.pixel(layout::buttonBox(5).topLeft()), kBoxOver.rgb());
    // "Default" is a group of its own.
    f.hover(layout::kDefault.centre());
    EXPECT_EQ(f.pixel(layout::kDefault.topLeft()), test::kButtonOver.rgb());
    EXPECT_EQ(f.pixel(layout::buttonBox(5).topLeft()), kBoxOver.rgb());
    f.hover({150, 500});
    EXPECT_EQ(f.pixel(layout::kDefault.topLeft()), test::kButton.rgb());
    EXPECT_EQ(f.pixel(layout::buttonBox(5).topLeft()), kBoxNormal.rgb());
}

TEST(LightingPanel, EffectModeAndParameter) {
    Page1 f;
    f.open();
    LightingPanel& panel = f.page().lighting();
    // Neon with a stored index 3 shows "2S"; "10S" stores 19 and goes out as 20.
    f.record().setEffectParam(3, 3);
    f.click(layout::kModeBox);
    ASSERT_NE(panel.modeList(), nullptr);
    EXPECT_EQ(panel.modeList()->count(), 3);
    f.click(f.row(panel.modeList(), 2));
    f.pump();
    EXPECT_EQ(f.record().effectMode(), 3);
    EXPECT_EQ(panel.modeText(), "Neon Mode");
    EXPECT_EQ(panel.parameterText(), "2S");
    f.click(layout::kParameterBox);
    TempList* params = panel.parameterList();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->count(), 30);
    EXPECT_EQ(params->geometry(), layout::parameterList(3).rect());
    params->scrollToItem(params->item(19));
    f.click(f.row(params, 19));
    f.pump();
    EXPECT_EQ(f.record().effectParam(3), 19);
    EXPECT_EQ(panel.parameterText(), "10S");
    f.click(layout::kApply);
    EXPECT_EQ(f.mouse.memory().effect[0], 3);
    EXPECT_EQ(f.mouse.memory().effect[1], 20);

    // The list heights follow the mode: 10 entries in 170 pixels, 5 in 90.
    struct Case {
        int mode;
        int rows;
        int height;
    };
    for (const Case c : {Case{1, 10, 170}, Case{2, 5, 90}}) {
        f.click(layout::kModeBox);
        f.click(f.row(panel.modeList(), c.mode - 1));
        f.click(layout::kParameterBox);
        ASSERT_NE(panel.parameterList(), nullptr);
        EXPECT_EQ(panel.parameterList()->count(), c.rows);
        EXPECT_EQ(panel.parameterList()->height(), c.height);
        f.click(layout::kParameterBox);
    }
}

// The text colour's pixels of a client rectangle of the canvas: the rows and columns they span.
QRect textPixels(const QImage& image, const QRect& area) {
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The fixture's text colour is (255, 200, 0), blended over dark pictures.
            if (c.red() > 90 && c.red() > 2 * c.blue() + 40) found |= QRect(x, y, 1, 1);
        }
    return found;
}

TEST(LightingPanel, TextsKeepToTheirBoxesInEveryLanguage) {
    for (const Language language :
         {Language::English, Language::SimplifiedChinese, Language::TraditionalChinese}) {
        SCOPED_TRACE(int(language));
        Page1 f;
        f.open(true, language);
        // "Mode" and "Parameter" side by side are one size: their letters stand equally tall.
        const QImage page = f.w().canvas().image();
        const QRect mode = textPixels(page, layout::kModeLabel.rect());
        const QRect parameter = textPixels(page, layout::kParameterLabel.rect());
        ASSERT_FALSE(mode.isEmpty());
        ASSERT_FALSE(parameter.isEmpty());
        if (language == Language::English) {
            EXPECT_EQ(mode.height(), parameter.height());
        }
        for (int effect = 1; effect <= 3; ++effect) {
            f.record().setEffectMode(static_cast<uint8_t>(effect));
            f.rebuild();
            const QImage image = f.w().canvas().image();
            const QRect text = layout::kModeText.rect();
            SCOPED_TRACE(f.page().lighting().modeText().toStdString());
            // Whole, and clear of the arrow.
            EXPECT_EQ(f.w().canvas().shortenedTextAt(text.center()), QString());
            const QRect drawn = textPixels(image, layout::kModeBox.rect());
            ASSERT_FALSE(drawn.isEmpty());
            EXPECT_LT(drawn.right(), text.right() - 1);
        }
    }
}

// A button's caption shortened with "..." is read whole in a tooltip; a whole one has none.
TEST(KeySettingsPage, AShortenedCaptionShowsWholeInATooltip) {
    Page1 f;
    f.open();
    const QString longCaption = "Combo Key-Left Ctrl+Left Shift+Left Alt+Num Del";
    f.w().captions().modeA[2] = longCaption;
    f.rebuild();
    const QRect box = layout::buttonBox(3).rect();
    const QPoint at(box.left() + 60, box.center().y());
    auto ask = [&](QPoint p) {
        QHelpEvent help(QEvent::ToolTip, p, f.w().mapToGlobal(p));
        QApplication::sendEvent(&f.w(), &help);
    };
    ask(at);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), longCaption);
    // Where nothing is shortened, the tooltip goes (after its short fade).
    auto noneAt = [&](QPoint p) {
        ask(p);
        f.pump(500);
        return !QToolTip::isVisible();
    };
    EXPECT_TRUE(noneAt(layout::buttonBox(2).rect().center()));
    f.w().captions().modeA[2] = "Right Click";
    f.rebuild();
    ask(at);
    EXPECT_TRUE(noneAt(at));
}

TEST(LightingPanel, OffModeListsNeonAndStoresNothing) {
    Page1 f;
    f.open();
    f.record().setEffectMode(0);
    f.record().setEffectParam(1, 4);
    f.rebuild();
    const ProfileRecord before = f.record();
    LightingPanel& panel = f.page().lighting();
    EXPECT_EQ(panel.modeText(), "Off Mode");
    EXPECT_EQ(panel.parameterText(), "");
    f.click(layout::kParameterBox);
    ASSERT_NE(panel.parameterList(), nullptr);
    EXPECT_EQ(panel.parameterList()->count(), 30);
    f.click(f.row(panel.parameterList(), 2));
    f.pump();
    EXPECT_EQ(panel.parameterText(), "1.5S");
    EXPECT_EQ(f.record(), before);
    // "Standard Mode" then shows the brightness at its stored index.
    f.click(layout::kModeBox);
    f.click(f.row(panel.modeList(), 0));
    EXPECT_EQ(panel.parameterText(), "45%");
}

TEST(LightingPanel, LoopColoursAndTheirTicks) {
    Page1 f;
    f.open();
    for (int k = 0; k < 8; ++k) f.record().setLoopColourEnabled(k, false);
    f.rebuild();
    // Colours 1, 3 and 8 ticked on the page.
    for (int k : {1, 3, 8}) f.click(layout::colourTick(k));
    EXPECT_EQ(f.pixel(layout::colourTick(3).centre()), kTick.rgb());
    EXPECT_EQ(f.pixel(layout::colourTick(4).centre()), kPane.rgb());
    // A disabled swatch opens no chooser; an enabled one takes the chosen colour at once.
    f.dialogs.colours.push_back(QColor(1, 2, 3));
    f.click(layout::colourSwatch(4));
    EXPECT_EQ(f.dialogs.colourAsked, 0);
    const auto [red, green, blue] = f.record().loopColour(2);
    f.click(layout::colourSwatch(3));
    EXPECT_EQ(f.dialogs.colourAsked, 1);
    // It opened on the colour the swatch had.
    EXPECT_EQ(f.dialogs.colourShown, QColor(red, green, blue));
    EXPECT_EQ(f.record().loopColour(2), (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(f.pixel(layout::colourSwatch(3).centre()), QColor(1, 2, 3).rgb());
    // Cancelled: the colour stays; the chooser opened on the one chosen before.
    f.click(layout::colourSwatch(3));
    EXPECT_EQ(f.dialogs.colourShown, QColor(1, 2, 3));
    EXPECT_EQ(f.record().loopColour(2), (std::array<uint8_t, 3>{1, 2, 3}));

    f.click(layout::kApply);
    std::array<uint8_t, 24> block{};
    int at = 0;
    for (int k : {0, 2, 7})
        for (uint8_t b : f.record().loopColour(k)) block[size_t(at++)] = b;
    EXPECT_EQ(f.mouse.memory().led0, block);
}

TEST(LightingPanel, LedBitsOfTheChosenStage) {
    Page1 f;
    f.open();
    LightingPanel& panel = f.page().lighting();
    f.record().setLedOption(0, 0x00);
    f.record().setLedOption(1, 0x00);
    f.click(layout::kStageBox);
    ASSERT_NE(panel.stageList(), nullptr);
    f.click(f.row(panel.stageList(), 2));  // "DPI Stage3"
    f.pump();
    EXPECT_EQ(panel.chosenStage(), 2);
    f.click(layout::ledCell(2));
    EXPECT_EQ(f.record().ledOption(1), 0x02);
    EXPECT_EQ(f.record().ledOption(0), 0x00);
    EXPECT_EQ(f.pixel(layout::ledCell(2).centre()), kCellLight.rgb());
    // Stage 4 is the high half of the same byte.
    f.click(layout::kStageBox);
    f.click(f.row(panel.stageList(), 3));
    f.click(layout::ledCell(1));
    EXPECT_EQ(f.record().ledOption(1), 0x12);
    // A rebuild shows stage 1 again, with its own bits.
    f.rebuild();
    EXPECT_EQ(f.page().lighting().chosenStage(), 0);
    EXPECT_EQ(f.pixel(layout::ledCell(2).centre()), kCellDark.rgb());
    f.click(layout::kApply);
    EXPECT_EQ(f.mouse.memory().led2[1], 0x12);
}

// A whole profile set through page 1 alone, then OK: the mouse and the files hold exactly it.
TEST(KeySettingsPage, ARichProfileReachesTheMouseAndTheFiles) {
    Page1 f;
    f.open();
    f.dialogs.single.push_back(SingleKeyChoice{"F5"});
    f.dialogs.combo.push_back(ComboKeyChoice{"Left Shift", "Tab", "Q"});
    f.dialogs.fire.push_back(Picked<FireKeyChoice>{{3, 40, 5}, "D"});
    f.dialogs.media.push_back(Picked<MediaChoice>{{4}, "Mute"});
    f.dialogs.windows.push_back(Picked<WindowsChoice>{{2}, "My Computer"});
    f.dialogs.macro.push_back(Picked<MacroKeyChoice>{{0, 3}, "Burst"});
    f.dialogs.colours.push_back(QColor(200, 100, 50));

    f.pick(2, kLeft);
    f.pick(1, kSingle);
    f.pick(3, kCombo);
    f.pick(4, kFire);
    f.pickDpiAction(5, 1);
    f.pick(6, kRgb);
    f.pick(7, kShift);
    f.click(layout::kModeB);
    f.pick(2, kLeft);  // so that button 1's list opens in "Mode B" too
    f.pick(1, kMedia);
    f.pick(3, kWindows);
    f.pick(4, kMacro);
    f.pick(5, kTriple);
    f.pick(7, kOff);
    f.click(layout::reportRateCell(2));
    f.click(layout::levelCell(1, 7));
    f.click(layout::levelCell(3, 12));
    f.click(layout::stageTick(4));
    f.click(layout::kModeBox);
    f.click(f.row(f.page().lighting().modeList(), 1));
    f.click(layout::kParameterBox);
    f.click(f.row(f.page().lighting().parameterList(), 3));
    f.click(layout::colourSwatch(2));
    f.click(layout::colourTick(5));
    f.click(layout::ledCell(3));
    f.pump();
    ASSERT_TRUE(f.messages.shown.empty());

    const ProfileRecord& r = f.record();
    // Shift, replaced while "Mode B" was shown, went from both modes.
    EXPECT_EQ(r.functionType(Mode::A, 6), 15);
    EXPECT_EQ(r.functionType(Mode::B, 6), 15);
    EXPECT_EQ(r.reportRate(), 2);
    EXPECT_EQ(r.effectMode(), 2);
    EXPECT_EQ(r.effectParam(2), 3);

    f.click(layout::kOk);
    f.pump();
    EXPECT_FALSE(f.w().isVisible());
    const VirtualMouse::Memory& m = f.mouse.memory();
    EXPECT_EQ(m.keyMatrices[0], BuildKeyMatrix(r, Mode::A));
    EXPECT_EQ(m.keyMatrices[2], BuildKeyMatrix(r, Mode::B));
    EXPECT_EQ(m.dpi, buildDpiBlock(r, 0));
    EXPECT_EQ(m.led0, buildLedBlock0(r));
    EXPECT_EQ(std::vector<uint8_t>(m.led2.begin(), m.led2.end()),
              std::vector<uint8_t>(r.ledOptions().begin(), r.ledOptions().end()));
    EXPECT_EQ(m.effect[0], 2);
    EXPECT_EQ(m.effect[1], 4);
    EXPECT_EQ(m.reportRate, 2);
    // Spot checks of the matrices against the codes themselves.
    // Spot checks of the matrices against the codes themselves: button 1 (entry 0) is F5,
    // button 5 (entry 3: slots 3 and 4 change places) is "DPI +".
    EXPECT_EQ(std::vector<uint8_t>(m.keyMatrices[0].begin(), m.keyMatrices[0].begin() + 4),
              (std::vector<uint8_t>{0x00, 0x00, 0x3E, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(m.keyMatrices[0].begin() + 12, m.keyMatrices[0].begin() + 16),
              (std::vector<uint8_t>{0x07, 0x00, 0x01, 0x00}));

    QFile config(configFilePath(f.dir.path()));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.readAll().mid(1), QByteArray(reinterpret_cast<const char*>(r.data()), 2021));
    QFile str(f.dir.filePath("str.ini"));
    ASSERT_TRUE(str.open(QIODevice::ReadOnly));
    const QByteArray ini = str.readAll();
    for (const char* line :
         {"Item1=Single Key-F5", "Item3=Combo Key-Left Shift+Tab+Q", "Item4=Fire Key-D",
          "Item5=DPI +", "Item6=RGB On/Off", "Item7=Key Off", "Item13=Multimedia-Mute",
          "Item33=My Computer", "Item43=Macro Key-Burst", "Item53=Triple-click", "Item73=Key Off"})
        EXPECT_TRUE(ini.contains(line)) << line << "\n" << ini.toStdString();
}

// --- The real popups, opened from page 1.

// A key as the window system delivers it: with its xkb keycode, to the focused window.
void tapKey(QWidget* popup, int inputCode, int qtKey, const QString& text = {}) {
    QWindow* window = popup->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, qtKey, Qt::NoModifier, quint32(inputCode) + kXkbKeycodeOffset, 0, 0,
                        text);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::sendEvent(window, &event);
    }
}

void clickIn(QWidget* popup, QPoint pos) {
    test::clickAt(*popup, pos);
}

void clickEntry(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->scrollToItem(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found[0]).center());
}

TEST(KeySettingsPage, TheRealPopupsPutTheirCodesIntoTheMouse) {
    Page1 f;
    for (const char* picture :
         {"single-key", "combo-key", "fire-key", "media-key", "windows-key", "macro-key"})
        test::writePicture(f.dir.filePath(QString("Skins/Test/%1.png").arg(picture)), {400, 300},
                           test::kMain);
    QFile record(f.dir.filePath("record.ini"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("[Run]\nItemCount=0\n[Jump]\nItemCount=0\n");
    record.close();
    f.open(false);

    struct Case {
        int button;
        int entry;
        std::function<void(QWidget*)> inPopup;  // what the user does before OK
        std::array<uint8_t, 4> code;
        const char* caption;
    };
    const Case cases[] = {
        {2,
         kSingle,
         [](QWidget* p) { tapKey(p, KEY_RIGHTCTRL, Qt::Key_Control); },
         {0x00, 0x00, 0xE4, 0x00},
         "Single Key-Right Ctrl"},
        {3,
         kCombo,
         [](QWidget* p) {
             auto* combo = qobject_cast<CComboDialog*>(p);
             ASSERT_NE(combo, nullptr);
             clickIn(p, CComboDialog::kModifierOpener.center());
             ASSERT_NE(combo->modifierList()->list(), nullptr);
             clickEntry(combo->modifierList()->list(), "Left Ctrl");
             clickIn(p, CComboDialog::kFirstKeyArea.center());
             tapKey(p, KEY_A, Qt::Key_A, "a");
         },
         {0x00, 0x01, 0x04, 0x00},
         "Combo Key-Left Ctrl+A"},
        {4, kFire, [](QWidget*) {}, {0x0A, 0x04, 32, 1}, "Fire Key-A"},
        {5, kMedia, [](QWidget*) {}, {0x03, 0x00, 0xB5, 0x00}, "Multimedia-Next"},
        {6, kWindows, [](QWidget*) {}, {0x03, 0x00, 0x83, 0x01}, "Multimedia Player"},
        {7,
         kMacro,
         [](QWidget* p) {
             auto* macro = qobject_cast<CMacroDialog*>(p);
             ASSERT_NE(macro, nullptr);
             clickIn(p, CMacroDialog::kOpenerArea.center());
             ASSERT_NE(macro->macroList()->list(), nullptr);
             clickEntry(macro->macroList()->list(), "Jump");
         },
         {0x09, 0x00, 0x02, 0x00},
         "Macro Key-Jump"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The popup runs modally inside the pick; the user acts once it is up.
        bool seen = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* popup = QApplication::activeModalWidget();
            if (!popup || !popup->isVisible() || seen) return;
            seen = true;
            poll.stop();
            c.inPopup(popup);
            clickIn(popup, PopupFrame::kOkArea.center());
        });
        poll.start();
        f.pick(c.button, c.entry);
        EXPECT_TRUE(seen);
        EXPECT_EQ(f.caption(Mode::A, c.button - 1), c.caption);
    }
    f.click(layout::kOk);
    const auto matrix = f.mouse.memory().keyMatrices[0];
    for (const Case& c : cases) {
        const size_t at = size_t(MatrixEntryForSlot(c.button - 1)) * 4;
        std::array<uint8_t, 4> sent{};
        std::copy(matrix.begin() + long(at), matrix.begin() + long(at) + 4, sent.begin());
        // The macro's repeat byte is whichever mode the popup had ticked; the rest is fixed.
        if (c.entry == kMacro) sent[1] = 0;
        EXPECT_EQ(sent, c.code) << c.caption;
    }
    QFile str(f.dir.filePath("str.ini"));
    ASSERT_TRUE(str.open(QIODevice::ReadOnly));
    const QByteArray ini = str.readAll();
    for (const Case& c : cases)
        EXPECT_TRUE(ini.contains(QString("Item%1=%2").arg(c.button).arg(c.caption).toUtf8()))
            << c.caption;
    // Named again from the record alone (for another language's section), each button reads
    // as the page showed it.
    const ButtonCaptions derived =
        derivedCaptions(f.record(), UiTexts(Language::English), {"Run", "Jump"}, {});
    for (const Case& c : cases) EXPECT_EQ(derived.modeA[size_t(c.button - 1)], c.caption);
}

// The page is asked to rebuild while one of its popups is up (a hot-plug, a tray click): it
// waits for the popup, which still stores its pick, and then rebuilds.
struct RebuildingDialogs : ScriptedDialogs {
    CMurexDlg* window = nullptr;
    std::optional<SingleKeyChoice> chooseSingleKey(QWidget* parent) override {
        QDialog popup(parent);
        QTimer::singleShot(0, &popup, [&] {
            window->initPage(2);
            popup.accept();
        });
        popup.exec();
        return SingleKeyChoice{"Tab"};
    }
};

TEST(KeySettingsPage, APageRebuildWaitsForThePopupThatIsUp) {
    Page1 f;
    RebuildingDialogs dialogs;
    MainWindowServices services{DataPaths(f.dir.path()), &f.mouse, &f.messages, &f.notifier, true,
                                Language::English};
    services.dialogs = &dialogs;
    f.window = std::make_unique<CMurexDlg>(services);
    dialogs.window = f.window.get();
    f.window->initialise();
    f.window->onTrayClick();
    f.pick(3, kSingle);
    EXPECT_EQ(f.record().singleKeyUsage(Mode::A, 2), 0x2B);
    EXPECT_EQ(f.caption(Mode::A, 2), "Single Key-Tab");
    EXPECT_EQ(f.w().pageState(), 1);
    QTest::qWait(150);
    EXPECT_EQ(f.w().pageState(), 2);
}

}  // namespace
}  // namespace rx
