/*
 * Drives CMurexDlg through AppFixture: starting with and without the virtual mouse, tray clicks,
 * arrival and removal, notices turned into balloons, OK, Apply and Cancel, page switching, hover
 * pictures, keys, skins and exit. Each test builds its own fixture and calls start(). It then acts
 * through the window's slots or through simulated clicks at MainCanvas rectangles. The checks
 * cover visibility, rendered pixels read with f.pixel, the virtual mouse's memory and command log,
 * the files in the fixture directory, and the recorded message boxes and balloons.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTimer>

#include "app_fixture.h"
#include "profile/config_file.h"
#include "skin/skins_dialog.h"

namespace rx {
namespace {

using test::AppFixture;
// Processes events for ms milliseconds, 30 by default, so a repaint after a mouse move lands
// before pixels are read.
void pump(int ms = 30) {
    AppFixture::pump(ms);
}

// Returns true if any recorded balloon has both this text and this title, wherever it falls in the
// list.
bool hasBalloon(const test::RecordedNotifier& n, const std::string& text,
                const std::string& title) {
    for (const Balloon& b : n.balloons)
        if (b.text == text && b.title == title) return true;
    return false;
}

// Clicks and hovers aim at the centre of a shared control's rectangle.
QPoint inside(SharedControl c) {
    return MainCanvas::rect(c).center();
}

TEST(MainWindow, StartsHiddenWithTheMouseAndShowsOnTrayClick) {
    AppFixture f;
    CMurexDlg& w = f.start();
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_TRUE(w.link().connected());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(880, 660));
    ASSERT_TRUE(hasBalloon(f.notifier, "The system detect the gaming mouse.", "Info"));
    // The startup balloon is the last one recorded, and its timeout is 100 ms.
    EXPECT_EQ(f.notifier.balloons.back().timeoutMs, 100);
    // Page 1 is built: its background, and the sensor block was refreshed (bit 0x40).
    EXPECT_EQ(w.pageState(), 1);
    // The point (400, 300) serves throughout these tests as a spot of bare page background.
    EXPECT_EQ(f.pixel({400, 300}), test::kBasic.rgb());
    EXPECT_EQ(f.mouse.memory().sensor[3] & 0x40, 0x40);
    // First run: the captions were reset and saved.
    EXPECT_EQ(w.captions().modeA[0], "Left Click");
    QFile str(f.dir.filePath("str.ini"));
    ASSERT_TRUE(str.open(QIODevice::ReadOnly));
    EXPECT_TRUE(str.readAll().contains("Item7=DPI Loop"));

    w.onTrayClick();
    EXPECT_TRUE(w.isVisible());
}

TEST(MainWindow, StartWithoutMouseThenPlugIn) {
    AppFixture f;
    f.mouse.unplug();
    CMurexDlg& w = f.start();
    // Starting without the mouse gives exactly one message box, the not-detected warning.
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

    f.mouse.plug();
    // The arrival slot is called directly; no HotplugMonitor is involved here.
    w.onDeviceArrival();
    EXPECT_TRUE(w.link().connected());
    EXPECT_TRUE(hasBalloon(f.notifier, "The system detect the gaming mouse.", "Info"));
    // The listener runs: the mouse's own notices become balloons.
    f.mouse.sendNotice(7, 2);
    // The listener delivers notices asynchronously, so this pumps in 10 ms steps, about one second
    // at most, until a balloon with a 5000 ms timeout arrives.
    for (int i = 0; i < 100 && f.notifier.balloons.back().timeoutMs != 5000; ++i) pump(10);
    // Notice 7 with value 2 names the second DPI stage; its text comes from dpiLevel(1) of the
    // current record.
    const std::string stage = "Switch DPI into the second stage " +
                              std::string(DpiLevelText(0, w.profile().record.dpiLevel(1)));
    EXPECT_EQ(f.notifier.balloons.back().text, stage);
    EXPECT_EQ(f.notifier.balloons.back().timeoutMs, 5000);
}

TEST(MainWindow, RemovalWhileShownHides) {
    AppFixture f;
    CMurexDlg& w = f.start();
    w.onTrayClick();
    ASSERT_TRUE(w.isVisible());
    f.mouse.unplug();
    w.onDeviceRemoval();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.link().connected());
    EXPECT_EQ(f.notifier.balloons.back().text, "The system did not detect the gaming mouse!");
}

TEST(MainWindow, NoticesOutsideTheTableShowNothing) {
    AppFixture f;
    CMurexDlg& w = f.start();
    f.notifier.balloons.clear();
    // None of these code and value pairs gives a balloon. For example, code 7 with 0 or 5 is
    // silent, while 7 with 2 above is shown.
    const std::pair<int, int> silent[] = {{8, 3}, {8, 4}, {9, 0}, {5, 3},
                                          {7, 0}, {7, 5}, {6, 1}, {13, 0}};
    for (auto [code, value] : silent) w.onDeviceNotice(code, value);
    EXPECT_TRUE(f.notifier.balloons.empty());
    // Balloons appear in the same order as the notices.
    const std::pair<int, int> shown[] = {{8, 2}, {9, 12}, {5, 8}};
    for (auto [code, value] : shown) w.onDeviceNotice(code, value);
    ASSERT_EQ(f.notifier.balloons.size(), 3u);
    EXPECT_EQ(f.notifier.balloons[0].text, "Switch to key matrix 2");
    EXPECT_EQ(f.notifier.balloons[1].text, "Switch to macro key12");
    EXPECT_EQ(f.notifier.balloons[2].text, "Switch report rate into 125HZ");
}

TEST(MainWindow, OkAndApplySendTheProfileAndSave) {
    AppFixture f;
    CMurexDlg& w = f.start();
    w.onTrayClick();
    w.profile().record.setReportRate(8);
    w.profile().record.setLoopColourEnabled(0, false);
    // Clearing the log first means the count below covers Apply alone.
    f.mouse.clearCommandLog();

    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Apply));
    EXPECT_EQ(f.mouse.memory().reportRate, 8);
    EXPECT_EQ(f.mouse.memory().keyMatrices[0], BuildKeyMatrix(w.profile().record, Mode::A));
    // A whole Apply of this profile sends 37 frames.
    EXPECT_EQ(f.mouse.commandLog().size(), 37u);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.profile().saved, w.profile().record);
    QFile config(configFilePath(f.dir.path()));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray bytes = config.readAll();
    // config.bin holds a leading byte of 1 and then the record, so each field offset is shifted by
    // one.
    EXPECT_EQ(bytes.size(), 2022);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1 + ProfileRecord::kReportRate]), 8);

    // OK sends the profile as Apply does, but it also hides the window.
    w.profile().record.setReportRate(2);
    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Ok));
    EXPECT_EQ(f.mouse.memory().reportRate, 2);
    EXPECT_FALSE(w.isVisible());

    // Not connected: OK does nothing.
    f.mouse.unplug();
    w.onDeviceRemoval();
    w.profile().record.setReportRate(4);
    // The window is shown directly, because a tray click while disconnected does not show it.
    w.show();
    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Ok));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.profile().saved.reportRate(), 2);
}

TEST(MainWindow, CancelRestoresAndTheNextTrayClickRebuilds) {
    AppFixture f;
    CMurexDlg& w = f.start();
    w.onTrayClick();
    const ProfileRecord before = w.profile().record;
    w.profile().record.setReportRate(8);
    w.profile().record.setDpiLevel(0, 9);
    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Page2));
    EXPECT_EQ(w.pageState(), 2);
    // Cancel hides the window, restores the record taken before the edits, and marks a reload as
    // pending.
    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Cancel));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.profile().record, before);
    EXPECT_TRUE(w.reloadPending());
    f.mouse.clearCommandLog();
    // The next tray click carries out the pending reload: page 2 comes back with its background,
    // and nothing is sent.
    w.onTrayClick();
    EXPECT_FALSE(w.reloadPending());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.pageState(), 2);
    EXPECT_EQ(f.pixel({400, 300}), test::kAdvanced.rgb());
    EXPECT_TRUE(f.mouse.commandLog().empty());  // Cancel sends nothing
}

TEST(MainWindow, PageButtonsSwitchBackgrounds) {
    AppFixture f;
    CMurexDlg& w = f.start();
    w.onTrayClick();
    struct Step {
        SharedControl click;
        int page;
        QColor background;
    };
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
    // This scans x from 120 to 351 and y from 50 to 99 for any pixel with lightness above 200.
    for (int x = 120; x < 352 && !white; ++x)
        for (int y = 50; y < 100 && !white; ++y) white = QColor(f.pixel({x, y})).lightness() > 200;
    EXPECT_TRUE(white);
}

TEST(MainWindow, HoverSwapsPicturesByGroup) {
    AppFixture f;
    CMurexDlg& w = f.start();
    w.onTrayClick();
    // Sample points one pixel inside a corner of each button.
    const QPoint ok = MainCanvas::rect(SharedControl::Ok).topLeft() + QPoint(1, 1);
    const QPoint apply = MainCanvas::rect(SharedControl::Apply).bottomRight() - QPoint(1, 1);
    const QPoint exit = MainCanvas::rect(SharedControl::Exit).topLeft() + QPoint(1, 1);

    QTest::mouseMove(&w, inside(SharedControl::Ok));
    pump();
    EXPECT_EQ(f.pixel(ok), test::kButtonOver.rgb());
    QTest::mouseMove(&w, inside(SharedControl::Apply));
    pump();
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

TEST(MainWindow, KeysAndCloseOnlyHide) {
    AppFixture f;
    CMurexDlg& w = f.start();
    // Return, Escape and Enter each hide a window that a tray click has just shown.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Enter}) {
        w.onTrayClick();
        ASSERT_TRUE(w.isVisible());
        QTest::keyClick(&w, key);
        EXPECT_FALSE(w.isVisible());
    }
    w.onTrayClick();
    // Closing hides the window and keeps the link to the mouse.
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.link().connected());
    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Hide));
    EXPECT_FALSE(w.isVisible());
}

TEST(MainWindow, WithoutNotificationAreaTheWindowStaysReachable) {
    AppFixture f;
    f.mouse.unplug();
    CMurexDlg& w = f.start(false);
    // Without the mouse the page is still drawn: the window is the only way in.
    EXPECT_EQ(w.pageState(), 1);
    w.bringForward();
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(&w, Qt::Key_Escape);
    // In this setup Escape minimises the window instead of hiding it.
    EXPECT_TRUE(w.isMinimized());
    // The mouse arrives later: the page's first initialisation runs then.
    EXPECT_FALSE(w.pageInitialised());
    f.mouse.plug();
    w.onDeviceArrival();
    // The deferred first initialisation resets the captions and refreshes the sensor block, as at
    // a normal start.
    EXPECT_TRUE(w.pageInitialised());
    EXPECT_EQ(w.captions().modeA[6], "DPI Loop");
    EXPECT_EQ(f.mouse.memory().sensor[3] & 0x40, 0x40);
}

TEST(MainWindow, UnusableSkinFallsBackToTheDefault) {
    {
        AppFixture f;
        // Without main.png the Test skin is unusable. The fallback is Carbon, and the one message
        // names "Test" in quotes.
        QFile::remove(f.dir.filePath("Skins/Test/main.png"));
        test::writeTestSkin(f.dir.filePath("Skins/Carbon"));
        CMurexDlg& w = f.start();
        EXPECT_EQ(w.skin().name, "Carbon");
        EXPECT_EQ(w.size(), QSize(880, 660));
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_NE(f.messages.shown[0].first.find("\"Test\""), std::string::npos);
    }
    {
        // A main.png that holds no image also makes the skin unusable; the window keeps its size
        // and a message is shown.
        AppFixture f;
        QFile main(f.dir.filePath("Skins/Test/main.png"));
        ASSERT_TRUE(main.open(QIODevice::WriteOnly));
        main.write("not a picture");
        main.close();
        CMurexDlg& w = f.start();
        EXPECT_EQ(w.size(), QSize(880, 660));
        EXPECT_FALSE(f.messages.shown.empty());
    }
}

TEST(MainWindow, SkinsDialogChoiceIsStoredAndShown) {
    AppFixture f;
    const QColor otherBasic(200, 100, 0);
    test::writeTestSkin(f.dir.filePath("Skins/Other"), otherBasic);
    CMurexDlg& w = f.start();
    w.onTrayClick();
    bool chose = false;
    // Clicking Skins opens a modal dialog, so this callback runs inside the dialog's event loop.
    // It picks "Other" and clicks OK. chose stays false if any early return is taken.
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
    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Skins));
    ASSERT_TRUE(chose);
    EXPECT_EQ(w.skin().name, "Other");
    EXPECT_EQ(f.pixel({400, 300}), otherBasic.rgb());
    QFile str(f.dir.filePath("str.ini"));
    ASSERT_TRUE(str.open(QIODevice::ReadOnly));
    const QByteArray text = str.readAll();
    EXPECT_TRUE(text.contains("Path=Other")) << text.toStdString();
    // str.ini also stores the colour entry; RColor=255 is expected alongside the path.
    EXPECT_TRUE(text.contains("RColor=255"));
    EXPECT_TRUE(w.isVisible());
}

TEST(MainWindow, ExitStopsTheListener) {
    AppFixture f;
    CMurexDlg& w = f.start();
    EXPECT_TRUE(w.listener().running());
    QSignalSpy exits(&w, &CMurexDlg::exitRequested);
    QTest::mouseClick(&w, Qt::LeftButton, {}, inside(SharedControl::Exit));
    ASSERT_EQ(exits.count(), 1);
    // The signal's first argument is the exit code 0.
    EXPECT_EQ(exits[0][0].toInt(), 0);
    EXPECT_FALSE(w.listener().running());
    // Once the listener has stopped, a notice from the mouse no longer becomes a 5000 ms balloon.
    f.mouse.sendNotice(7, 1);
    pump();
    EXPECT_NE(f.notifier.balloons.back().timeoutMs, 5000);
}

}  // namespace
}  // namespace rx
