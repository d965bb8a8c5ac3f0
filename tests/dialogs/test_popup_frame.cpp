/*
 * Tests PopupFrame, the base of the key popups: a canvas built from the skin's pictures, hover
 * that swaps a button's normal and over pictures, clicks in the OK, Cancel and close areas that
 * end the dialog, placement on show, the fallback face when pictures are missing, and canvases at
 * device pixel ratios above 1. It also tests the language tables for fonts and captions, and
 * drawFittedText. The fixture writes a popup skin into a temporary folder, and makePopup shows a
 * frame over "/skins.png". Most checks read pixels from canvas() and from grab(), so that what is
 * drawn and what reaches the screen can be compared.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtMath>

#include "skin/skin_test_support.h"
#include "ui/dialogs/popup_frame.h"
#include "ui/dialogs/popup_text.h"
#include "ui/dialogs/ui_fonts.h"

namespace rx {
namespace {

using Area = PopupFrame::Area;
using test::RecordedMessages;

// A point inside each button that its caption does not reach.
const QPoint kOkCorner{167, 254};
// kOutside lies on the face, away from every button.
const QPoint kCancelCorner{372, 254};
const QPoint kCloseCorner{353, 7};
const QPoint kOutside{100, 200};

class PopupFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::app();
        clearSkinImageCache();
        ASSERT_TRUE(dir.isValid());
        test::writePopupSkin(folder());
        skin = SkinState{folder(), QStringLiteral("Test"), QColor(0, 255, 0)};
    }
    QString folder() const { return dir.path() + "/Skins/Test"; }
    // The popup is shown without exec, so clicks end it through finished() and visibility, and the
    // test goes on afterwards.
    std::unique_ptr<PopupFrame> makePopup(Language language = Language::English) {
        auto popup = std::make_unique<PopupFrame>(skin, messages, language, "/skins.png",
                                                  "Skins Dialog Load background image failed!!!");
        popup->show();
        return popup;
    }
    // Moves the mouse to pos and lets the hover notification arrive.
    void hover(PopupFrame& popup, QPoint pos) {
        test::moveTo(&popup, pos);
        // However late a loaded machine fires the timer.
        ASSERT_TRUE(test::waitFor([&] { return !popup.hoverPending(); }, 5000));
    }

    QTemporaryDir dir;
    SkinState skin;
    RecordedMessages messages;
};

TEST_F(PopupFrameTest, FaceIsThePictureWithNormalButtons) {
    auto popup = makePopup();
    // The window has the same size as its canvas at ratio 1: 390 by 290.
    EXPECT_EQ(popup->size(), QSize(390, 290));
    const QImage& canvas = popup->canvas();
    EXPECT_EQ(canvas.size(), QSize(390, 290));
    EXPECT_EQ(canvas.pixelColor(10, 10), test::kBackground);
    EXPECT_EQ(canvas.pixelColor(kOkCorner), test::kButtonNormal);
    EXPECT_EQ(canvas.pixelColor(kCancelCorner), test::kButtonNormal);
    EXPECT_EQ(canvas.pixelColor(kCloseCorner), test::kCloseNormal);
    // What reaches the screen is the canvas.
    const QImage shown = popup->grab().toImage();
    EXPECT_EQ(shown.pixelColor(kOkCorner), test::kButtonNormal);
    EXPECT_EQ(shown.pixelColor(10, 10), test::kBackground);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PopupFrameTest, CaptionsAreDrawnInTheSkinTextColour) {
    auto popup = makePopup();
    const QImage& canvas = popup->canvas();
    int greenish = 0;
    // The skin's text colour is pure green, so green above 100 inside OK's area can only come from
    // the caption.
    for (int x = PopupFrame::kOkArea.left(); x <= PopupFrame::kOkArea.right(); ++x)
        for (int y = PopupFrame::kOkArea.top(); y <= PopupFrame::kOkArea.bottom(); ++y)
            if (canvas.pixelColor(x, y).green() > 100) ++greenish;
    EXPECT_GT(greenish, 0);
}

TEST_F(PopupFrameTest, HoverSwapsNormalAndOverPictures) {
    auto popup = makePopup();
    struct Step {
        QPoint at;
        QColor ok, cancel, close;
    };
    const QColor n = test::kButtonNormal, o = test::kButtonOver;
    // The steps move straight from one button to the next, so a highlight must move without first
    // passing over bare face.
    const Step steps[] = {
        {{200, 260}, o, n, test::kCloseNormal},  // onto OK
        {{300, 260}, n, o, test::kCloseNormal},  // straight on to Cancel
        {{200, 260}, o, n, test::kCloseNormal},  // and back
        {kOutside, n, n, test::kCloseNormal},    // away
        {{360, 15}, n, n, test::kCloseOver},     // close
        {kOutside, n, n, test::kCloseNormal},
    };
    for (const Step& s : steps) {
        hover(*popup, s.at);
        const QImage shown = popup->grab().toImage();
        EXPECT_EQ(shown.pixelColor(kOkCorner), s.ok) << s.at.x() << "," << s.at.y();
        EXPECT_EQ(shown.pixelColor(kCancelCorner), s.cancel) << s.at.x() << "," << s.at.y();
        EXPECT_EQ(shown.pixelColor(kCloseCorner), s.close) << s.at.x() << "," << s.at.y();
        // isHighlighted must agree with the picture drawn: true exactly when the over picture is
        // expected.
        EXPECT_EQ(popup->isHighlighted(Area::Ok), s.ok == o);
        EXPECT_EQ(popup->isHighlighted(Area::Cancel), s.cancel == o);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PopupFrameTest, LeavingTheWindowUnhighlights) {
    auto popup = makePopup();
    hover(*popup, {200, 260});
    ASSERT_TRUE(popup->isHighlighted(Area::Ok));
    QEvent leave(QEvent::Leave);
    // A Leave event is sent directly, with no mouse move, and the highlight clears at once,
    // without a wait.
    QCoreApplication::sendEvent(popup.get(), &leave);
    EXPECT_FALSE(popup->isHighlighted(Area::Ok));
    EXPECT_EQ(popup->canvas().pixelColor(kOkCorner), test::kButtonNormal);
}

TEST_F(PopupFrameTest, DeletedOverPictureReportsEachHoverAndLeavesButtonsAlone) {
    auto popup = makePopup();
    // The over picture is deleted after the popup is built. Every hover onto OK or Cancel then
    // tries to load it, and the copy shows that the canvas is left as it was.
    const QImage before = popup->canvas().copy();
    ASSERT_TRUE(QFile::remove(folder() + "/button-over.png"));

    hover(*popup, {200, 260});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "LoadPng---Load image failed.");
    // A failed button picture is reported with an empty second part, unlike a missing background.
    EXPECT_EQ(messages.shown[0].second, "");
    EXPECT_EQ(popup->canvas(), before);  // not even the caption is drawn twice
    EXPECT_FALSE(popup->isHighlighted(Area::Ok));

    hover(*popup, {300, 260});  // Cancel
    hover(*popup, kOutside);    // nothing to put back
    hover(*popup, {210, 262});  // OK again
    // Three messages: OK, Cancel and OK again. Moving onto bare face restores nothing and reports
    // nothing.
    EXPECT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(popup->canvas(), before);
    EXPECT_EQ(popup->grab().toImage().pixelColor(kOkCorner), test::kButtonNormal);

    // The close button's own pictures are still there.
    hover(*popup, {360, 15});
    EXPECT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(popup->canvas().pixelColor(kCloseCorner), test::kCloseOver);
}

TEST_F(PopupFrameTest, ButtonPicturesAreFoundWhateverTheirCase) {
    // Only the case of the file name changes; the lookup still finds the picture, and nothing is
    // reported.
    ASSERT_TRUE(QFile::rename(folder() + "/button-over.png", folder() + "/Button-Over.PNG"));
    auto popup = makePopup();
    hover(*popup, {200, 260});
    EXPECT_EQ(popup->canvas().pixelColor(kOkCorner), test::kButtonOver);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PopupFrameTest, ClicksAtTheButtonAreasEndTheDialog) {
    struct Case {
        QPoint at;
        bool ends;
        int result;
    };
    // The hit cases fix the areas as inclusive rectangles. OK runs from (166,253) to (270,273),
    // Cancel from x 271 to (374,273), and close from (352,6) to (369,23). x 375, x 370 and y 252
    // fall just outside them.
    const Case cases[] = {
        {{166, 253}, true, QDialog::Accepted},  // OK's top-left corner
        {{270, 273}, true, QDialog::Accepted},  // the column OK and Cancel share is OK's
        {{271, 253}, true, QDialog::Rejected},  // Cancel
        {{374, 273}, true, QDialog::Rejected},  // Cancel's bottom-right corner
        {{352, 6}, true, QDialog::Rejected},    // close
        {{369, 23}, true, QDialog::Rejected},
        {{375, 260}, false, 0},  // just right of Cancel
        {{370, 10}, false, 0},   // just right of close
        {{200, 252}, false, 0},  // just above OK
        {kOutside, false, 0},
    };
    for (const Case& c : cases) {
        auto popup = makePopup();
        int finished = -1;
        QObject::connect(popup.get(), &QDialog::finished, [&](int r) { finished = r; });
        test::click(popup.get(), c.at);
        EXPECT_EQ(popup->isVisible(), !c.ends) << c.at.x() << "," << c.at.y();
        if (c.ends)
            EXPECT_EQ(finished, c.result) << c.at.x() << "," << c.at.y();
        else
            EXPECT_EQ(finished, -1) << c.at.x() << "," << c.at.y();
    }
    // areaAt is static, so the boundary column can be checked without a popup.
    EXPECT_EQ(PopupFrame::areaAt({270, 260}), Area::Ok);
    EXPECT_EQ(PopupFrame::areaAt({271, 260}), Area::Cancel);
}

TEST_F(PopupFrameTest, ModalRunEndsWithTheClickedButton) {
    for (const auto& [at, expected] : {std::pair{QPoint(200, 260), int(QDialog::Accepted)},
                                       std::pair{QPoint(360, 15), int(QDialog::Rejected)}}) {
        PopupFrame popup(skin, messages, Language::English, "/skins.png", "t");
        // The click is queued to run inside exec(), which returns the code of the area clicked.
        QTimer::singleShot(0, &popup, [&popup, at] { test::click(&popup, at); });
        EXPECT_EQ(popup.exec(), expected);
    }
}

// A popup is shown where it stays, centred on its parent's window and whole on the screen: one
// shown at the corner and moved at once can leave Qt, and so a screen reader, with the corner
// as its place. Shown again, it stays where it was.
TEST_F(PopupFrameTest, ItIsShownWhereItStaysCentredOnItsWindow) {
    // A popup's places, as it was shown and as it moved after.
    struct Watch : QObject {
        std::vector<QPoint> shownAt, movedTo;
        bool eventFilter(QObject* o, QEvent* e) override {
            auto* w = static_cast<QWidget*>(o);
            if (e->type() == QEvent::Show) shownAt.push_back(w->pos());
            if (e->type() == QEvent::Move && w->isVisible()) movedTo.push_back(w->pos());
            return false;
        }
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* where;
        QPoint windowAt;
        bool centred;  // else at the screen's top left corner
    };
    const Case cases[] = {
        {"inside the screen", screen.topLeft() + QPoint(100, 80), true},
        {"past the screen's left and top", screen.topLeft() - QPoint(500, 400), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        QWidget window;
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        // The parent window is 880 by 660 and frameless, so its position is its top-left corner
        // exactly.
        window.setGeometry(QRect(c.windowAt, QSize(880, 660)));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        PopupFrame popup(skin, messages, Language::English, "/skins.png", "t", &window);
        Watch watch;
        popup.installEventFilter(&watch);
        // The queued reject ends exec() just after the popup is shown, so only the placement is
        // observed.
        QTimer::singleShot(0, &popup, [&popup] { popup.reject(); });
        popup.exec();
        ASSERT_EQ(watch.shownAt.size(), 1u);
        // With the 390 by 290 popup the offset is ((880 - 390) / 2, (660 - 290) / 2) = (245, 185)
        // from the window's corner.
        const QPoint centred =
            c.windowAt + QPoint((880 - popup.width()) / 2, (660 - popup.height()) / 2);
        // A window 500 by 400 beyond the screen's left and top would put a centred popup partly
        // off the screen, so it is placed at the available area's top-left instead.
        EXPECT_EQ(watch.shownAt[0], c.centred ? centred : screen.topLeft());
        EXPECT_TRUE(watch.movedTo.empty());
        // Again, after the user may have moved it: where it was.
        popup.move(popup.pos() + QPoint(5, 5));
        const QPoint left = popup.pos();
        QTimer::singleShot(0, &popup, [&popup] { popup.reject(); });
        popup.exec();
        ASSERT_EQ(watch.shownAt.size(), 2u);
        EXPECT_EQ(watch.shownAt[1], left);
    }
}

TEST_F(PopupFrameTest, MissingPictureKeepsACancellablePopup) {
    ASSERT_TRUE(QFile::remove(folder() + "/skins.png"));
    auto popup = makePopup();
    ASSERT_EQ(messages.shown.size(), 1u);
    // A missing background is reported once, as "error" followed by the title given to the
    // constructor.
    EXPECT_EQ(messages.shown[0].first, "error");
    EXPECT_EQ(messages.shown[0].second, "Skins Dialog Load background image failed!!!");
    EXPECT_FALSE(popup->hasPicture());
    EXPECT_EQ(popup->size(), PopupFrame::kFallbackSize);
    // The fallback size is larger than the bottom-right corner of the Cancel area, so Cancel can
    // still be clicked.
    EXPECT_TRUE(PopupFrame::kFallbackSize.width() > PopupFrame::kCancelArea.right());
    EXPECT_TRUE(PopupFrame::kFallbackSize.height() > PopupFrame::kCancelArea.bottom());
    // Something to see: the face is not left blank.
    const QImage shown = popup->grab().toImage();
    EXPECT_EQ(shown.size(), PopupFrame::kFallbackSize);
    EXPECT_EQ(shown.pixelColor(5, 100), QColor(kControlBackground));

    // No hover drawing and no more messages.
    hover(*popup, {200, 260});
    EXPECT_EQ(messages.shown.size(), 1u);
    // Nothing to confirm without controls; Cancel and close end it.
    test::click(popup.get(), {200, 260});
    EXPECT_TRUE(popup->isVisible());
    for (QPoint at : {QPoint(300, 260), QPoint(360, 15)}) {
        // Each click gets a fresh popup, since the click closes it.
        auto p = makePopup();
        int finished = -1;
        QObject::connect(p.get(), &QDialog::finished, [&](int r) { finished = r; });
        test::click(p.get(), at);
        EXPECT_FALSE(p->isVisible());
        EXPECT_EQ(finished, QDialog::Rejected);
    }
}

TEST_F(PopupFrameTest, MissingButtonPicturesAreReportedWhenTheFaceIsDrawn) {
    ASSERT_TRUE(QFile::remove(folder() + "/button-normal.png"));
    auto popup = makePopup();
    // OK and Cancel each draw it once.
    ASSERT_EQ(messages.shown.size(), 2u);
    // The second recorded message is the button picture failure; the first is not checked here.
    EXPECT_EQ(messages.shown[1].first, "LoadPng---Load image failed.");
    // Where a button has no picture the face shows through, while the close button keeps its own
    // picture.
    EXPECT_EQ(popup->canvas().pixelColor(kOkCorner), test::kBackground);
    EXPECT_EQ(popup->canvas().pixelColor(kCloseCorner), test::kCloseNormal);
}

// ---- Screens of more device pixels than logical ones ----------------------------------------

// Every @2x picture in a colour of its own, so a pixel tells which file was drawn.
const QColor kHiResBackground{0x50, 0x30, 0x70};
// Each @2x colour differs from the 1x test colours, so a pixel shows which file a part was drawn
// from.
const QColor kHiResButtonNormal{230, 120, 0};
const QColor kHiResButtonOver{120, 0, 230};
const QColor kHiResCloseNormal{250, 250, 120};
const QColor kHiResCloseOver{120, 250, 250};
// The @2x face has a band of its own colour behind OK and Cancel.
const QColor kHiResFooter{40, 90, 60};

// The @2x hover picture of OK and Cancel is clear on its right half: the face shows through.
void writeHiResPopupSkin(const QString& folder) {
    // Every @2x picture is twice the logical size. The 780 by 580 face backs a 390 by 290 popup;
    // the 210 by 42 buttons cover a 105 by 21 area, as the OK area is; the 36 by 36 close pictures
    // cover 18 by 18. The footer band starts at device row 500 and is 80 rows tall, which is
    // logical rows 250 to 289.
    QImage face(780, 580, QImage::Format_RGB32);
    face.fill(kHiResBackground);
    QPainter(&face).fillRect(0, 2 * 250, 780, 80, kHiResFooter);
    face.save(folder + "/skins@2x.png");
    test::writePng(folder + "/button-normal@2x.png", QSize(210, 42), kHiResButtonNormal);
    // Only the left 105 of the 210 columns are filled; the right half stays transparent.
    QImage over(210, 42, QImage::Format_ARGB32);
    over.fill(Qt::transparent);
    QPainter(&over).fillRect(0, 0, 105, 42, kHiResButtonOver);
    over.save(folder + "/button-over@2x.png");
    test::writePng(folder + "/button-close-normal@2x.png", QSize(36, 36), kHiResCloseNormal);
    test::writePng(folder + "/button-close-over@2x.png", QSize(36, 36), kHiResCloseOver);
}

// A device pixel wholly inside the logical pixel at logical.
QPoint devicePixelIn(QPoint logical, qreal ratio) {
    // Rounding up keeps the device pixel inside the logical one. At 1.5, (167,254) becomes
    // (251,381): device column 251 spans 251 to 252, inside 250.5 to 252, the span of logical
    // column 167.
    return QPoint(qCeil(logical.x() * ratio), qCeil(logical.y() * ratio));
}

// On a screen of 2 (and 1.5) device pixels to a logical one the popup keeps its logical size
// and its canvas has the screen's pixels, each picture drawn from its @2x file (scaled down at
// 1.5), or from its 1x file scaled in a skin without @2x files; only those files are decoded.
// Hover and clicks at logical positions find the same buttons.
TEST_F(PopupFrameTest, CanvasHasTheScreensPixelsAndThePicturesOfItsRatio) {
    const double ratio = test::inChildAtScaleFactors({2, 1.5});
    // A ratio of 0 ends the test with nothing checked.
    if (ratio == 0) return;
    for (const bool hiRes : {true, false}) {
        SCOPED_TRACE(hiRes ? "with @2x files" : "without @2x files");
        clearSkinImageCache();
        if (hiRes) {
            writeHiResPopupSkin(folder());
        } else {
            // Deletes every @2x file in the folder, so only the 1x pictures are left to scale.
            for (const QString& name : QDir(folder()).entryList({"*@2x.png"})) {
                ASSERT_TRUE(QFile::remove(folder() + "/" + name));
            }
        }
        const QColor background = hiRes ? kHiResBackground : test::kBackground;
        // In a skin without @2x files the footer band is plain background.
        const QColor footer = hiRes ? kHiResFooter : test::kBackground;
        const QColor normal = hiRes ? kHiResButtonNormal : test::kButtonNormal;
        const QColor over = hiRes ? kHiResButtonOver : test::kButtonOver;
        const QColor closeNormal = hiRes ? kHiResCloseNormal : test::kCloseNormal;
        const QColor closeOver = hiRes ? kHiResCloseOver : test::kCloseOver;

        auto popup = makePopup();
        EXPECT_EQ(popup->devicePixelRatio(), ratio);
        EXPECT_EQ(popup->size(), QSize(390, 290));
        const QImage canvas = popup->canvas();
        EXPECT_EQ(canvas.size(), devicePixelSize({390, 290}, ratio));
        EXPECT_EQ(canvas.devicePixelRatio(), ratio);
        const QImage shown = popup->grab().toImage();
        EXPECT_EQ(shown.size(), canvas.size());
        // (389,249) is the last logical row above the footer band and (389,289) the popup's
        // bottom-right pixel inside it.
        const std::pair<QPoint, QColor> expected[] = {
            {{10, 10}, background}, {{389, 249}, background}, {{389, 289}, footer},
            {kOkCorner, normal},    {kCancelCorner, normal},  {kCloseCorner, closeNormal},
        };
        for (const auto& [at, colour] : expected) {
            EXPECT_EQ(canvas.pixelColor(devicePixelIn(at, ratio)), colour)
                << at.x() << "," << at.y();
            EXPECT_EQ(shown.pixelColor(devicePixelIn(at, ratio)), colour)
                << at.x() << "," << at.y();
        }
        // Only the files of the screen's ratio are decoded: every cached name is an @2x file with
        // them, and none is without them.
        for (const QString& kept : cachedSkinImages())
            EXPECT_EQ(kept.contains("@2x.png"), hiRes) << kept.toStdString();

        hover(*popup, {200, 260});
        EXPECT_EQ(popup->grab().toImage().pixelColor(devicePixelIn(kOkCorner, ratio)), over);
        if (hiRes) {
            // OK's lower right: through the clear half, the face.
            EXPECT_EQ(popup->grab().toImage().pixelColor(devicePixelIn({268, 272}, ratio)), footer);
        }
        hover(*popup, kOutside);
        hover(*popup, {360, 15});
        EXPECT_EQ(popup->grab().toImage().pixelColor(devicePixelIn(kOkCorner, ratio)), normal);
        EXPECT_EQ(popup->grab().toImage().pixelColor(devicePixelIn(kCloseCorner, ratio)),
                  closeOver);
        EXPECT_TRUE(messages.shown.empty());

        // Clicks at logical positions end each popup with the same codes as at ratio 1.
        for (const auto& [at, result] : {std::pair{kOkCorner, int(QDialog::Accepted)},
                                         std::pair{kCancelCorner, int(QDialog::Rejected)},
                                         std::pair{kCloseCorner, int(QDialog::Rejected)}}) {
            auto clicked = makePopup();
            int finished = -1;
            QObject::connect(clicked.get(), &QDialog::finished, [&](int r) { finished = r; });
            test::click(clicked.get(), at);
            EXPECT_EQ(finished, result) << at.x() << "," << at.y();
        }
    }
}

// At 2 the captions are drawn into the device pixels as a painter draws them at that ratio:
// as sharp as the pictures.
TEST_F(PopupFrameTest, CaptionsAreDrawnAtTheScreensResolution) {
    const double ratio = test::inChildAtScaleFactors({2});
    if (ratio == 0) return;
    writeHiResPopupSkin(folder());
    auto popup = makePopup();
    for (const auto& [area, caption] : {std::pair{PopupFrame::kOkArea, ui_text::kOk},
                                        std::pair{PopupFrame::kCancelArea, ui_text::kCancel}}) {
        // The expected button is painted the way a painter at ratio 2 paints it, over the normal
        // @2x button colour, and then compared with the canvas's device pixels for the same area.
        QImage expected(devicePixelSize(area.size(), ratio), QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(ratio);
        expected.fill(kHiResButtonNormal);
        QPainter painter(&expected);
        painter.setFont(popup->popupFont());
        painter.setPen(skin.textColour);
        painter.drawText(QRect(QPoint(), area.size()), Qt::AlignCenter | Qt::TextSingleLine,
                         popup->texts().qtext(caption));
        painter.end();
        const QImage drawn = popup->canvas().copy(devicePixelRect(area, ratio));
        EXPECT_EQ(drawn.convertToFormat(expected.format()), expected);
    }
}

// A button as the frame draws it: its picture, and the caption centred on it.
QImage buttonWithCaption(const QString& caption, const QFont& font, QColor colour) {
    // A 1x button: the normal picture colour, with the caption centred on one line in the given
    // font and colour.
    QImage image(PopupFrame::kOkArea.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(test::kButtonNormal);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextSingleLine, caption);
    return image;
}

// Each language must take its font family and pixel height from fontChoice, and draw its captions
// in that font over the button picture.
TEST(PopupLanguage, CaptionsAndFontComeFromTheTables) {
    struct Case {
        Language language;
        const char* family;
        int height;
        const char* ok;
        const char* cancel;
    };
    const Case cases[] = {
        {Language::English, "Arial", 14, "OK", "Cancel"},
        {Language::SimplifiedChinese, "宋体", 13, "确定", "取消"},
        {Language::TraditionalChinese, "黑体", 13, "確定", "取消"},
    };
    test::app();
    clearSkinImageCache();
    QTemporaryDir dir;
    test::writePopupSkin(dir.path());
    RecordedMessages messages;
    const QColor textColour(0, 255, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ok);
        PopupFrame popup(SkinState{dir.path(), "x", textColour}, messages, c.language, "/skins.png",
                         "t");
        popup.show();
        const QFont tableFont = makeFont(fontChoice(c.language, FontUse::Text));
        EXPECT_EQ(popup.popupFont(), tableFont);
        EXPECT_EQ(popup.popupFont().families().value(0), QString::fromUtf8(c.family));
        EXPECT_EQ(popup.popupFont().pixelSize(), c.height);

        // What the buttons show: the caption in the table's font over the button picture.
        const QImage ok = buttonWithCaption(QString::fromUtf8(c.ok), tableFont, textColour);
        const QImage cancel = buttonWithCaption(QString::fromUtf8(c.cancel), tableFont, textColour);
        // Guards the comparison: a caption that left the image unchanged would compare equal to an
        // empty one.
        ASSERT_NE(ok, buttonWithCaption(QString(), tableFont, textColour)) << "nothing drawn";
        EXPECT_EQ(popup.canvas().copy(PopupFrame::kOkArea), ok);
        EXPECT_EQ(popup.canvas().copy(PopupFrame::kCancelArea), cancel);
        // grab() gives another image format, so it is converted before the comparison.
        EXPECT_EQ(popup.grab().toImage().copy(PopupFrame::kOkArea).convertToFormat(ok.format()),
                  ok);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST(PopupLanguage, MissingPictureMessageInEveryLanguage) {
    test::app();
    clearSkinImageCache();
    QTemporaryDir dir;
    // No skin is written into the folder, so the picture is missing in every language.
    for (Language language :
         {Language::English, Language::SimplifiedChinese, Language::TraditionalChinese}) {
        RecordedMessages messages;
        PopupFrame popup(SkinState{dir.path(), "x", Qt::green}, messages, language, "/missing.png",
                         "Missing Dialog Load background image failed!!!");
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].first, "error");
        // The message is the same English title in every language.
        EXPECT_EQ(messages.shown[0].second, "Missing Dialog Load background image failed!!!");
    }
}

// Texts fitted into rectangles, drawn white on black: a size from the widest that fits down to
// the readable minimum, an ellipsis only below that, and never a pixel outside the rectangle.
TEST(PopupText, FittedTextsStayInsideTheirRectangles) {
    test::app();
    const QString note = QStringLiteral(
        "Times (value range 0-255,0 indicates fire key to end when the key released)");
    const QString mode =
        QStringLiteral("Repeat a specified number of times or press any key to end");
    const QString chinese = QStringLiteral("重複指定次數或按任意鍵結束");
    const QFont english = makeFont(fontChoice(Language::English, FontUse::Text));
    const QFont traditional = makeFont(fontChoice(Language::TraditionalChinese, FontUse::Text));
    const auto advance = [](const QFont& font, int px, const QString& text) {
        QFont sized = font;
        sized.setPixelSize(px);
        return QFontMetrics(sized).horizontalAdvance(text);
    };
    // full is the note's width at the English font's own size, least its width at
    // kSmallestTextPixels; the cases below choose widths relative to these two.
    const int full = advance(english, english.pixelSize(), note);
    const int least = advance(english, kSmallestTextPixels, note);
    ASSERT_LT(least, full);

    enum class Size { Same, Smaller, Smallest };
    struct Case {
        const char* what;
        QString text;
        QFont font;
        QSize room;
        TextWrap wrap;
        bool whole;
        Size size;
    };
    // Widths per case: full + 4 fits at the normal size; halfway between full and least needs a
    // size between; least - 20 does not fit even at the smallest size, so the text is cut. The
    // 60-pixel box is too narrow for the words, and the Chinese text wraps in 120 pixels or fits
    // on one 400-pixel line.
    const Case cases[] = {
        {"fits as it is", note, english, {full + 4, 16}, TextWrap::OneLine, true, Size::Same},
        {"fits smaller",
         note,
         english,
         {(full + least) / 2, 16},
         TextWrap::OneLine,
         true,
         Size::Smaller},
        {"cut at the least size",
         note,
         english,
         {least - 20, 16},
         TextWrap::OneLine,
         false,
         Size::Smallest},
        {"one word per line is too many",
         mode,
         english,
         {60, 32},
         TextWrap::Words,
         false,
         Size::Smallest},
        {"wraps as it is", chinese, traditional, {120, 40}, TextWrap::Words, true, Size::Same},
        {"on one line", chinese, traditional, {400, 20}, TextWrap::Words, true, Size::Same},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image(400, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        // The rectangle starts 30 pixels down in a 400 by 100 image, so any light pixel above,
        // below or beside it is counted as outside.
        const QRect rect(QPoint(0, 30), c.room);
        FittedText fitted;
        {
            // The painter is scoped so that it ends before the image is read.
            QPainter painter(&image);
            painter.setFont(c.font);
            painter.setPen(Qt::white);
            fitted = drawFittedText(painter, rect, c.text, c.wrap, Qt::AlignLeft);
        }
        EXPECT_EQ(fitted.whole, c.whole);
        const int px = fitted.font.pixelSize();
        if (c.size == Size::Same) {
            EXPECT_EQ(px, c.font.pixelSize());
        }
        if (c.size == Size::Smaller) {
            EXPECT_LT(px, c.font.pixelSize());
            EXPECT_GT(px, kSmallestTextPixels);
        }
        if (c.size == Size::Smallest) {
            EXPECT_EQ(px, kSmallestTextPixels);
        }
        QString shown;
        for (const FittedText::Line& line : fitted.lines) {
            // No line may be wider than the rectangle in the font that
            // drawImplementationFittedText chose.
            EXPECT_LE(QFontMetrics(fitted.font).horizontalAdvance(line.text), rect.width());
            shown += line.text;
        }
        // Spaces are removed before comparing, so that where spaces fall between lines does not
        // matter.
        const auto bare = [](QString text) { return text.remove(QLatin1Char(' ')); };
        if (c.whole) {
            EXPECT_EQ(bare(shown), bare(c.text));
        }
        if (!c.whole) {
            // A cut text ends with U+2026, the ellipsis character.
            EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        }
        if (c.wrap == TextWrap::OneLine) {
            EXPECT_EQ(fitted.lines.size(), 1u);
        }
        // inkRect, the area the glyphs actually cover, must lie inside the rectangle.
        EXPECT_TRUE(rect.contains(fitted.inkRect));

        int inside = 0;
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) > 100) ++(rect.contains(x, y) ? inside : outside);
        EXPECT_GT(inside, 20);
        EXPECT_EQ(outside, 0);
    }
}

}  // namespace
}  // namespace rx
