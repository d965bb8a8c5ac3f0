// The main window's canvas on screens of more device pixels than logical ones: made with the
// window's pixels, drawn from the skin's @2x pictures, hit-tested and redrawn in logical pixels.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <QtMath>
#include <array>

#include "skin/layout.h"
#include "skin/skin_files.h"
#include "skin/skin_test_support.h"
#include "ui/main/main_canvas.h"

namespace rx {
namespace {

constexpr QSize kWindow{880, 660};

struct ControlPictures {
    SharedControl control;
    const char* normal;
    const char* over;
};
constexpr ControlPictures kControls[] = {
    {SharedControl::Ok, skin_file::kButtonNormal, skin_file::kButtonOver},
    {SharedControl::Apply, skin_file::kButtonNormal, skin_file::kButtonOver},
    {SharedControl::Cancel, skin_file::kButtonNormal, skin_file::kButtonOver},
    {SharedControl::Skins, skin_file::kSkinsNormal, skin_file::kSkinsOver},
    {SharedControl::Hide, skin_file::kMinNormal, skin_file::kMinOver},
    {SharedControl::Exit, skin_file::kCloseNormal, skin_file::kCloseOver},
    {SharedControl::Page1, skin_file::kPrevPageNormal, skin_file::kPrevPageOver},
    {SharedControl::Page2, skin_file::kNextPageNormal, skin_file::kNextPageOver},
};

// One colour per picture file, another one for its @2x file: a pixel tells which was drawn.
QColor colourOf(const char* file, bool hiRes) {
    unsigned sum = 0;
    for (const char* c = file; *c; ++c) sum = sum * 31 + static_cast<unsigned char>(*c);
    return QColor(QColor::fromHsv(int(sum % 360), 200, hiRes ? 250 : 120).rgb());
}

QSize sizeOf(const char* file) {
    for (const ControlPictures& c : kControls)
        if (file == c.normal || file == c.over) return MainCanvas::rect(c.control).size();
    return kWindow;
}

// The pages have a band of another colour behind OK, Apply and Cancel, so that a wrong part of
// the page put back under a control shows.
constexpr int kFooterTop = 600;
QColor footerColour(bool hiRes) {
    return hiRes ? QColor(90, 200, 40) : QColor(40, 90, 20);
}
bool isPage(const char* file) {
    return file == skin_file::kBasicPage || file == skin_file::kAdvancedPage;
}

bool isOver(const char* file) {
    for (const ControlPictures& c : kControls)
        if (file == c.over) return true;
    return false;
}

// A picture of one colour; an "-over" one is clear on its right half, where what lies under
// the control shows through. Opaque ones are stored without alpha, as pages are.
bool writePicture(const QString& path, QSize size, const char* file, bool hiRes) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colourOf(file, hiRes));
    const int scale = hiRes ? 2 : 1;
    if (isPage(file))
        QPainter(&image).fillRect(0, kFooterTop * scale, size.width(), size.height(),
                                  footerColour(hiRes));
    if (isOver(file))
        for (int y = 0; y < size.height(); ++y)
            for (int x = size.width() / 2; x < size.width(); ++x) image.setPixel(x, y, 0);
    return (isOver(file) ? image : image.convertToFormat(QImage::Format_RGB32)).save(path, "PNG");
}

// A skin of such pictures, with or without @2x files of twice the size.
void writeSkin(const QString& folder, bool hiRes) {
    QDir().mkpath(folder);
    std::vector<const char*> files = {skin_file::kMain, skin_file::kBasicPage,
                                      skin_file::kAdvancedPage};
    for (const ControlPictures& c : kControls) files.insert(files.end(), {c.normal, c.over});
    for (const char* file : files) {
        const QString name = QString::fromLatin1(file);
        writePicture(folder + name, sizeOf(file), file, false);
        if (hiRes) writePicture(folder + hiResFileName(name), sizeOf(file) * 2, file, true);
    }
}

// A device pixel wholly inside the logical pixel at logical.
QPoint devicePixelIn(QPoint logical, qreal ratio) {
    return QPoint(qCeil(logical.x() * ratio), qCeil(logical.y() * ratio));
}

// Where a control's picture shows and its caption does not: next to its top-left corner.
QPoint insideCorner(SharedControl control) {
    return MainCanvas::rect(control).topLeft() + QPoint(1, 1);
}

// A window that shows a canvas as the main window does.
class CanvasWindow : public QWidget {
  public:
    explicit CanvasWindow(MainCanvas& canvas) : canvas_(canvas) {}

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        canvas_.paint(painter, event->rect());
    }

  private:
    MainCanvas& canvas_;
};

class MainCanvasRatioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::app();
        clearSkinImageCache();
        ASSERT_TRUE(dir.isValid());
    }
    SkinState skinOf(const QString& name, bool hiRes) {
        const QString folder = dir.path() + "/" + name;
        writeSkin(folder, hiRes);
        return SkinState{folder, name, QColor(0, 255, 0)};
    }

    QTemporaryDir dir;
    UiTexts texts{Language::English};
};

// The canvas has the window's size times the ratio, each picture from the file of the ratio;
// the control hit at a logical point is the one whose picture shows there.
TEST_F(MainCanvasRatioTest, PagesAreDrawnWithTheCanvasRatiosPictures) {
    struct Case {
        qreal ratio;
        bool hiRes;
    };
    const Case cases[] = {{1, true},  {1.25, true}, {1.5, true}, {2, true},
                          {1, false}, {1.5, false}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "ratio " << c.ratio << (c.hiRes ? " with" : " without") << " @2x files");
        clearSkinImageCache();
        const SkinState skin =
            skinOf(QStringLiteral("Skin%1%2").arg(c.ratio * 100).arg(c.hiRes), c.hiRes);
        const bool usesHiRes = c.hiRes && c.ratio > 1;
        MainCanvas canvas(skin, texts);
        canvas.deferCanvas(kWindow);
        canvas.setDevicePixelRatio(c.ratio);
        const uint64_t decoded = skinImageDecodeCount();
        canvas.drawPage(nullptr, 2);

        const QImage& image = canvas.image();
        EXPECT_EQ(image.size(), devicePixelSize(kWindow, c.ratio));
        EXPECT_EQ(image.devicePixelRatio(), c.ratio);
        EXPECT_EQ(canvas.size(), kWindow);
        EXPECT_EQ(image.pixelColor(devicePixelIn({300, 400}, c.ratio)),
                  colourOf(skin_file::kAdvancedPage, usesHiRes));
        EXPECT_EQ(image.pixelColor(devicePixelIn({879, 590}, c.ratio)),
                  colourOf(skin_file::kAdvancedPage, usesHiRes));
        EXPECT_EQ(image.pixelColor(devicePixelIn({879, 659}, c.ratio)), footerColour(usesHiRes));
        for (const ControlPictures& control : kControls) {
            const QPoint at = insideCorner(control.control);
            EXPECT_EQ(MainCanvas::hitTest(at), control.control);
            EXPECT_EQ(image.pixelColor(devicePixelIn(at, c.ratio)),
                      colourOf(control.normal, usesHiRes))
                << int(control.control);
            const QPoint last = MainCanvas::rect(control.control).bottomRight();
            EXPECT_EQ(MainCanvas::hitTest(last), control.control);
            EXPECT_EQ(image.pixelColor(devicePixelIn(last, c.ratio)),
                      colourOf(control.normal, usesHiRes))
                << int(control.control);
        }
        // The page picture and one picture of each control kind; "/main.png" under an opaque
        // page is never decoded. Only the files of the ratio in use are.
        EXPECT_EQ(skinImageDecodeCount(), decoded + 7);
        for (const QString& kept : cachedSkinImages())
            EXPECT_EQ(kept.contains("@2x.png"), usesHiRes) << kept.toStdString();
    }
}

// A window of ratio 2 or 1.5 gets a canvas of its ratio without being told.
TEST_F(MainCanvasRatioTest, TheCanvasTakesTheWindowsRatio) {
    const double ratio = test::inChildAtScaleFactors({2, 1.5});
    if (ratio == 0) return;
    const SkinState skin = skinOf("Hi", true);
    MainCanvas canvas(skin, texts);
    canvas.deferCanvas(kWindow);
    CanvasWindow window(canvas);
    window.setFixedSize(kWindow);
    window.show();
    ASSERT_EQ(window.devicePixelRatio(), ratio);
    canvas.drawPage(&window, 1);
    EXPECT_EQ(canvas.image().size(), devicePixelSize(kWindow, ratio));
    EXPECT_EQ(canvas.image().pixelColor(devicePixelIn(insideCorner(SharedControl::Exit), ratio)),
              colourOf(skin_file::kCloseNormal, true));
    // What the window shows is the canvas's pixels one to one.
    const QImage shown = window.grab().toImage();
    EXPECT_EQ(shown.convertToFormat(canvas.image().format()), canvas.image());
}

// "/main.png" itself, the canvas under a page that does not cover it, is decoded once, from the
// file of the ratio.
TEST_F(MainCanvasRatioTest, TheMainPictureIsDecodedAtTheCanvasRatio) {
    for (const bool hiRes : {true, false}) {
        const SkinState skin = skinOf(hiRes ? "Hi" : "Lo", hiRes);
        MainCanvas canvas(skin, texts);
        canvas.deferCanvas(kWindow);
        canvas.setDevicePixelRatio(2);
        const uint64_t decoded = skinImageDecodeCount();
        const QImage& image = canvas.image();
        EXPECT_EQ(skinImageDecodeCount(), decoded + 1);
        EXPECT_EQ(image.size(), kWindow * 2);
        EXPECT_EQ(image.pixelColor(1759, 1319), colourOf(skin_file::kMain, hiRes));
        EXPECT_TRUE(canvas.canvasProblem().isEmpty());
    }
}

