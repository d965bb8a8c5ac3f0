#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <climits>
#include <functional>
#include <optional>

#include "macros/macro_store.h"
#include "profile/key_codes.h"
#include "skin/skin_test_support.h"
#include "ui/dialogs/delay_time_dialog.h"
#include "ui/dialogs/fire_key_dialog.h"
#include "ui/dialogs/macro_dialog.h"
#include "ui/dialogs/media_dialog.h"
#include "ui/dialogs/popup_text.h"
#include "ui/dialogs/single_dialog.h"
#include "ui/dialogs/skins_dialog.h"
#include "ui/dialogs/windows_dialog.h"

namespace rx {
namespace {

using test::RecordedMessages;

const QPoint kOk{200, 260};
const QPoint kCancel{300, 260};
const QPoint kClose{360, 15};
const QColor kTickColour{250, 120, 0};
const QColor kClearColour{90, 90, 200};

QPoint centreOf(const QRect& r) {
    return r.center();
}

// Whether any pixel of the area is near white: the popups draw their texts in white over a
// dark picture.
int whitePixels(const QImage& image, const QRect& area) {
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) > 180) ++count;
    return count;
}

class ChoicePopupsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::app();
        clearSkinImageCache();
        ASSERT_TRUE(dir.isValid());
        // The default skins' popup sizes; the Windows-function list reaches below 300.
        test::writePopupSkin(folder(), "fire-key.png");
        for (const char* picture : {"fire-key.png", "delay-time.png", "media-key.png",
                                    "macro-key.png", "single-key.png", "skins.png"})
            ASSERT_TRUE(test::writePng(folder() + "/" + picture, {400, 300}, test::kBackground));
        ASSERT_TRUE(test::writePng(folder() + "/windows-key.png", {400, 312}, test::kBackground));
        ASSERT_TRUE(test::writePng(folder() + "/Pane.png", {16, 16}, kClearColour));
        ASSERT_TRUE(test::writePng(folder() + "/PaneMakingTick.png", {16, 16}, kTickColour));
        skin = SkinState{folder(), QStringLiteral("Test"), QColor(0, 255, 0)};
    }
    QString folder() const { return dir.path() + "/Skins/Test"; }
    DataPaths paths() const { return DataPaths(dir.path()); }

    void writeRecordIni(const QByteArray& text) {
        QFile file(paths().recordIni());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Shown and active, so focus moves as it does for the user.
    template <class Dialog>
    void present(Dialog& dialog) {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // Ends the dialog with a click at pos from inside its modal run.
    static int runAndClick(PopupFrame& dialog, QPoint pos) {
        QTimer::singleShot(0, &dialog, [&dialog, pos] { test::click(&dialog, pos); });
        return dialog.exec();
    }

    static void clickEntry(QListWidget* list, const QString& text) {
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->scrollToItem(found[0]);
        test::click(list->viewport(), list->visualItemRect(found[0]).center());
    }

    static QStringList itemTexts(const QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    }

    // Types text into an edit as the user would: everything in it replaced.
    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    QTemporaryDir dir;
    SkinState skin;
    RecordedMessages messages;
};

// ---- Fire key --------------------------------------------------------------------------------

TEST_F(ChoicePopupsTest, FireKeyOkAtOnceGivesADefaults) {
    CFireKeyDialog dialog(skin, messages, Language::English);
    present(dialog);
    EXPECT_EQ(dialog.keyNameLabel()->text(), "A");
    EXPECT_EQ(dialog.keyNameLabel()->geometry(), CFireKeyDialog::kKeyNameArea);
    EXPECT_EQ(dialog.speedEdit()->text(), "32");
    EXPECT_EQ(dialog.speedEdit()->geometry(), CFireKeyDialog::kSpeedArea);
    EXPECT_EQ(dialog.timesEdit()->text(), "1");
    EXPECT_EQ(dialog.timesEdit()->geometry(), CFireKeyDialog::kTimesArea);

    EXPECT_EQ(runAndClick(dialog, kOk), QDialog::Accepted);
    EXPECT_EQ(dialog.result().listIndex, 0);
    EXPECT_EQ(FireKeyCode(dialog.result().listIndex), 0x04);
    EXPECT_EQ(dialog.result().speed, 32);
    EXPECT_EQ(dialog.result().times, 1);
    EXPECT_EQ(dialog.pickedText(), "A");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ChoicePopupsTest, FireKeySpeedIsCheckedWhenItsBoxLosesTheFocus) {
    struct Case {
        const char* typed;
        const char* shown;
        int speed;
    };
    const Case cases[] = {
        {"3", "5", 5},
        {"300", "5", 5},
        {"255", "255", 255},
        {"5", "5", 5},
        {"4", "5", 5},
        {"", "5", 5},
        {"256", "5", 5},
        {"0077", "0077", 77},
        {"99999999999999999999", "5", 5},  // never wraps into range
    };
    for (const Case& c : cases) {
        CFireKeyDialog dialog(skin, messages, Language::English);
        present(dialog);
        typeInto(dialog.speedEdit(), c.typed);
        // Typing alone checks nothing.
        EXPECT_EQ(dialog.speedEdit()->text(), c.typed);
        EXPECT_EQ(dialog.result().speed, 32) << c.typed;
        // The user clicks into the times box.
        QTest::mouseClick(dialog.timesEdit(), Qt::LeftButton, {}, QPoint(10, 5));
        ASSERT_TRUE(dialog.timesEdit()->hasFocus());
        EXPECT_EQ(dialog.speedEdit()->text(), c.shown) << c.typed;
        EXPECT_EQ(dialog.result().speed, c.speed) << c.typed;
    }
}

TEST_F(ChoicePopupsTest, FireKeySpeedStillBeingTypedIsCheckedBeforeOk) {
    struct Case {
        const char* typed;
        bool byEnter;
        int speed;
    };
    for (const Case& c : {Case{"3", false, 5}, Case{"300", true, 5}, Case{"200", true, 200}}) {
        CFireKeyDialog dialog(skin, messages, Language::English);
        present(dialog);
        typeInto(dialog.speedEdit(), c.typed);
        ASSERT_TRUE(dialog.speedEdit()->hasFocus());
        int finished = -1;
        QObject::connect(&dialog, &QDialog::finished, [&](int r) { finished = r; });
        if (c.byEnter)
            QTest::keyClick(dialog.speedEdit(), Qt::Key_Return);
        else
            test::click(&dialog, kOk);
        EXPECT_EQ(finished, QDialog::Accepted) << c.typed;
        EXPECT_EQ(dialog.result().speed, c.speed) << c.typed;
    }
}

TEST_F(ChoicePopupsTest, FireKeyTimesAreCheckedAtEveryChange) {
    CFireKeyDialog dialog(skin, messages, Language::English);
    present(dialog);
    QLineEdit* times = dialog.timesEdit();
    typeInto(times, "");
    EXPECT_EQ(times->text(), "");
    EXPECT_EQ(dialog.result().times, 0);  // runs until the button is released

    struct Step {
        Qt::Key key;
        const char* shown;
        int times;
    };
    // 2, 25, then 256 is out of range and becomes 1 at once.
    const Step steps[] = {{Qt::Key_2, "2", 2},         {Qt::Key_5, "25", 25},
                          {Qt::Key_6, "1", 1},         {Qt::Key_0, "10", 10},
                          {Qt::Key_Backspace, "1", 1}, {Qt::Key_Backspace, "", 0},
                          {Qt::Key_X, "", 0}};  // digits only
    for (const Step& s : steps) {
        QTest::keyClick(times, s.key);
        EXPECT_EQ(times->text(), s.shown);
        EXPECT_EQ(dialog.result().times, s.times) << s.shown;
    }
    typeInto(times, "255");
    EXPECT_EQ(dialog.result().times, 255);
    EXPECT_EQ(runAndClick(dialog, kOk), QDialog::Accepted);
    EXPECT_EQ(dialog.result().times, 255);
}

TEST_F(ChoicePopupsTest, FireKeyListPicksHoversAndScrolls) {
    CFireKeyDialog dialog(skin, messages, Language::English);
    present(dialog);
    test::click(&dialog, centreOf(CFireKeyDialog::kOpenerArea));
    QListWidget* list = dialog.keyList()->list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry().topLeft(), CFireKeyDialog::kListArea.topLeft());
    EXPECT_EQ(list->geometry().bottom(), CFireKeyDialog::kListArea.bottom());
    EXPECT_EQ(itemTexts(list), CFireKeyDialog::entryTexts());
    EXPECT_EQ(list->count(), 61);
    EXPECT_FALSE(dialog.speedEdit()->isEnabled());
    EXPECT_FALSE(dialog.timesEdit()->isEnabled());

    // Moving over an entry selects it.
    const QPoint third = list->visualItemRect(list->item(2)).center();
    test::moveTo(list->viewport(), third);
    EXPECT_EQ(list->currentRow(), 2);

    // Each wheel notch over the popup scrolls the list by three lines.
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    for (const auto& [delta, expected] :
         {std::pair{-120, 3}, std::pair{-120, 6}, std::pair{120, 3}}) {
        QWheelEvent wheel(QPointF(300, 100), dialog.mapToGlobal(QPointF(300, 100)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&dialog, &wheel);
        EXPECT_EQ(bar->value(), expected) << delta;
    }

    clickEntry(list, "L-Tilt Wheel");
    EXPECT_FALSE(dialog.keyList()->isOpen());
    EXPECT_TRUE(dialog.speedEdit()->isEnabled());
    EXPECT_TRUE(dialog.timesEdit()->isEnabled());
    EXPECT_EQ(dialog.pickedText(), "L-Tilt Wheel");
    EXPECT_EQ(dialog.result().listIndex, 59);
    EXPECT_EQ(FireKeyCode(dialog.result().listIndex), kMouseTiltLeft);
    // Shown whole in its label, if need be a little smaller.
    EXPECT_EQ(dialog.keyNameLabel()->text(), "L-Tilt Wheel");

    // A click beside the list closes it and keeps the pick.
    test::click(&dialog, centreOf(CFireKeyDialog::kOpenerArea));
    ASSERT_TRUE(dialog.keyList()->isOpen());
    test::click(&dialog, {300, 100});
    EXPECT_FALSE(dialog.keyList()->isOpen());
    EXPECT_EQ(dialog.result().listIndex, 59);
    EXPECT_EQ(runAndClick(dialog, kOk), QDialog::Accepted);
    EXPECT_EQ(dialog.result().listIndex, 59);
}

// The whole text when a helper could not show it whole (so the popup must give it as a
// tooltip there), else nothing; checked against the fitted lines' own measure.
QString expectedTip(const QString& text, const QFont& font, const QRect& rect, TextWrap wrap) {
    const FittedText fitted = fitText(text, font, rect, wrap, Qt::AlignLeft);
    EXPECT_GE(fitted.font.pixelSize(), kSmallestTextPixels) << text.toStdString();
    EXPECT_LE(fitted.font.pixelSize(), font.pixelSize()) << text.toStdString();
    QStringList shown;
    for (const FittedText::Line& line : fitted.lines) {
        EXPECT_LE(QFontMetrics(fitted.font).horizontalAdvance(line.text), rect.width())
            << line.text.toStdString();
        shown << line.text;
    }
    EXPECT_TRUE(rect.contains(fitted.inkRect)) << text.toStdString();
    if (fitted.whole) {
        // Every character of it is on screen.
        EXPECT_EQ(shown.join(QString()).remove(QLatin1Char(' ')),
                  QString(text).remove(QLatin1Char(' ')));
        return {};
    }
    EXPECT_TRUE(shown.back().endsWith(QChar(0x2026))) << text.toStdString();
    return text;
}

// The tooltip a hover at pos brings up, as the user would see it (an ignored request brings up
// none).
QString toolTipShownAt(QWidget* widget, QPoint pos) {
    QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QCoreApplication::sendEvent(widget, &help);
    return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(ChoicePopupsTest, FireKeyNotesKeepToTheirStripsOnOneLine) {
    // The English times note is far wider than the popup: it must neither wrap below its strip
    // nor run over the panel's edge; what does not fit is read from its tooltip.
    for (const Language language :
         {Language::English, Language::SimplifiedChinese, Language::TraditionalChinese}) {
        SCOPED_TRACE(int(language));
        CFireKeyDialog dialog(skin, messages, language);
        present(dialog);
        const QImage shown = dialog.grab().toImage();
        const auto strip = [](const QRect& area) {
            return QRect(area.topLeft(), QPoint(CFireKeyDialog::kNotesRight, area.bottom()));
        };
        const std::pair<QRect, QString> notes[] = {
            {strip(CFireKeyDialog::kHeadingArea), dialog.heading()},
            {strip(CFireKeyDialog::kSpeedNoteArea), dialog.speedNote()},
            {strip(CFireKeyDialog::kTimesNoteArea), dialog.timesNote()}};
        for (const auto& [rect, text] : notes) {
            EXPECT_GT(whitePixels(shown, rect), 0) << text.toStdString();
            const QString tip = expectedTip(text, dialog.popupFont(), rect, TextWrap::OneLine);
            EXPECT_EQ(dialog.textTipAt(rect.center()), tip) << text.toStdString();
            EXPECT_EQ(toolTipShownAt(&dialog, rect.center()), tip) << text.toStdString();
        }
        // Nothing under the last strip, nor right of the notes' end, down to the OK button.
        EXPECT_EQ(whitePixels(shown, QRect(0, CFireKeyDialog::kTimesNoteArea.bottom() + 1, 400,
                                           CFireKeyDialog::kOkArea.top() -
                                               CFireKeyDialog::kTimesNoteArea.bottom() - 1)),
                  0);
        EXPECT_EQ(whitePixels(
                      shown, QRect(QPoint(CFireKeyDialog::kNotesRight + 1, 190), QPoint(399, 252))),
                  0);
        // Each note in its own strip: none reaches into the next one's.
        for (const auto& [rect, text] : notes) {
            QImage only = shown;
            QPainter painter(&only);
            for (const auto& [other, unused] : notes)
                if (other != rect) painter.fillRect(other, Qt::black);
            EXPECT_EQ(whitePixels(only, QRect(0, 186, 400, 60)), whitePixels(shown, rect))
                << text.toStdString();
        }
        // Away from the notes no tooltip comes up.
        EXPECT_EQ(toolTipShownAt(&dialog, {300, 100}), QString());
        // "Speed" and "Times" are wider than the 30 pixels beside their edits in English: they
        // reach further left instead of running under the edits.
        for (const QRect& label :
             {CFireKeyDialog::kSpeedLabelArea, CFireKeyDialog::kTimesLabelArea}) {
            EXPECT_GT(whitePixels(shown, label), 0);
            const QRect leftOfIt(12, label.top(), 8, label.height());
            EXPECT_EQ(whitePixels(shown, leftOfIt) > 0, language == Language::English);
        }
    }
}

// ---- Delay -----------------------------------------------------------------------------------

TEST_F(ChoicePopupsTest, DelayValueAndTheLineItBecomes) {
    struct Case {
        const char* typed;
        int value;
        const char* line;
    };
    const Case cases[] = {
        {"10000", 10000, "10000 ms"},
        {"10001", 10001, "50 ms"},
        {"0", 0, "0 ms"},
        {"", 0, "0 ms"},  // an emptied box is no delay, never a bare " ms"
        {"1a2", 12, "12 ms"},
        {"99999999999999999999", INT_MAX, "50 ms"},
    };
    for (const Case& c : cases) {
        CDelayTimeDialog dialog(skin, messages, Language::English);
        present(dialog);
        EXPECT_EQ(dialog.delayEdit()->geometry(), CDelayTimeDialog::kEditArea);
        // Typing goes straight into the box.
        EXPECT_TRUE(dialog.delayEdit()->hasFocus());
        QTest::keyClicks(dialog.delayEdit(), c.typed);
        EXPECT_EQ(runAndClick(dialog, kOk), QDialog::Accepted);
        EXPECT_EQ(dialog.result().valueMs, c.value) << c.typed;
        EXPECT_EQ(dialog.entryText(), c.line) << c.typed;
    }
}

TEST_F(ChoicePopupsTest, DelayEnterIsOkAndEscapeIsCancel) {
    for (const auto& [key, expected] : {std::pair{Qt::Key_Return, int(QDialog::Accepted)},
                                        std::pair{Qt::Key_Enter, int(QDialog::Accepted)},
                                        std::pair{Qt::Key_Escape, int(QDialog::Rejected)}}) {
        CDelayTimeDialog dialog(skin, messages, Language::SimplifiedChinese);
        present(dialog);
        int finished = -1;
        QObject::connect(&dialog, &QDialog::finished, [&](int r) { finished = r; });
        QTest::keyClicks(dialog.delayEdit(), "250");
        QTest::keyClick(dialog.delayEdit(), key);
        EXPECT_EQ(finished, expected) << key;
        EXPECT_EQ(dialog.result().valueMs, 250);
    }
}

// ---- Multimedia and Windows functions --------------------------------------------------------

TEST_F(ChoicePopupsTest, OkWithoutOpeningTheListGivesTheFirstEntry) {
    {
        CMediaDialog dialog(skin, messages, Language::English);
        present(dialog);
        EXPECT_EQ(dialog.pickedLabel()->text(), "Next");
        EXPECT_EQ(dialog.pickedLabel()->geometry(), CListPickDialog::kPickedArea);
        EXPECT_EQ(runAndClick(dialog, kOk), QDialog::Accepted);
        EXPECT_EQ(dialog.result().listIndex, 0);
        EXPECT_EQ(dialog.pickedText(), "Next");
        EXPECT_EQ(MediaUsage(dialog.result().listIndex), 0xB5);
    }
    {
        CWindowsDialog dialog(skin, messages, Language::English);
        present(dialog);
        EXPECT_EQ(runAndClick(dialog, kOk), QDialog::Accepted);
        EXPECT_EQ(dialog.result().listIndex, 0);
        EXPECT_EQ(dialog.pickedText(), "Multimedia Player");
        const int usage = WindowsUsageHigh(dialog.result().listIndex) << 8 |
                          WindowsUsageLow(dialog.result().listIndex);
        EXPECT_EQ(usage, 0x0183);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ChoicePopupsTest, BrowserFavoritesInTraditionalChinese) {
    CWindowsDialog dialog(skin, messages, Language::TraditionalChinese);
    present(dialog);
    EXPECT_EQ(dialog.pickedText(), "打開多媒體播放器");
    const QImage before = dialog.grab().toImage();

    test::click(&dialog, centreOf(CListPickDialog::kOpenerArea));
    QListWidget* list = dialog.dropDown()->list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(itemTexts(list), CWindowsDialog::entryTexts(Language::TraditionalChinese));
    EXPECT_EQ(list->geometry().topLeft(), CWindowsDialog::kListArea.topLeft());
    EXPECT_EQ(list->geometry().bottom(), CWindowsDialog::kListArea.bottom());
    clickEntry(list, "瀏覽器-我的最愛");

    EXPECT_FALSE(dialog.dropDown()->isOpen());
    EXPECT_EQ(dialog.pickedText(), "瀏覽器-我的最愛");
    EXPECT_EQ(dialog.pickedLabel()->text(), "瀏覽器-我的最愛");
    EXPECT_EQ(dialog.result().listIndex, 10);
    EXPECT_EQ(WindowsUsageLow(dialog.result().listIndex), 0x2A);
    EXPECT_EQ(WindowsUsageHigh(dialog.result().listIndex), 0x02);
    // The new text reached the screen.
    const QImage after = dialog.grab().toImage();
    EXPECT_NE(after.copy(CListPickDialog::kPickedArea), before.copy(CListPickDialog::kPickedArea));
    EXPECT_GT(whitePixels(after, CListPickDialog::kPickedArea), 0);
    EXPECT_EQ(runAndClick(dialog, kOk), QDialog::Accepted);
    EXPECT_EQ(dialog.result().listIndex, 10);
}

TEST_F(ChoicePopupsTest, ListEntriesAndPickedTextsAreNotCut) {
    for (const Language language :
         {Language::English, Language::SimplifiedChinese, Language::TraditionalChinese}) {
        CWindowsDialog dialog(skin, messages, language);
        present(dialog);
        test::click(&dialog, centreOf(CListPickDialog::kOpenerArea));
        QListWidget* list = dialog.dropDown()->list();
        ASSERT_NE(list, nullptr);
        EXPECT_LE(list->geometry().right(), dialog.width() - 1);
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        const QFontMetrics metrics(list->font());
        for (int i = 0; i < list->count(); ++i) {
            const QRect row = list->visualItemRect(list->item(i));
            EXPECT_LE(metrics.horizontalAdvance(list->item(i)->text()), row.width())
                << list->item(i)->text().toStdString();
            EXPECT_LE(row.right(), list->viewport()->width() - 1);
        }
        // The longest one, in the label.
        clickEntry(list, CWindowsDialog::entryTexts(language).at(10));
        QLabel* label = dialog.pickedLabel();
        if (label->text() != dialog.pickedText()) {
            // Cut only when even the smallest size cannot hold it; the tooltip has it whole.
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
            EXPECT_EQ(label->toolTip(), dialog.pickedText());
        }
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
    }
}

TEST_F(ChoicePopupsTest, PickListsShowEveryEntryWholeWithoutScrolling) {
    // Eleven Windows functions at the popup's usual rows would need more than the list's 160
    // pixels: the last ones were cut in half or only reached by scrolling.
    for (const Language language :
         {Language::English, Language::SimplifiedChinese, Language::TraditionalChinese}) {
        CWindowsDialog windows(skin, messages, language);
        CMediaDialog media(skin, messages, language);
        for (CListPickDialog* dialog :
             {static_cast<CListPickDialog*>(&windows), static_cast<CListPickDialog*>(&media)}) {
            SCOPED_TRACE(dialog->entries().value(0).toStdString());
            present(*dialog);
            test::click(dialog, centreOf(CListPickDialog::kOpenerArea));
            QListWidget* list = dialog->dropDown()->list();
            ASSERT_NE(list, nullptr);
            // As the user sees it, once the list has been laid out.
            QCoreApplication::processEvents();
            EXPECT_EQ(itemTexts(list), dialog->entries());
            // The list keeps its place and height.
            const QRect area = dialog->dropDown()->listArea();
            EXPECT_EQ(list->geometry().topLeft(), area.topLeft());
            EXPECT_EQ(list->geometry().height(), area.height());
            EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
            EXPECT_FALSE(list->verticalScrollBar()->isVisible());
            EXPECT_GE(QFontInfo(list->font()).pixelSize(), kSmallestTextPixels);
            const QFontMetrics metrics(list->font());
            const QImage shown = list->viewport()->grab().toImage();
            for (int i = 0; i < list->count(); ++i) {
                const QString text = list->item(i)->text();
                const QRect row = list->visualItemRect(list->item(i));
                EXPECT_TRUE(list->viewport()->rect().contains(row)) << text.toStdString();
                EXPECT_LE(metrics.tightBoundingRect(text).height(), row.height())
                    << text.toStdString();
                EXPECT_LE(metrics.horizontalAdvance(text), row.width()) << text.toStdString();
                EXPECT_GT(whitePixels(shown, row), 0) << text.toStdString();
            }
            // Each can be picked where it shows.
            const QPoint last = list->visualItemRect(list->item(list->count() - 1)).center();
            test::click(list->viewport(), last);
            EXPECT_EQ(dialog->listIndex(), list->count() - 1);
            EXPECT_EQ(dialog->pickedText(), dialog->entries().back());
        }
    }
}

TEST_F(ChoicePopupsTest, MediaListClosesOnAClickElsewhereWithoutAChoice) {
    CMediaDialog dialog(skin, messages, Language::SimplifiedChinese);
    present(dialog);
    test::click(&dialog, centreOf(CListPickDialog::kOpenerArea));
    ASSERT_TRUE(dialog.dropDown()->isOpen());
    EXPECT_EQ(itemTexts(dialog.dropDown()->list()),
              QStringList({"下一首", "上一首", "停止", "播放/暂停", "静音", "音量+", "音量-"}));
    test::click(&dialog, {300, 100});
    EXPECT_FALSE(dialog.dropDown()->isOpen());
    EXPECT_EQ(dialog.pickedText(), "下一首");

    // A second click on the opener closes the list it opened.
    test::click(&dialog, centreOf(CListPickDialog::kOpenerArea));
    ASSERT_TRUE(dialog.dropDown()->isOpen());
    clickEntry(dialog.dropDown()->list(), "音量-");
    EXPECT_EQ(dialog.result().listIndex, 6);
    EXPECT_EQ(MediaUsage(dialog.result().listIndex), 0xEA);
    test::click(&dialog, centreOf(CListPickDialog::kOpenerArea));
    test::click(&dialog, centreOf(CListPickDialog::kOpenerArea));
    EXPECT_FALSE(dialog.dropDown()->isOpen());
    EXPECT_EQ(dialog.result().listIndex, 6);
}

// ---- Macro key -------------------------------------------------------------------------------

TEST_F(ChoicePopupsTest, MacroJumpIsIndexOne) {
    writeRecordIni("[Fire]\nItemCount=1\nItem0=A   Dn\n[Jump]\nItemCount=0\n");
    CMacroDialog dialog(skin, paths(), messages, Language::English);
    present(dialog);
    EXPECT_EQ(dialog.nameLabel()->text(), "");
    EXPECT_EQ(dialog.nameLabel()->geometry(), CMacroDialog::kNameArea);
    test::click(&dialog, centreOf(CMacroDialog::kOpenerArea));
    QListWidget* list = dialog.macroList()->list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(itemTexts(list), QStringList({"Fire", "Jump"}));
    clickEntry(list, "Jump");
    EXPECT_FALSE(dialog.macroList()->isOpen());
    EXPECT_EQ(dialog.nameLabel()->text(), "Jump");

    EXPECT_EQ(runAndClick(dialog, kOk), QDialog::Accepted);
    EXPECT_EQ(dialog.result().macroIndex, 1);
    EXPECT_EQ(dialog.result().repeatMode, 1);
    EXPECT_EQ(dialog.pickedText(), "Jump");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ChoicePopupsTest, MacroRepeatModeTicks) {
    CMacroDialog dialog(skin, paths(), messages, Language::English);
    present(dialog);
    const auto box = [](int mode) { return centreOf(CMacroDialog::kTickAreas[mode - 1]); };
    QImage shown = dialog.grab().toImage();
    EXPECT_EQ(shown.pixelColor(box(1)), kTickColour);
    EXPECT_EQ(shown.pixelColor(box(2)), test::kBackground);
    EXPECT_EQ(shown.pixelColor(box(3)), test::kBackground);

    // Mode 2 twice: ticked, mode 1 cleared.
    for (int i = 0; i < 2; ++i) {
        test::click(&dialog, box(2));
        shown = dialog.grab().toImage();
        EXPECT_EQ(dialog.result().repeatMode, 2);
        EXPECT_EQ(shown.pixelColor(box(1)), kClearColour);
        EXPECT_EQ(shown.pixelColor(box(2)), kTickColour);
        EXPECT_EQ(shown.pixelColor(box(3)), test::kBackground);
    }
    // The mode texts are not part of the boxes.
    test::click(&dialog, {300, 186});
    EXPECT_EQ(dialog.result().repeatMode, 2);

    test::click(&dialog, box(3));
    shown = dialog.grab().toImage();
    EXPECT_EQ(shown.pixelColor(box(2)), kClearColour);
    EXPECT_EQ(shown.pixelColor(box(3)), kTickColour);

    // OK without a macro: the first slot, no name, the ticked mode.
    EXPECT_EQ(runAndClick(dialog, kOk), QDialog::Accepted);
    EXPECT_EQ(dialog.result().macroIndex, 0);
    EXPECT_EQ(dialog.result().repeatMode, 3);
    EXPECT_EQ(dialog.pickedText(), "");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ChoicePopupsTest, MacroModeTextsKeepToTheirBoxesClearOfTheTick) {
    // The English mode 1 text is too long for its box at the popup's size: it must not spread
    // over the box's edges, nor touch the tick.
    for (const Language language :
         {Language::English, Language::SimplifiedChinese, Language::TraditionalChinese}) {
        SCOPED_TRACE(int(language));
        CMacroDialog dialog(skin, paths(), messages, language);
        present(dialog);
        for (const int mode : {2, 1}) {
            // Ticked or not, the same.
            test::click(&dialog, centreOf(CMacroDialog::kTickAreas[mode - 1]));
            const QImage shown = dialog.grab().toImage();
            for (int m = 1; m <= 3; ++m) {
                const QRect box = CMacroDialog::kModeTextAreas[m - 1];
                const QRect tick = CMacroDialog::kTickAreas[m - 1];
                const QRect text = CMacroDialog::modeTextRect(m);
                EXPECT_TRUE(box.contains(text)) << m;
                EXPECT_GT(whitePixels(shown, text), 0) << m;
                // The row around the box, from the tick to the popup's edge: white only in the
                // text's rectangle, at least four pixels clear of the tick.
                const QRect row(QPoint(tick.left(), box.top() - 12),
                                QPoint(dialog.width() - 1, box.bottom() + 12));
                EXPECT_EQ(whitePixels(shown, row), whitePixels(shown, text)) << m;
                EXPECT_GE(text.left() - tick.right() - 1, 4) << m;
                EXPECT_EQ(whitePixels(shown, QRect(tick.right() + 1, box.top(), 4, box.height())),
                          0)
                    << m;

                const QString tip =
                    expectedTip(dialog.modeText(m), dialog.popupFont(), text, TextWrap::Words);
                EXPECT_EQ(dialog.textTipAt(box.center()), tip) << m;
                EXPECT_EQ(toolTipShownAt(&dialog, box.center()), tip) << m;
            }
        }
    }
}

// The rows of area with ink (any pixel unlike the picture's plain background at its bottom
// middle, edges of glyphs too), as bands of rows one after another.
std::vector<std::pair<int, int>> inkBands(const QImage& image, const QRect& area) {
    const QRgb background = image.pixel(image.width() / 2, image.height() - 1);
    const auto inked = [&](int y) {
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background) return true;
        return false;
    };
    std::vector<std::pair<int, int>> out;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (!inked(y)) continue;
        if (!out.empty() && out.back().second == y - 1)
            out.back().second = y;
        else
            out.emplace_back(y, y);
    }
    return out;
}

// The three ways to repeat are read as one group: one size for all three, the one the longest
// needs; each text's first line holds "Repeat" and letters reaching above and below it, so its
// height is the size's.
TEST_F(ChoicePopupsTest, MacroModeTextsShareOneSize) {
    CMacroDialog dialog(skin, paths(), messages, Language::English);
    present(dialog);
    const QImage shown = dialog.grab().toImage();
    std::vector<int> heights;
    for (int m = 1; m <= 3; ++m) {
        const auto lines = inkBands(shown, CMacroDialog::modeTextRect(m));
        ASSERT_FALSE(lines.empty()) << m;
        heights.push_back(lines.front().second - lines.front().first + 1);
    }
    EXPECT_EQ(heights[0], heights[1]);
    EXPECT_EQ(heights[1], heights[2]);
}

// A popup opens with the focus mark round its first control: the prompt above it keeps a clear
// row between its glyphs and the mark, also in Chinese, whose glyphs are taller than the band.
TEST_F(ChoicePopupsTest, PromptsKeepClearOfTheFocusMarkBelowThem) {
    struct Case {
        const char* popup;
        std::function<std::unique_ptr<PopupFrame>(Language)> make;
        QRect prompt;   // the columns the prompt is drawn in
        QRect control;  // the control under it, which the mark goes round
    };
    const Case cases[] = {
        {"macro",
         [&](Language l) { return std::make_unique<CMacroDialog>(skin, paths(), messages, l); },
         CMacroDialog::kPromptArea, CMacroDialog::kOpenerArea},
        {"delay", [&](Language l) { return std::make_unique<CDelayTimeDialog>(skin, messages, l); },
         CDelayTimeDialog::kRangeArea, CDelayTimeDialog::kEditArea},
        {"single key",
         [&](Language l) { return std::make_unique<CSingleDialog>(skin, messages, l); },
         CSingleDialog::kPromptArea, CSingleDialog::kNameArea},
        {"skins",
         [&](Language l) { return std::make_unique<CSkinsDialog>(skin, paths(), messages, l); },
         CSkinsDialog::kPromptArea, CSkinsDialog::kSwatchArea},
    };
    for (const Case& c : cases) {
        for (const Language language :
             {Language::English, Language::SimplifiedChinese, Language::TraditionalChinese}) {
            SCOPED_TRACE(std::string(c.popup) + " " + std::to_string(int(language)));
            const std::unique_ptr<PopupFrame> dialog = c.make(language);
            present(*dialog);
            // The mark is the control's, not the prompt's: away from it for the count.
            dialog->focusControl(QStringLiteral("ok"));
            const QImage shown = dialog->grab().toImage();
            // Down to the mark's room (some controls draw their own edge there): the row
            // above that room is clear.
            const int room = c.control.top() - kFocusMarkOutset;
            const auto lines = inkBands(shown, QRect(c.prompt.left(), 0, c.prompt.width(), room));
            ASSERT_FALSE(lines.empty());
            EXPECT_LE(lines.back().second, c.control.top() - kFocusMarkOutset - 2)
                << "the prompt touches the control or its focus mark";
            // Whole: nothing of it left to a tooltip.
            EXPECT_EQ(dialog->textTipAt(c.prompt.center()), QString());
            EXPECT_TRUE(messages.shown.empty()) << "the popup lacks its picture";
        }
    }
}

TEST_F(ChoicePopupsTest, MacroListOffersTheTwelveSlotsWhateverTheNameLengths) {
    QByteArray ini;
    QStringList names;
    for (int k = 0; k < 14; ++k) {
        // 40 characters each: together far beyond 255.
        const QString name =
            QStringLiteral("Macro %1 ").arg(k, 2, 10, QChar('0')).leftJustified(40, 'x');
        names << name;
        ini += "[" + name.toUtf8() + "]\nItemCount=0\n";
    }
    writeRecordIni(ini);
    EXPECT_EQ(MacroStore::readBindableNames(paths().recordIni(), Language::English),
              names.mid(0, 12));

    CMacroDialog dialog(skin, paths(), messages, Language::English);
    present(dialog);
    test::click(&dialog, centreOf(CMacroDialog::kOpenerArea));
    QListWidget* list = dialog.macroList()->list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(itemTexts(list), names.mid(0, 12));
    clickEntry(list, names[11]);
    EXPECT_EQ(dialog.result().macroIndex, 11);
    EXPECT_EQ(dialog.pickedText(), names[11]);
    // Too long for the label: cut there, whole in its tooltip.
    EXPECT_EQ(dialog.nameLabel()->toolTip(), names[11]);
    EXPECT_TRUE(dialog.nameLabel()->text().startsWith("Macro 11"));
}

TEST_F(ChoicePopupsTest, MacroListReadsRecordIniAsTheMacroPageDoes) {
    // Names written by the Chinese program in its code page, beside one in UTF-8: the popup
    // lists what page 2 lists, so the slot picked is the macro shown.
    const QString gbkName = QString::fromUtf8("跳跃");
    QStringEncoder gbk("GBK");
    ASSERT_TRUE(gbk.isValid());
    writeRecordIni("[" + QByteArray(gbk.encode(gbkName)) + "]\nItemCount=0\n[" +
                   QString::fromUtf8("冲刺").toUtf8() + "]\nItemCount=0\n");
    const QStringList expected = {gbkName, QString::fromUtf8("冲刺")};
    EXPECT_EQ(MacroStore::readBindableNames(paths().recordIni(), Language::SimplifiedChinese),
              expected);
    CMacroDialog dialog(skin, paths(), messages, Language::SimplifiedChinese);
    present(dialog);
    test::click(&dialog, centreOf(CMacroDialog::kOpenerArea));
    ASSERT_NE(dialog.macroList()->list(), nullptr);
    EXPECT_EQ(itemTexts(dialog.macroList()->list()), expected);
}

TEST_F(ChoicePopupsTest, MacroListWithoutRecordIniIsEmpty) {
    for (const bool asFolder : {false, true}) {
        // A folder where the file should be is not read either.
        if (asFolder) {
            ASSERT_TRUE(QDir().mkpath(paths().recordIni()));
        }
        CMacroDialog dialog(skin, paths(), messages, Language::TraditionalChinese);
        present(dialog);
        test::click(&dialog, centreOf(CMacroDialog::kOpenerArea));
        ASSERT_NE(dialog.macroList()->list(), nullptr);
        EXPECT_EQ(dialog.macroList()->list()->count(), 0);
        EXPECT_EQ(runAndClick(dialog, kOk), QDialog::Accepted);
        EXPECT_EQ(dialog.result().macroIndex, 0);
        EXPECT_EQ(dialog.pickedText(), "");
    }
}

// ---- All five --------------------------------------------------------------------------------

struct PopupKind {
    const char* picture;
    const char* failureTitle;
    std::optional<QPoint> opener;
    std::function<std::unique_ptr<PopupFrame>(const SkinState&, const DataPaths&, Messages&)> make;
};

std::vector<PopupKind> allPopups() {
    return {
        {"fire-key.png", "FireKey Dialog Load background image failed!!!",
         CFireKeyDialog::kOpenerArea.center(),
         [](const SkinState& s, const DataPaths&, Messages& m) {
             return std::make_unique<CFireKeyDialog>(s, m, Language::English);
         }},
        {"delay-time.png", "DelayTime Dialog Load background image failed!!!", std::nullopt,
         [](const SkinState& s, const DataPaths&, Messages& m) {
             return std::make_unique<CDelayTimeDialog>(s, m, Language::English);
         }},
        {"media-key.png", "Media Dialog Load background image failed!!!",
         CListPickDialog::kOpenerArea.center(),
         [](const SkinState& s, const DataPaths&, Messages& m) {
             return std::make_unique<CMediaDialog>(s, m, Language::English);
         }},
        {"windows-key.png", "Windows Dialog Load background image failed!!!",
         CListPickDialog::kOpenerArea.center(),
         [](const SkinState& s, const DataPaths&, Messages& m) {
             return std::make_unique<CWindowsDialog>(s, m, Language::English);
         }},
        {"macro-key.png", "Macro Key Dialog Load background image failed!!!",
         CMacroDialog::kOpenerArea.center(),
         [](const SkinState& s, const DataPaths& p, Messages& m) {
             return std::make_unique<CMacroDialog>(s, p, m, Language::English);
         }},
    };
}

TEST_F(ChoicePopupsTest, CancelAndCloseGiveNoResult) {
    writeRecordIni("[Fire]\n[Jump]\n");
    for (const PopupKind& kind : allPopups()) {
        for (const QPoint at : {kCancel, kClose}) {
            auto dialog = kind.make(skin, paths(), messages);
            dialog->show();
            // Something picked first, where the popup has a list.
            if (kind.opener) {
                test::click(dialog.get(), *kind.opener);
                auto* list = dialog->findChild<QListWidget*>();
                ASSERT_NE(list, nullptr) << kind.picture;
                clickEntry(list, list->item(1)->text());
            }
            EXPECT_EQ(runAndClick(*dialog, at), QDialog::Rejected) << kind.picture;
        }
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ChoicePopupsTest, MissingPictureLeavesAClosablePopup) {
    for (const PopupKind& kind : allPopups()) {
        ASSERT_TRUE(QFile::remove(folder() + "/" + kind.picture));
        messages.shown.clear();
        auto dialog = kind.make(skin, paths(), messages);
        present(*dialog);
        ASSERT_EQ(messages.shown.size(), 1u) << kind.picture;
        EXPECT_EQ(messages.shown[0].first, "error");
        EXPECT_EQ(messages.shown[0].second, kind.failureTitle);
        EXPECT_FALSE(dialog->hasPicture());
        // No controls, nothing to confirm: neither a click at OK nor Enter ends it.
        EXPECT_TRUE(dialog->findChildren<QWidget*>().isEmpty()) << kind.picture;
        test::click(dialog.get(), kOk);
        QTest::keyClick(dialog.get(), Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << kind.picture;
        EXPECT_EQ(runAndClick(*dialog, kCancel), QDialog::Rejected) << kind.picture;
    }
}

}  // namespace
}  // namespace rx
