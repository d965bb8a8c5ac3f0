/*
 * Tests of the main window, each built on its own WindowFixture, which supplies a virtual mouse, a
 * recorded message box, a recorded notifier and a temporary data folder with a test skin. A test
 * calls start(), with or without a notification area, and then drives the window through its
 * public slots (tray click, device arrival and removal, notices) or through synthetic Qt mouse and
 * key events. Results are read back from pixels of the shown or grabbed window, the mouse's memory
 * and command log, files written into the data folder, and the recorded messages and balloons.
 * Decoded pictures are counted through a process-wide skin image cache, so any test that counts
 * them takes a baseline first or clears the cache.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "profile/config_file.h"
#include "support/window_fixture.h"
#include "ui/dialogs/skins_dialog.h"

namespace rx {
namespace {

using test::WindowFixture;
// Runs queued events, timers and paints for a while, 30 ms by default, so that what a call set off
// has been drawn or delivered before the next check.
void pump(int ms = 30) {
    WindowFixture::pump(ms);
}

// Searches every recorded balloon, not only the last, because other balloons may follow the one
// looked for. Text and title must both match exactly.
bool hasBalloon(const test::RecordedNotifier& n, const std::string& text,
                const std::string& title) {
    for (const Balloon& b : n.balloons)
        if (b.text == text && b.title == title) return true;
    return false;
}

// Clicks and hovers aim at the middle of a control's rectangle, well away from its edges and from
// any neighbouring control.
QPoint inside(SharedControl c) {
    return MainCanvas::rect(c).center();
}

// The default start has the mouse plugged in, so no message box appears. The window stays hidden
// until a tray click, and only the short info balloon reports the connection.
TEST(MainWindow, StartsHiddenWithTheMouseAndShowsOnTrayClick) {
    WindowFixture f;
    CMurexDlg& w = f.start();
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_TRUE(w.link().connected());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(880, 660));
    ASSERT_TRUE(hasBalloon(f.notifier, "The system detect the gaming mouse.", "Info"));
    EXPECT_EQ(f.notifier.balloons.back().timeoutMs, 100);
    // Page 1 is initialised: the sensor block was refreshed (bit 0x40).
    EXPECT_EQ(w.pageState(), 1);
    EXPECT_EQ(f.mouse.memory().sensor[3] & 0x40, 0x40);
    // First run: the captions were reset and saved.
    EXPECT_EQ(w.captions().modeA[0], "Left Click");
    // The captions file in the fixture's data folder exists only because start() wrote it; its
    // text is checked rather than its layout.
    QFile str(f.dir.filePath("str.ini"));
    ASSERT_TRUE(str.open(QIODevice::ReadOnly));
    EXPECT_TRUE(str.readAll().contains("Item7=DPI Loop"));

    w.onTrayClick();
    EXPECT_TRUE(w.isVisible());
    // f.pixel reads the shown window; kBasic is the page 1 background of the fixture's skin, so
    // this pixel proves that page 1 was drawn.
    EXPECT_EQ(f.pixel({400, 300}), test::kBasic.rgb());
}

// Waiting in the tray costs no decoded picture and no font: both come with the first show.
TEST(MainWindow, NothingIsDecodedBeforeTheWindowIsFirstShown) {
    WindowFixture f;
    clearSkinImageCache();  // the cache is process-wide: earlier tests' pictures go first
    const uint64_t decodedBefore = skinImageDecodeCount();
    CMurexDlg& w = f.start();
    pump();
    ASSERT_EQ(w.pageState(), 1);
    ASSERT_TRUE(w.pageInitialised());
    // Between start() and the first show, the count must not move at all, not even for the main
    // picture that gives the window its size.
    EXPECT_EQ(skinImageDecodeCount(), decodedBefore);
    EXPECT_FALSE(w.canvas().canvasMade());
    EXPECT_TRUE(cachedSkinImages().isEmpty());
    EXPECT_FALSE(w.canvas().fonts().made(FontUse::Text));
    EXPECT_FALSE(w.canvas().fonts().made(FontUse::Title));
    // The window has its size from the picture's header alone.
    EXPECT_EQ(w.size(), QSize(880, 660));

    w.onTrayClick();
    pump();
    EXPECT_GT(skinImageDecodeCount(), decodedBefore);
    // What the user sees is the page: drawn at the first show.
    const QImage shown = w.grab().toImage();
    EXPECT_EQ(shown.pixel(400, 300), test::kBasic.rgb());
    EXPECT_EQ(shown.pixel(MainCanvas::rect(SharedControl::Ok).topLeft()), test::kButton.rgb());
    EXPECT_EQ(shown.pixel(MainCanvas::rect(SharedControl::Exit).topLeft()), test::kSmall.rgb());

    // Shown again: nothing is decoded anew.
    w.hideToTray();
    const uint64_t decodedShown = skinImageDecodeCount();
    w.onTrayClick();
    pump();
    EXPECT_EQ(skinImageDecodeCount(), decodedShown);
}

// "/main.png" is what the page background leaves uncovered; under an opaque background that
// covers it all it is never decoded, so a main.png broken since the start goes unnoticed there.
TEST(MainWindow, TheMainPictureIsDecodedOnlyWhereThePageLeavesItVisible) {
    // Opaque writes no page, so the fixture's own page picture, which covers the whole window, is
    // used. WithHole clears a 20 x 20 square around (400, 300). Short is 60 rows shorter than the
    // window, so main.png shows in the bottom band where the probe at y = 650 lies.
    enum Background { Opaque, WithHole, Short };
    struct Case {
        const char* what;
        Background background;
        bool breakMain;
        QPoint probe;
        QColor seen;
        bool reported;
    };
    // What the window shows where neither the page nor a broken main.png supplies pixels, which
    // happens only in the third case.
    const QColor blank(24, 24, 28);
    const Case cases[] = {
        {"opaque cover, main.png broken", Opaque, true, {400, 300}, test::kBasic, false},
        {"a hole in the page", WithHole, false, {400, 300}, test::kMain, false},
        {"a hole, main.png broken", WithHole, true, {400, 300}, blank, true},
        {"a short page", Short, false, {400, 650}, test::kMain, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowFixture f;
        const QString basic = f.dir.filePath("Skins/Test/BasicSet2.png");
        if (c.background == Short) test::writePicture(basic, {880, 600}, test::kBasic);
        if (c.background == WithHole) {
            QImage page(880, 660, QImage::Format_ARGB32);
            page.fill(test::kBasic);
            for (int y = 290; y < 310; ++y)
                for (int x = 390; x < 410; ++x) page.setPixel(x, y, qRgba(0, 0, 0, 0));
            ASSERT_TRUE(page.save(basic, "png"));
        }
        CMurexDlg& w = f.start();
        ASSERT_TRUE(f.messages.shown.empty());
        // The picture is broken after start(), whose checks read the intact file, so only decoding
        // at the first show meets the bad bytes. They begin with the PNG signature, so the file
        // still looks like a PNG until it is decoded.
        if (c.breakMain) {
            QFile main(f.dir.filePath("Skins/Test/main.png"));
            ASSERT_TRUE(main.open(QIODevice::WriteOnly | QIODevice::Truncate));
            main.write("\x89PNG\r\n\x1a\n broken since the start");
        }
        w.onTrayClick();
        pump();
        EXPECT_EQ(w.size(), QSize(880, 660));
        EXPECT_EQ(w.grab().toImage().pixelColor(c.probe), c.seen);
        EXPECT_EQ(f.pixel(MainCanvas::rect(SharedControl::Ok).topLeft()), test::kButton.rgb());
        // Only a broken main.png that is actually needed, seen through the hole, produces a
        // message; the opaque case hides the same fault silently.
        ASSERT_EQ(f.messages.shown.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_NE(f.messages.shown[0].first.find("main.png of the skin \"Test\""),
                      std::string::npos)
                << f.messages.shown[0].first;
        }
    }
}

// Mouse input with the buttons held as given, at client points.
void sendMouse(QWidget& w, QEvent::Type type, QPoint pos, Qt::MouseButtons held) {
    // A press or release names the left button as the one that changed; a move names none, and the
    // held set alone tells whether a drag is under way.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), w.mapToGlobal(QPointF(pos)), button, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

TEST(MainWindow, TheWindowMovesOnlyOnceDraggedTheDragDistance) {
    WindowFixture f;
    CMurexDlg& w = f.start();
    w.onTrayClick();
    // The distance must exceed 1 so that d - 1 is a real move that stays below the threshold.
    const int d = QGuiApplication::styleHints()->startDragDistance();
    ASSERT_GT(d, 1);
    const QPoint empty{400, 300};
    ASSERT_FALSE(MainCanvas::hitTest(empty));
    enum Kind { Press, Move, MoveWithoutButton, Release };
    struct Step {
        Kind kind;
        QPoint offset;  // from the press
    };
    struct Gesture {
        const char* what;
        QPoint press;
        std::vector<Step> steps;
        int moves;
    };
    const QPoint control = inside(SharedControl::Page2);
    // Each gesture lists steps taken after the press and the number of systemMoveStarted signals
    // expected. For "a drag" the move of d - 1 starts nothing, d starts the move and 3d adds no
    // second start, so the count is 1. The diagonal step, for example (5, 5) when d is 10, starts
    // a move although its straight-line length is about 7.07, so the rule adds the two axes.
    const Gesture gestures[] = {
        {"a click", empty, {{Release, {}}}, 0},
        {"a tap that jitters", empty, {{Move, {d - 1, 0}}, {Move, {0, 1 - d}}, {Release, {}}}, 0},
        {"a drag", empty, {{Move, {d - 1, 0}}, {Move, {d, 0}}, {Move, {3 * d, 0}}}, 1},
        {"a diagonal drag", empty, {{Move, {d / 2, d - d / 2}}}, 1},
        {"a move after the release", empty, {{Release, {}}, {Move, {3 * d, 0}}}, 0},
        {"a release the window missed",
         empty,
         {{MoveWithoutButton, {3 * d, 0}}, {Move, {4 * d, 0}}},
         0},
        {"a drag from a control", control, {{Move, {3 * d, 3 * d}}}, 0},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        QSignalSpy moves(&w, &CMurexDlg::systemMoveStarted);
        sendMouse(w, QEvent::MouseButtonPress, g.press, Qt::LeftButton);
        for (const Step& s : g.steps) {
            const QPoint at = g.press + s.offset;
            if (s.kind == Move) sendMouse(w, QEvent::MouseMove, at, Qt::LeftButton);
            if (s.kind == MoveWithoutButton) sendMouse(w, QEvent::MouseMove, at, Qt::NoButton);
            if (s.kind == Release) sendMouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
        }
        EXPECT_EQ(moves.count(), g.moves);
        // A closing release at the press point ends whatever the gesture left open, so the next
        // gesture starts from a clean state; the window must still be visible afterwards.
        sendMouse(w, QEvent::MouseButtonRelease, g.press, Qt::NoButton);
        EXPECT_TRUE(w.isVisible());
    }
    // The rule itself, at the desktop's distance.
    const QPointF from(10, 10);
    // The same threshold checked directly: one pixel short along x does not move the window, while
    // exactly d along y, in the negative direction, does.
    EXPECT_FALSE(CMurexDlg::dragMovesWindow(from, from + QPointF(d - 1, 0)));
    EXPECT_TRUE(CMurexDlg::dragMovesWindow(from, from - QPointF(0, d)));
}

TEST(MainWindow, StartWithoutMouseThenPlugIn) {
    WindowFixture f;
    f.mouse.unplug();
    CMurexDlg& w = f.start();
    // Without a mouse, start() shows exactly one warning box; the window is then left hidden and
    // disconnected.
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0], (std::pair<std::string, std::string>{
                                       "The system did not detect the gaming mouse!", "Warning"}));
    EXPECT_FALSE(w.link().connected());

    // A tray click while disconnected shows only balloon 15.
    w.onTrayClick();
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(f.notifier.balloons.size(), 1u);
    EXPECT_EQ(f.notifier.balloons[0].text, "The system did not detect the gaming mouse!");
    EXPECT_EQ(f.notifier.balloons[0].title, "Warning");

    // Plugging in the virtual mouse alone changes nothing until the window is told of the arrival.
    f.mouse.plug();
    w.onDeviceArrival();
    EXPECT_TRUE(w.link().connected());
    EXPECT_TRUE(hasBalloon(f.notifier, "The system detect the gaming mouse.", "Info"));
    // The listener runs: the mouse's own notices become balloons.
    f.mouse.sendNotice(7, 2);
    for (int i = 0; i < 100 && f.notifier.balloons.back().timeoutMs != 5000; ++i) pump(10);
    // DPI level 1 of the profile is the second stage, which is the text the notice's balloon must
    // carry.
    const std::string stage = "Switch DPI into the second stage " +
                              std::string(DpiLevelText(0, w.profile().record.dpiLevel(1)));
    EXPECT_EQ(f.notifier.balloons.back().text, stage);
    EXPECT_EQ(f.notifier.balloons.back().timeoutMs, 5000);
}

TEST(MainWindow, RemovalWhileShownHides) {
    WindowFixture f;
    CMurexDlg& w = f.start();
    w.onTrayClick();
    ASSERT_TRUE(w.isVisible());
    f.mouse.unplug();
    // The removal is reported to the window explicitly, as the arrival was above; the window hides
    // and a warning balloon follows.
    w.onDeviceRemoval();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.link().connected());
    EXPECT_EQ(f.notifier.balloons.back().text, "The system did not detect the gaming mouse!");
}

TEST(MainWindow, NoticesOutsideTheTableShowNothing) {
    WindowFixture f;
    CMurexDlg& w = f.start();
    // Earlier balloons from the start are dropped, so every balloon counted below comes from these
    // notices.
    f.notifier.balloons.clear();
    const std::pair<int, int> silent[] = {{8, 3}, {8, 4}, {9, 0}, {5, 3},
                                          {7, 0}, {7, 5}, {6, 1}, {13, 0}};
    // Notices are fed straight to the handler, so each pair shows a balloon, or none, at once,
    // without waiting on the listener.
    for (auto [code, value] : silent) w.onDeviceNotice(code, value);
    EXPECT_TRUE(f.notifier.balloons.empty());
    const std::pair<int, int> shown[] = {{8, 2}, {9, 12}, {5, 8}};
    for (auto [code, value] : shown) w.onDeviceNotice(code, value);
    ASSERT_EQ(f.notifier.balloons.size(), 3u);
    EXPECT_EQ(f.notifier.balloons[0].text, "Switch to key matrix 2");
    EXPECT_EQ(f.notifier.balloons[1].text, "Switch to macro key12");
    EXPECT_EQ(f.notifier.balloons[2].text, "Switch report rate into 125HZ");
}

TEST(MainWindow, OkAndApplySendTheProfileAndSave) {
    WindowFixture f;
    CMurexDlg& w = f.start();
    w.onTrayClick();
    w.profile().record.setReportRate(8);
    w.profile().record.setLoopColourEnabled(0, false);
    // The log is cleared so that the count below covers Apply's commands alone.
    f.mouse.clearCommandLog();

    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Apply));
    EXPECT_EQ(f.mouse.memory().reportRate, 8);
    // Mode A's key matrix in the mouse must equal the one built from the record, so Apply sends
    // the whole profile and not only the changed report rate.
    EXPECT_EQ(f.mouse.memory().keyMatrices[0], BuildKeyMatrix(w.profile().record, Mode::A));
    EXPECT_EQ(f.mouse.commandLog().size(), 37u);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.profile().saved, w.profile().record);
    QFile config(configFilePath(f.dir.path()));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray bytes = config.readAll();
    // The saved configuration is one leading byte, here 1, followed by the record, so a record
    // field sits one byte past its own offset.
    EXPECT_EQ(bytes.size(), 2022);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1 + ProfileRecord::kReportRate]), 8);

    w.profile().record.setReportRate(2);
    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Ok));
    EXPECT_EQ(f.mouse.memory().reportRate, 2);
    EXPECT_FALSE(w.isVisible());

    // Not connected: OK does nothing.
    f.mouse.unplug();
    w.onDeviceRemoval();
    w.profile().record.setReportRate(4);
    w.show();
    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Ok));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.profile().saved.reportRate(), 2);
}

// Cancel puts the saved record back and draws the page from it at once, so that however the
// window comes back it shows what is saved.
TEST(MainWindow, CancelRestoresAndRebuildsThePageAtOnce) {
    WindowFixture f;
    CMurexDlg& w = f.start();
    w.onTrayClick();
    // The copy is taken before any edit, so equality after Cancel shows that every change, on
    // either page, was undone.
    const ProfileRecord before = w.profile().record;
    w.profile().record.setReportRate(8);
    w.profile().record.setDpiLevel(0, 9);
    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Page2));
    EXPECT_EQ(w.pageState(), 2);
    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Cancel));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.profile().record, before);
    // No reload is left pending: the page was already rebuilt from the restored record when Cancel
    // was clicked.
    EXPECT_FALSE(w.reloadPending());
    EXPECT_EQ(w.pageState(), 2);
    // With the log cleared here, an empty log after the show proves that neither Cancel nor the
    // show sent anything to the mouse.
    f.mouse.clearCommandLog();
    w.onTrayClick();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.pageState(), 2);
    EXPECT_EQ(f.pixel({400, 300}), test::kAdvanced.rgb());
    EXPECT_TRUE(f.mouse.commandLog().empty());  // Cancel sends nothing
}

TEST(MainWindow, PageButtonsSwitchBackgrounds) {
    WindowFixture f;
    CMurexDlg& w = f.start();
    w.onTrayClick();
    struct Step {
        SharedControl click;
        int page;
        QColor background;
    };
    // Clicking Page2 while already on page 2 is repeated on purpose: it must keep page 2 and its
    // background, not toggle back to page 1.
    const Step steps[] = {{SharedControl::Page2, 2, test::kAdvanced},
                          {SharedControl::Page2, 2, test::kAdvanced},
                          {SharedControl::Page1, 1, test::kBasic}};
    for (const Step& s : steps) {
        QTest::mouseClick(&w, Qt::LeftButton, {}, inside(s.click));
        EXPECT_EQ(w.pageState(), s.page);
        EXPECT_EQ(f.pixel({400, 300}), s.background.rgb());
        // The shared buttons are drawn over either background.
        EXPECT_EQ(f.pixel(MainCanvas::rect(SharedControl::Ok).topLeft()), test::kButton.rgb());
    }
    // The title is drawn in white.
    bool white = false;
    // Any single pixel brighter than lightness 200 in the title band is enough, so the check does
    // not depend on the font or the exact text.
    for (int x = 120; x < 352 && !white; ++x)
        for (int y = 50; y < 100 && !white; ++y) white = QColor(f.pixel({x, y})).lightness() > 200;
    EXPECT_TRUE(white);
}

TEST(MainWindow, HoverSwapsPicturesByGroup) {
    WindowFixture f;
    CMurexDlg& w = f.start();
    w.onTrayClick();
    // The points sit one pixel inside a corner rather than at the centre, where a caption could
    // cover the picture.
    const QPoint ok = MainCanvas::rect(SharedControl::Ok).topLeft() + QPoint(1, 1);
    const QPoint apply = MainCanvas::rect(SharedControl::Apply).bottomRight() - QPoint(1, 1);
    const QPoint exit = MainCanvas::rect(SharedControl::Exit).topLeft() + QPoint(1, 1);

    QTest::mouseMove(&w, inside(SharedControl::Ok));
    pump();
    EXPECT_EQ(f.pixel(ok), test::kButtonOver.rgb());
    QTest::mouseMove(&w, inside(SharedControl::Apply));
    pump();
    // OK and Apply belong to one group: hovering Apply turns OK back to normal.
    EXPECT_EQ(f.pixel(ok), test::kButton.rgb());
    EXPECT_EQ(f.pixel(apply), test::kButtonOver.rgb());
    // A single button is a group of its own: Apply stays hot.
    QTest::mouseMove(&w, inside(SharedControl::Exit));
    pump();
    EXPECT_EQ(f.pixel(exit), test::kSmallOver.rgb());
    EXPECT_EQ(f.pixel(apply), test::kButtonOver.rgb());
    // An empty spot turns everything back.
    QTest::mouseMove(&w, {400, 300});
    pump();
    EXPECT_EQ(f.pixel(exit), test::kSmall.rgb());
    EXPECT_EQ(f.pixel(apply), test::kButton.rgb());
}

// Hidden with controls lit, the window comes back with none lit: one hot control at a time.
TEST(MainWindow, NothingStaysLitAcrossHideAndShow) {
    WindowFixture f;
    CMurexDlg& w = f.start();
    w.onTrayClick();
    const QPoint ok = MainCanvas::rect(SharedControl::Ok).topLeft() + QPoint(1, 1);
    const QPoint page2 = MainCanvas::rect(SharedControl::Page2).topLeft() + QPoint(1, 1);
    const QPoint apply = MainCanvas::rect(SharedControl::Apply).bottomRight() - QPoint(1, 1);
    QTest::mouseMove(&w, inside(SharedControl::Ok));
    pump();
    QTest::mouseMove(&w, inside(SharedControl::Page2));
    pump();
    ASSERT_EQ(f.pixel(ok), test::kButtonOver.rgb());
    ASSERT_EQ(f.pixel(page2), test::kSmallOver.rgb());
    // Escape hides the window while OK and Page2 both still show their hover pictures.
    QTest::keyClick(&w, Qt::Key_Escape);  // hides it
    ASSERT_FALSE(w.isVisible());
    w.onTrayClick();
    pump();
    EXPECT_EQ(f.pixel(ok), test::kButton.rgb());
    EXPECT_EQ(f.pixel(page2), test::kSmall.rgb());
    QTest::mouseMove(&w, inside(SharedControl::Apply));
    pump();
    // After the show, a new hover lights Apply alone; OK, lit before the hide, stays normal.
    EXPECT_EQ(f.pixel(apply), test::kButtonOver.rgb());
    EXPECT_EQ(f.pixel(ok), test::kButton.rgb());
}

TEST(MainWindow, KeysAndCloseOnlyHide) {
    WindowFixture f;
    CMurexDlg& w = f.start();
    // Each key is tried on a freshly shown window, so every one of the three must hide it by
    // itself.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Enter}) {
        w.onTrayClick();
        ASSERT_TRUE(w.isVisible());
        QTest::keyClick(&w, key);
        EXPECT_FALSE(w.isVisible());
    }
    w.onTrayClick();
    w.close();
    EXPECT_FALSE(w.isVisible());
    // Closing hides the window only: the link to the mouse stays up.
    EXPECT_TRUE(w.link().connected());
    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Hide));
    EXPECT_FALSE(w.isVisible());
}

TEST(MainWindow, WithoutNotificationAreaTheWindowStaysReachable) {
    WindowFixture f;
    f.mouse.unplug();
    // Started without a notification area and without a mouse, the window is still initialised to
    // page 1 because there is no tray icon to reach it by.
    CMurexDlg& w = f.start(false);
    // Without the mouse the page is still drawn: the window is the only way in.
    EXPECT_EQ(w.pageState(), 1);
    w.bringForward();
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(&w, Qt::Key_Escape);
    // With no tray to return to, Escape minimises the window instead of hiding it.
    EXPECT_TRUE(w.isMinimized());
    // The mouse arrives later: the page's first initialisation runs then.
    EXPECT_FALSE(w.pageInitialised());
    // The page's first initialisation, with captions reset and the sensor block refreshed, waits
    // for the mouse and runs on its arrival.
    f.mouse.plug();
    w.onDeviceArrival();
    EXPECT_TRUE(w.pageInitialised());
    EXPECT_EQ(w.captions().modeA[6], "DPI Loop");
    EXPECT_EQ(f.mouse.memory().sensor[3] & 0x40, 0x40);
}

// The fixed controls reach to the right and bottom edges of this size, and no further.
TEST(MainWindow, TheFixedControlsExtentIsTheFarthestHotSpot) {
    const QSize extent = MainCanvas::fixedControlsExtent();
    const QRect area(QPoint(0, 0), extent);
    bool right = false, bottom = false;
    // Every control must lie inside the extent, and at least one must touch its right edge and one
    // its bottom edge, so the extent is neither too small nor too large.
    for (int i = 0; i < kSharedControlCount; ++i) {
        const QRect r = MainCanvas::rect(static_cast<SharedControl>(i));
        EXPECT_TRUE(area.contains(r)) << i;
        right = right || r.right() == area.right();
        bottom = bottom || r.bottom() == area.bottom();
    }
    EXPECT_TRUE(right);
    EXPECT_TRUE(bottom);
}

TEST(MainWindow, AMainPictureTooSmallOrTooLargeIsUnusable) {
    const QSize extent = MainCanvas::fixedControlsExtent();
    struct Case {
        QSize size;
        const char* problem;  // nullptr: the skin is used
    };
    // The first three cases are too small, one pixel short in width, one short in height, or 1 x
    // 1; the fourth is too wide. Exactly the extent, or 900 x 700, is used, and the window takes
    // that size.
    const Case cases[] = {
        {extent - QSize(1, 0), "smaller than"},
        {extent - QSize(0, 1), "smaller than"},
        {{1, 1}, "smaller than"},
        {{kMaxSkinPictureSide + 1, 700}, "more than the 4096 x 4096"},
        {extent, nullptr},
        {{900, 700}, nullptr},
    };
    for (const Case& c : cases) {
        // Encodes the size as one number for the trace, for example 900 x 700 gives 9000700.
        SCOPED_TRACE(c.size.width() * 10000 + c.size.height());
        WindowFixture f;
        test::writePicture(f.dir.filePath("Skins/Test/main.png"), c.size, test::kMain);
        test::writeTestSkin(f.dir.filePath("Skins/Carbon"));
        const uint64_t decodedBefore = skinImageDecodeCount();
        CMurexDlg& w = f.start();
        // Both accepting and refusing a main picture happen without decoding it, so the size must
        // come from the file's header.
        EXPECT_EQ(skinImageDecodeCount(), decodedBefore);
        if (!c.problem) {
            EXPECT_EQ(w.skin().name, "Test");
            EXPECT_EQ(w.size(), c.size);
            EXPECT_TRUE(f.messages.shown.empty());
            continue;
        }
        // The refused skin is replaced by Carbon, which was written above, and the window keeps
        // the default 880 x 660.
        EXPECT_EQ(w.skin().name, "Carbon");
        EXPECT_EQ(w.size(), QSize(880, 660));
        ASSERT_EQ(f.messages.shown.size(), 1u);
        const std::string& text = f.messages.shown[0].first;
        EXPECT_NE(text.find("\"Test\" has no usable main.png"), std::string::npos) << text;
        EXPECT_NE(text.find(c.problem), std::string::npos) << text;
        EXPECT_NE(text.find("the skin \"Carbon\" is used instead"), std::string::npos) << text;
    }
}

TEST(MainWindow, ASkinNameThatLeadsOutOfSkinsIsRefused) {
    const QColor evil(250, 0, 250);
    // "%1": the outside folder's absolute path.
    for (const char* path : {"../elsewhere/Evil", "../../elsewhere/Evil", "Escape", "%1", ".."}) {
        SCOPED_TRACE(path);
        WindowFixture f;
        const QString outside = f.dir.filePath("elsewhere/Evil");
        test::writeTestSkin(outside, evil);
        ASSERT_TRUE(QFile::link(outside, f.dir.filePath("Skins/Escape")));
        const QString name = std::string_view(path) == "%1" ? outside : QString(path);
        f.setSkinPath(name);
        CMurexDlg& w = f.start();
        // Carbon is not there: the first usable skin inside Skins stands in.
        EXPECT_EQ(w.skin().name, "Test");
        EXPECT_EQ(w.skin().folder, f.dir.filePath("Skins/Test"));
        ASSERT_EQ(f.messages.shown.size(), 1u);
        const std::string& text = f.messages.shown[0].first;
        EXPECT_NE(text.find("\"" + name.toStdString() + "\" is not a folder inside"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("the skin \"Test\" is used instead"), std::string::npos) << text;
        w.onTrayClick();
        EXPECT_EQ(w.grab().toImage().pixel(400, 300), test::kBasic.rgb());
        // Not one cached picture may come from the outside folder, so nothing was read from it
        // even before it was refused.
        for (const QString& picture : cachedSkinImages())
            EXPECT_TRUE(picture.startsWith(f.dir.filePath("Skins/Test/"))) << picture.toStdString();
    }
}

TEST(MainWindow, TheStandInIsCarbonWhenUsableElseTheFirstUsableSkin) {
    enum Kind { Usable, NoMain, Small };
    struct Case {
        std::vector<std::pair<const char*, Kind>> skins;
        const char* expected;  // nullptr: none, the window goes without a skin
    };
    const Case cases[] = {
        {{{"Alpha", Usable}, {"Carbon", Usable}}, "Carbon"},
        {{{"Carbon", NoMain}, {"b10", Usable}, {"B9", Usable}, {"a1", Small}}, "B9"},
        {{{"Carbon", Small}, {"Zed", Usable}}, "Zed"},
        {{{"Carbon", NoMain}, {"Zed", Small}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "none");
        WindowFixture f;
        ASSERT_TRUE(QFile::remove(f.dir.filePath("Skins/Test/main.png")));
        for (const auto& [name, kind] : c.skins) {
            const QString folder = f.dir.filePath(QString("Skins/") + name);
            // Each skin's page colour carries the first letter of its name, so the pixel read
            // after the show tells which skin was drawn.
            test::writeTestSkin(folder, QColor(1, 2, name[0]));
            if (kind == NoMain) {
                ASSERT_TRUE(QFile::remove(folder + "/main.png"));
            }
            if (kind == Small) test::writePicture(folder + "/main.png", {400, 300}, test::kMain);
        }
        CMurexDlg& w = f.start();
        ASSERT_EQ(f.messages.shown.size(), 1u);
        const std::string& text = f.messages.shown[0].first;
        EXPECT_NE(text.find("\"Test\" has no usable main.png (it is missing)"), std::string::npos)
            << text;
        EXPECT_EQ(w.size(), QSize(880, 660));
        w.onTrayClick();
        const QRgb shown = w.grab().toImage().pixel(400, 300);
        // With no usable skin, the window keeps the broken "Test", still shows its page picture
        // and reports that no skin was found.
        if (!c.expected) {
            EXPECT_EQ(w.skin().name, "Test");
            EXPECT_NE(text.find("no skin in"), std::string::npos) << text;
            // Still the broken skin's own page picture: it is inside Skins.
            EXPECT_EQ(shown, test::kBasic.rgb());
            continue;
        }
        EXPECT_EQ(w.skin().name, c.expected);
        EXPECT_EQ(w.skin().folder, f.dir.filePath(QString("Skins/") + c.expected));
        EXPECT_NE(text.find(std::string("the skin \"") + c.expected + "\" is used instead"),
                  std::string::npos)
            << text;
        EXPECT_EQ(shown, QColor(1, 2, c.expected[0]).rgb());
    }
}

TEST(MainWindow, UnusableSkinFallsBackToTheDefault) {
    {
        WindowFixture f;
        // Without main.png the stored skin falls back to Carbon, and the single message names
        // "Test".
        QFile::remove(f.dir.filePath("Skins/Test/main.png"));
        test::writeTestSkin(f.dir.filePath("Skins/Carbon"));
        CMurexDlg& w = f.start();
        EXPECT_EQ(w.skin().name, "Carbon");
        EXPECT_EQ(w.size(), QSize(880, 660));
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_NE(f.messages.shown[0].first.find("\"Test\""), std::string::npos);
    }
    {
        WindowFixture f;
        QFile main(f.dir.filePath("Skins/Test/main.png"));
        ASSERT_TRUE(main.open(QIODevice::WriteOnly));
        // A main.png that is not a picture at all also leaves the default size and leads to at
        // least one message.
        main.write("not a picture");
        main.close();
        CMurexDlg& w = f.start();
        EXPECT_EQ(w.size(), QSize(880, 660));
        EXPECT_FALSE(f.messages.shown.empty());
    }
}

// A start-up warning waits in its own event loop; a tray click or a second start meanwhile
// shows the window once it has its skin and page, not the bare background.
TEST(MainWindow, AShowingAskedForDuringAStartUpWarningComesWithThePage) {
    struct Case {
        const char* name;
        bool tray;
        bool secondStart;
    };
    for (const Case c : {Case{"tray click", true, false}, Case{"second start", true, true},
                         Case{"second start, no tray", false, true}}) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        // "Empty" is a folder without pictures, so start() must warn and fall back to Carbon, and
        // the warning box runs its own event loop.
        f.setSkinPath("Empty");
        QDir().mkpath(f.dir.filePath("Skins/Empty"));
        test::writeTestSkin(f.dir.filePath("Skins/Carbon"));
        bool asked = false;
        // Runs while the warning is open; the guard makes it act once, and only when the window
        // already exists, to ask for a show in the middle of start().
        f.messages.whileShown = [&] {
            if (asked || !f.window) return;
            asked = true;
            if (c.secondStart)
                f.window->bringForward();
            else
                f.window->onTrayClick();
            pump();
        };
        CMurexDlg& w = f.start(c.tray);
        ASSERT_TRUE(asked);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_NE(f.messages.shown[0].first.find("\"Empty\""), std::string::npos);
        pump();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.pageState(), 1);
        // Both the fixture's pixel and a grab are checked, so the window is drawn with the page
        // and not merely marked visible.
        EXPECT_EQ(f.pixel({400, 300}), test::kBasic.rgb());
        EXPECT_EQ(w.grab().toImage().pixel(400, 300), test::kBasic.rgb());
    }
}

TEST(MainWindow, SkinsDialogChoiceIsStoredAndShown) {
    WindowFixture f;
    const QColor otherBasic(200, 100, 0);
    test::writeTestSkin(f.dir.filePath("Skins/Other"), otherBasic);
    CMurexDlg& w = f.start();
    w.onTrayClick();
    bool chose = false;
    // Queued with zero delay, so it runs inside the modal dialog's event loop once the Skins click
    // below has opened it; it returns without choosing if the dialog or the "Other" entry is not
    // found.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CSkinsDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->skinList()->open();
        const auto found = dialog->skinList()->list()->findItems("Other", Qt::MatchExactly);
        if (found.size() != 1) return;
        dialog->skinList()->pick(dialog->skinList()->list()->row(found[0]));
        QTest::mouseClick(dialog, Qt::LeftButton, {}, PopupFrame::kOkArea.center());
        chose = true;
    });
    // Only the skin in use has its pictures kept.
    const QStringList before = cachedSkinImages();
    ASSERT_FALSE(before.isEmpty());
    for (const QString& picture : before)
        EXPECT_TRUE(picture.startsWith(f.dir.filePath("Skins/Test/"))) << picture.toStdString();
    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Skins));
    // The click returns only after the dialog has closed, so chose shows that the pick and OK ran
    // within it.
    ASSERT_TRUE(chose);
    EXPECT_EQ(w.skin().name, "Other");
    EXPECT_EQ(f.pixel({400, 300}), otherBasic.rgb());
    const QStringList after = cachedSkinImages();
    ASSERT_FALSE(after.isEmpty());
    for (const QString& picture : after)
        EXPECT_TRUE(picture.startsWith(f.dir.filePath("Skins/Other/"))) << picture.toStdString();
    // The choice is saved to the captions file with the skin's folder name, alongside a colour
    // entry.
    QFile str(f.dir.filePath("str.ini"));
    ASSERT_TRUE(str.open(QIODevice::ReadOnly));
    const QByteArray text = str.readAll();
    EXPECT_TRUE(text.contains("Path=Other")) << text.toStdString();
    EXPECT_TRUE(text.contains("RColor=255"));
    EXPECT_TRUE(w.isVisible());
}

// The address under the window opens the program's manual: beside it when run from the build
// folder, in share/doc when installed; the address itself only when neither is there.
TEST(MainWindow, TheAddressOpensTheManual) {
    struct Case {
        const char* name;
        const char* manual;  // relative to the prefix; null: none
        const char* opened;  // relative to the prefix; null: the address
    };
    for (const Case c :
         {Case{"build folder", "bin/doc/README.html", "bin/doc/README.html"},
          Case{"installed", "share/doc/rx240/README.html", "share/doc/rx240/README.html"},
          Case{"none", nullptr, nullptr}}) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        QTemporaryDir prefix;
        QDir().mkpath(prefix.filePath("bin"));
        if (c.manual) {
            QDir().mkpath(QFileInfo(prefix.filePath(c.manual)).path());
            QFile page(prefix.filePath(c.manual));
            ASSERT_TRUE(page.open(QIODevice::WriteOnly));
            page.write("<html></html>");
        }
        std::vector<QUrl> opened;
        // Built by hand instead of with f.start() so that the program folder and the URL opener
        // can be set; opened records each URL instead of launching anything.
        MainWindowServices services{
            DataPaths(f.dir.path()), &f.mouse, &f.messages, &f.notifier, false, Language::English};
        // The program folder is prefix/bin: the build-folder manual lies beside it, the installed
        // one under the prefix's share/doc.
        services.programFolder = prefix.filePath("bin");
        services.openUrl = [&](const QUrl& url) { opened.push_back(url); };
        f.window = std::make_unique<CMurexDlg>(services);
        f.window->initialise();
        f.window->bringForward();
        test::clickAt(*f.window, inside(SharedControl::WebLink));
        // A single click opens exactly one URL: the manual when one exists, the address otherwise.
        ASSERT_EQ(opened.size(), 1u);
        if (c.opened)
            EXPECT_EQ(opened[0], QUrl::fromLocalFile(prefix.filePath(c.opened)));
        else
            EXPECT_EQ(opened[0], QUrl("https://rx240.example/"));
    }
}

// The icon's menu opens in the window too, with or without a notification area: without one
// it is the only way to its entries (the virtual mouse's buttons, "Exit").
TEST(MainWindow, TheIconsMenuOpensInTheWindow) {
    for (const bool tray : {false, true}) {
        SCOPED_TRACE(tray);
        WindowFixture f;
        QMenu menu;
        int pressed = 0;
        menu.addAction("Virtual RX-240: DPI stage 2", [&] { ++pressed; });
        // The window is given the same menu a tray icon would use; its one action only counts
        // presses.
        MainWindowServices services{
            DataPaths(f.dir.path()), &f.mouse, &f.messages, &f.notifier, tray, Language::English};
        services.menu = &menu;
        f.window = std::make_unique<CMurexDlg>(services);
        f.window->initialise();
        f.window->bringForward();
        // (400, 620) lies on no control, so the request reaches the menu and not a button.
        const QPoint at(400, 620);  // on no control
        QContextMenuEvent byMouse(QContextMenuEvent::Mouse, at, f.window->mapToGlobal(at));
        QApplication::sendEvent(f.window.get(), &byMouse);
        ASSERT_TRUE(menu.isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), &menu);
        // On the freshly opened menu, Down highlights its one entry and Return triggers it.
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Return);
        pump();
        EXPECT_FALSE(menu.isVisible());
        EXPECT_EQ(pressed, 1);
        // A request from the keyboard opens the same menu as one from the mouse.
        QContextMenuEvent byKey(QContextMenuEvent::Keyboard, at, f.window->mapToGlobal(at));
        QApplication::sendEvent(f.window.get(), &byKey);
        EXPECT_TRUE(menu.isVisible());
        menu.close();
    }
}

TEST(MainWindow, ExitStopsTheListener) {
    WindowFixture f;
    CMurexDlg& w = f.start();
    EXPECT_TRUE(w.listener().running());
    QSignalSpy exits(&w, &CMurexDlg::exitRequested);
    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Exit));
    ASSERT_EQ(exits.count(), 1);
    // The exit request carries 0 as its code.
    EXPECT_EQ(exits[0][0].toInt(), 0);
    EXPECT_FALSE(w.listener().running());
    // The listener is stopped, so this notice must never turn into the 5000 ms balloon that a
    // running listener would show.
    f.mouse.sendNotice(7, 1);
    pump();
    EXPECT_NE(f.notifier.balloons.back().timeoutMs, 5000);
}

}  // namespace
}  // namespace rx