// Hover pictures come and go in device pixels: a control turned back to normal leaves the
// canvas exactly as the page was drawn, and nothing outside the control changes meanwhile.
TEST_F(MainCanvasRatioTest, HoverRedrawsPutBackEveryDevicePixel) {
    const SkinState skin = skinOf("Hi", true);
    for (const qreal ratio : {2.0, 1.5, 1.0}) {
        SCOPED_TRACE(ratio);
        MainCanvas canvas(skin, texts);
        canvas.deferCanvas(kWindow);
        canvas.setDevicePixelRatio(ratio);
        canvas.drawPage(nullptr, 1);
        const QImage drawn = canvas.image().copy();
        canvas.setHot(nullptr, SharedControl::Ok);
        const QPoint ok = devicePixelIn(insideCorner(SharedControl::Ok), ratio);
        EXPECT_EQ(canvas.image().pixelColor(ok), colourOf(skin_file::kButtonOver, ratio > 1));
        // Through the clear half of the hover picture: the page, not the normal picture.
        const QPoint clear =
            devicePixelIn(MainCanvas::rect(SharedControl::Ok).bottomRight() - QPoint(2, 2), ratio);
        EXPECT_EQ(canvas.image().pixelColor(clear), footerColour(ratio > 1));
        // Outside the control's pixels, the canvas is as drawn.
        const QRect okPixels = devicePixelRect(MainCanvas::rect(SharedControl::Ok), ratio);
        for (int y = 0; y < drawn.height(); y += 3)
            for (int x = 0; x < drawn.width(); x += 3)
                if (!okPixels.contains(x, y)) {
                    ASSERT_EQ(canvas.image().pixel(x, y), drawn.pixel(x, y)) << x << "," << y;
                }
        canvas.setHot(nullptr, SharedControl::Cancel);
        canvas.setHot(nullptr, SharedControl::Exit);
        EXPECT_TRUE(canvas.clearHot(nullptr));
        EXPECT_EQ(canvas.image(), drawn);
    }
}

// The page title is drawn into the device pixels, as a painter draws it at that ratio.
TEST_F(MainCanvasRatioTest, TextsAreDrawnAtTheCanvasRatio) {
    const SkinState skin = skinOf("Hi", true);
    MainCanvas canvas(skin, texts);
    canvas.deferCanvas(kWindow);
    canvas.setDevicePixelRatio(2);
    canvas.drawPage(nullptr, 2);
    const QRect title = layout::kPageTitle.rect();
    QImage expected(title.size() * 2, QImage::Format_ARGB32_Premultiplied);
    expected.setDevicePixelRatio(2);
    expected.fill(colourOf(skin_file::kAdvancedPage, true));
    QPainter painter(&expected);
    painter.setFont(canvas.fonts().font(FontUse::Title));
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(), title.size()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     texts.qtext(ui_text::kAdvancedSettings));
    painter.end();
    EXPECT_EQ(canvas.image().copy(devicePixelRect(title, 2)), expected);
}

// A paint event shows the canvas's pixels one to one when the window has its ratio, and the
// same picture scaled when it does not.
TEST_F(MainCanvasRatioTest, PaintShowsTheCanvasAtTheLogicalRectangle) {
    const SkinState skin = skinOf("Hi", true);
    MainCanvas canvas(skin, texts);
    canvas.deferCanvas(kWindow);
    canvas.setDevicePixelRatio(2);
    canvas.drawPage(nullptr, 1);
    const QRect part(20, 50, 120, 60);  // the page buttons
    for (const qreal windowRatio : {2.0, 1.0}) {
        QImage window(devicePixelSize(kWindow, windowRatio), QImage::Format_ARGB32_Premultiplied);
        window.setDevicePixelRatio(windowRatio);
        window.fill(Qt::black);
        QPainter painter(&window);
        canvas.paint(painter, part);
        painter.end();
        if (windowRatio == 2) {
            EXPECT_EQ(window.copy(devicePixelRect(part, 2)),
                      canvas.image().copy(devicePixelRect(part, 2)));
        }
        for (const SharedControl control : {SharedControl::Page1, SharedControl::Page2})
            EXPECT_EQ(
                window.pixelColor(devicePixelIn(MainCanvas::rect(control).center(), windowRatio)),
                canvas.image().pixelColor(devicePixelIn(MainCanvas::rect(control).center(), 2)));
        EXPECT_EQ(window.pixelColor(devicePixelIn({200, 200}, windowRatio)), QColor(Qt::black));
    }
}

}  // namespace
}  // namespace rx
