/*
 * Tests how skin pictures are loaded, cached and drawn. DrawSkinImage finds a PNG in a skin folder
 * whatever the case of its name, premultiplies it by integer division, caches it and paints it at
 * a logical point. The tests also call loadSkinImage, skinFilePath and the cache queries directly.
 * Each fixture empties the shared cache in SetUp, and tests compare the decode counter only
 * against a value read within the same test. The second half draws on canvases with more device
 * pixels than logical ones: an @2x file exactly twice the 1x size is used there, otherwise the 1x
 * picture is scaled. Budget tests restore the budget that setSkinImageCacheBudget hands back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "skin/skin_image.h"
#include "skin/skin_test_support.h"

namespace rx {
namespace {

using test::RecordedMessages;

// The canvas is 8 x 4 and filled with one colour, so any pixel a picture did not touch can be
// compared with that colour. Pictures are drawn at (1,1) by default, which keeps column 0 and row
// 0 outside them.
class DrawSkinImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::app();
        // With the cache emptied, cachedSkinImages, cachedSkinImageBytes and the decode counts
        // reflect only this test's own draws.
        clearSkinImageCache();
        ASSERT_TRUE(dir.isValid());
        canvas.fill(QColor(10, 20, 30));
    }
    QString folder() const { return dir.path(); }
    // Names are passed with their leading slash, so the folder path and the name are joined as
    // they stand.
    QString file(const QString& name) const { return dir.path() + name; }
    // The painter lives only for this one call, so it has ended before the test reads canvas
    // pixels.
    bool draw(const QString& name, QPoint at = {1, 1}) {
        QPainter painter(&canvas);
        return DrawSkinImage(painter, folder(), name, at.x(), at.y());
    }

    QTemporaryDir dir;
    QImage canvas{8, 4, QImage::Format_ARGB32_Premultiplied};
};

// The 2 x 1 picture lands at (1,1) and (2,1). A colour stored under alpha 0 must leave (1,1) as it
// was, the opaque blue must replace (2,1), and (3,1) lies past the picture.
TEST_F(DrawSkinImageTest, FullyTransparentPixelLeavesCanvasUnchanged) {
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 0));  // colour without coverage
    picture.setPixel(1, 0, qRgba(0, 0, 255, 255));
    ASSERT_TRUE(picture.save(file("/edge.png")));
    const QImage before = canvas.copy();
    ASSERT_TRUE(draw("/edge.png"));
    EXPECT_EQ(canvas.pixelColor(1, 1), before.pixelColor(1, 1));
    EXPECT_EQ(canvas.pixelColor(2, 1), QColor(0, 0, 255));
    EXPECT_EQ(canvas.pixelColor(3, 1), before.pixelColor(3, 1));
}

// Premultiplied by integer division, as the skins were made for; Qt's own conversion rounds
// and would give 13 for 50 at alpha 64.
TEST_F(DrawSkinImageTest, PremultipliesWithIntegerDivision) {
    // stored is the straight ARGB written to the PNG; loaded is the premultiplied pixel expected
    // back.
    struct Case {
        QRgb stored;
        QRgb loaded;
    };
    // Each colour component becomes component * alpha / 255, truncated. For example 255*128/255 =
    // 128; 50*64/255 = 12.5 gives 12; 200*254/255 = 199.2 gives 199; 100*254/255 = 99.6 gives 99;
    // 1*254/255 gives 0. At alpha 255 the pixel is unchanged.
    const Case cases[] = {
        {qRgba(255, 255, 255, 128), qRgba(128, 128, 128, 128)},
        {qRgba(50, 50, 50, 64), qRgba(12, 12, 12, 64)},
        {qRgba(200, 100, 1, 254), qRgba(199, 99, 0, 254)},
        {qRgba(77, 88, 99, 255), qRgba(77, 88, 99, 255)},
    };
    for (const Case& c : cases) {
        QImage picture(1, 1, QImage::Format_ARGB32);
        picture.setPixel(0, 0, c.stored);
        ASSERT_TRUE(picture.save(file("/p.png")));
        // The same path is rewritten in every case, so the cache is emptied to make each case load
        // its own file afresh.
        clearSkinImageCache();
        const QImage loaded = loadSkinImage(file("/p.png"));
        ASSERT_FALSE(loaded.isNull());
        EXPECT_EQ(loaded.format(), QImage::Format_ARGB32_Premultiplied);
        // On failure the stored value is printed in hex to name the case.
        EXPECT_EQ(loaded.pixel(0, 0), c.loaded) << std::hex << c.stored;
    }
}

// Stored white at alpha 128 premultiplies to 128 per component. Drawing it over an opaque colour
// gives 128 + under * 127 / 255.
TEST_F(DrawSkinImageTest, HalfTransparentWhiteBlendsAsStored) {
    ASSERT_TRUE(test::writePng(file("/half.png"), {1, 1}, QColor(255, 255, 255, 128)));
    struct Case {
        QColor under;
        int expected;  // each component
    };
    // 128 + under * (255 - 128) / 255
    const Case cases[] = {
        {QColor(0, 0, 0), 128}, {QColor(255, 255, 255), 255}, {QColor(100, 100, 100), 178}};
    for (const Case& c : cases) {
        canvas.fill(c.under);
        ASSERT_TRUE(draw("/half.png"));
        const QColor got = canvas.pixelColor(1, 1);
        EXPECT_NEAR(got.red(), c.expected, 1) << c.under.name().toStdString();
        EXPECT_NEAR(got.green(), c.expected, 1);
        EXPECT_NEAR(got.blue(), c.expected, 1);
        EXPECT_EQ(got.alpha(), 255);
    }
    // Over black no rounding can enter, so here the result must be exactly 128.
    canvas.fill(Qt::black);
    ASSERT_TRUE(draw("/half.png"));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(128, 128, 128));
}

// The picture is 3 x 2 drawn at (2,1), so it covers columns 2 to 4 and rows 1 to 2. Columns 1 and
// 5 must stay white.
TEST_F(DrawSkinImageTest, TwentyFourBitPictureIsDrawnOpaque) {
    ASSERT_TRUE(test::writePng(file("/rgb.png"), {3, 2}, QColor(1, 2, 3), /*withoutAlpha=*/true));
    // A PNG without alpha loads without an alpha channel, so its pixels replace the canvas rather
    // than blend with it.
    EXPECT_FALSE(loadSkinImage(file("/rgb.png")).hasAlphaChannel());
    canvas.fill(Qt::white);
    ASSERT_TRUE(draw("/rgb.png", {2, 1}));
    for (int x = 2; x < 5; ++x)
        for (int y = 1; y < 3; ++y) EXPECT_EQ(canvas.pixelColor(x, y), QColor(1, 2, 3));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(5, 1), QColor(Qt::white));
}

TEST_F(DrawSkinImageTest, FileNamesMatchWhateverTheirCase) {
    // Only this one spelling exists on disk. Each asked spelling must resolve to it and draw it.
    ASSERT_TRUE(test::writePng(file("/DropdownBox.PNG"), {1, 1}, QColor(9, 9, 9)));
    for (const char* asked : {"/dropdownbox.png", "/DROPDOWNBOX.png", "/DropdownBox.PNG"}) {
        canvas.fill(Qt::white);
        EXPECT_EQ(skinFilePath(folder(), asked), file("/DropdownBox.PNG")) << asked;
        EXPECT_TRUE(draw(asked)) << asked;
        EXPECT_EQ(canvas.pixelColor(1, 1), QColor(9, 9, 9)) << asked;
    }
    // A name that merely starts like the file's name finds nothing.
    EXPECT_FALSE(draw("/dropdownbox-over.png"));
}

// After the rewrite, the next draw must show the new colour. After deletion, the draw fails,
// leaves the canvas untouched, and loadSkinImage returns a null image instead of the cached
// picture.
TEST_F(DrawSkinImageTest, ReplacedFileShowsAtNextDrawAndDeletedOneFails) {
    // Same size, same encoded length: only the contents tell them apart.
    ASSERT_TRUE(test::writePng(file("/b.png"), {4, 2}, QColor(200, 0, 0)));
    ASSERT_TRUE(draw("/b.png"));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(200, 0, 0));
    // Past the file system's timestamp tick; the same-tick case is the test below.
    QThread::msleep(30);
    ASSERT_TRUE(test::writePng(file("/b.png"), {4, 2}, QColor(0, 200, 0)));
    ASSERT_TRUE(draw("/b.png"));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(0, 200, 0));

    // The canvas is refilled white after the file is removed, so a failed draw is seen to paint
    // nothing.
    ASSERT_TRUE(QFile::remove(file("/b.png")));
    canvas.fill(Qt::white);
    EXPECT_FALSE(draw("/b.png"));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_TRUE(loadSkinImage(file("/b.png")).isNull());
}

// A file rewritten with the same size within one coarse timestamp tick must still show.
TEST_F(DrawSkinImageTest, FileReplacedWithinOneTimestampTickShows) {
    // No pause comes between the two writes, so both can carry the same modification time and the
    // same size. The green must still show.
    ASSERT_TRUE(test::writePng(file("/b.png"), {4, 2}, QColor(200, 0, 0)));
    ASSERT_TRUE(draw("/b.png"));
    ASSERT_TRUE(test::writePng(file("/b.png"), {4, 2}, QColor(0, 200, 0)));
    ASSERT_TRUE(draw("/b.png"));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(0, 200, 0));
}

// Bytes that are no PNG make the draw return false.
TEST_F(DrawSkinImageTest, UndecodableFileFails) {
    QFile junk(file("/junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a png at all");
    junk.close();
    EXPECT_FALSE(draw("/junk.png"));
}

// The overload taking a message sink records nothing for a picture it draws. Each failed draw
// records one message, even when the same missing name fails twice, and the caption is empty.
TEST_F(DrawSkinImageTest, PopupVariantReportsEachFailedDrawOnly) {
    ASSERT_TRUE(test::writePng(file("/ok.png"), {1, 1}, QColor(5, 6, 7)));
    RecordedMessages messages;
    QPainter painter(&canvas);
    EXPECT_TRUE(DrawSkinImage(painter, folder(), "/ok.png", 0, 0, messages));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(DrawSkinImage(painter, folder(), "/missing.png", 0, 0, messages));
    EXPECT_FALSE(DrawSkinImage(painter, folder(), "/missing.png", 0, 0, messages));
    // The painter is ended before the pixels are read. (0,0) still shows the 1x1 picture, because
    // the failed draws painted nothing.
    painter.end();
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const auto& [text, caption] : messages.shown) {
        EXPECT_EQ(text, "LoadPng---Load image failed.");
        EXPECT_EQ(caption, "");
    }
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(5, 6, 7));
}

// The cache holds pictures of one skin folder at a time. A draw from another folder drops all the
// others.
TEST_F(DrawSkinImageTest, OnlyTheCurrentSkinsPicturesAreKept) {
    const QString a = folder() + "/A";
    const QString b = folder() + "/B";
    for (const QString& skin : {a, b}) {
        ASSERT_TRUE(QDir().mkpath(skin));
        ASSERT_TRUE(test::writePng(skin + "/x.png", {4, 2}, QColor(1, 2, 3)));
        ASSERT_TRUE(test::writePng(skin + "/y.png", {3, 3}, QColor(4, 5, 6)));
    }
    QPainter painter(&canvas);
    ASSERT_TRUE(DrawSkinImage(painter, a, "/x.png", 0, 0));
    ASSERT_TRUE(DrawSkinImage(painter, a, "/y.png", 0, 0));
    EXPECT_EQ(cachedSkinImages(), QStringList({a + "/x.png", a + "/y.png"}));
    // Four bytes per pixel: (8 + 9) * 4 = 68.
    EXPECT_EQ(cachedSkinImageBytes(), (4 * 2 + 3 * 3) * 4);

    // Another skin: the first one's pictures are dropped.
    ASSERT_TRUE(DrawSkinImage(painter, b, "/x.png", 0, 0));
    EXPECT_EQ(cachedSkinImages(), QStringList({b + "/x.png"}));
    EXPECT_EQ(cachedSkinImageBytes(), 4 * 2 * 4);

    // Kept: drawn again without decoding; back to the first skin: decoded again.
    const uint64_t decoded = skinImageDecodeCount();
    ASSERT_TRUE(DrawSkinImage(painter, b, "/x.png", 0, 0));
    EXPECT_EQ(skinImageDecodeCount(), decoded);
    ASSERT_TRUE(DrawSkinImage(painter, a, "/y.png", 0, 0));
    EXPECT_EQ(skinImageDecodeCount(), decoded + 1);
    EXPECT_EQ(cachedSkinImages(), QStringList({a + "/y.png"}));
}

// Each picture is 10 * 10 * 4 = 400 bytes, and the budget of 1000 holds two of them. p1 is drawn
// again before p3 arrives, so p2 is the least recently drawn and is the one evicted, leaving 800
// bytes.
TEST_F(DrawSkinImageTest, PastTheBudgetTheLeastRecentlyDrawnPicturesGo) {
    for (const char* name : {"/p1.png", "/p2.png", "/p3.png"})
        ASSERT_TRUE(test::writePng(file(name), {10, 10}, QColor(7, 7, 7)));  // 400 bytes each
    // setSkinImageCacheBudget returns the budget it replaces, which is restored at the end of the
    // test.
    const qint64 budget = setSkinImageCacheBudget(1000);
    QPainter painter(&canvas);
    for (const char* name : {"/p1.png", "/p2.png", "/p1.png", "/p3.png"})
        ASSERT_TRUE(DrawSkinImage(painter, folder(), name, 0, 0)) << name;
    EXPECT_EQ(cachedSkinImages(), QStringList({file("/p1.png"), file("/p3.png")}));
    EXPECT_EQ(cachedSkinImageBytes(), 800);
    // A budget below one picture's 400 bytes empties the cache at once.
    setSkinImageCacheBudget(300);
    EXPECT_TRUE(cachedSkinImages().isEmpty());
    EXPECT_EQ(cachedSkinImageBytes(), 0);
    setSkinImageCacheBudget(budget);
}

// A side one pixel past kMaxSkinPictureSide, in either direction, is refused from the header
// alone. A side exactly at the limit is decoded.
TEST_F(DrawSkinImageTest, OversizedPicturesAreRefusedBeforeDecoding) {
    struct Case {
        QSize size;
        bool refused;
    };
    const Case cases[] = {
        {{kMaxSkinPictureSide + 1, 1}, true},
        {{1, kMaxSkinPictureSide + 1}, true},
        {{kMaxSkinPictureSide, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        ASSERT_TRUE(test::writePng(file("/big.png"), c.size, QColor(9, 9, 9)));
        clearSkinImageCache();
        const uint64_t decoded = skinImageDecodeCount();
        QString problem;
        const QImage image = loadSkinImage(file("/big.png"), &problem);
        EXPECT_EQ(image.isNull(), c.refused);
        // readSkinPictureHeader must agree with the loader about which sizes are usable.
        EXPECT_EQ(readSkinPictureHeader(file("/big.png")).usable(), !c.refused);
        if (!c.refused) {
            EXPECT_EQ(skinImageDecodeCount(), decoded + 1);
            continue;
        }
        // A refused picture leaves the decode counter unchanged and names the limit in its problem
        // text.
        EXPECT_EQ(skinImageDecodeCount(), decoded);
        EXPECT_TRUE(problem.contains("more than the 4096 x 4096")) << problem.toStdString();
        // The popups say so; the main window's draw fails silently.
        RecordedMessages messages;
        QPainter painter(&canvas);
        // The plain draw fails without a message. The overload with a sink records exactly one.
        // Neither decodes.
        EXPECT_FALSE(DrawSkinImage(painter, folder(), "/big.png", 0, 0));
        EXPECT_FALSE(DrawSkinImage(painter, folder(), "/big.png", 0, 0, messages));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].first, "LoadPng---Load image failed.");
        EXPECT_EQ(skinImageDecodeCount(), decoded);
    }
}

// With an empty folder there is no path and nothing to draw.
TEST_F(DrawSkinImageTest, NoFolderGivesNoPicture) {
    EXPECT_TRUE(skinFilePath("", "/main.png").isEmpty());
    QPainter painter(&canvas);
    EXPECT_FALSE(DrawSkinImage(painter, "", "/main.png", 0, 0));
}

// ---- Pictures for canvases of more device pixels than logical ones ----------------------------

const QColor kOneX{20, 140, 20};
// kTwoX colours the @2x files and kUnder fills the canvases. Each pixel therefore shows which file
// it came from, or that nothing was drawn there.
const QColor kTwoX{220, 60, 40};
const QColor kUnder{10, 20, 30};

// A canvas of logical size for ratio device pixels to a logical one, as the windows make them.
QImage canvasAt(QSize logical, qreal ratio) {
    // devicePixelSize gives the image's real pixel size. Setting the ratio makes a QPainter on it
    // take logical coordinates.
    QImage canvas(devicePixelSize(logical, ratio), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(kUnder);
    return canvas;
}

// The device pixels a picture of size drawn at logical at takes on a canvas of ratio: from the
// device pixel nearest its corner, as many as its size needs, whole pixels up.
QRect drawnPixels(QPoint at, QSize size, qreal ratio) {
    // For example, a 5 x 3 picture at (3,1) with ratio 1.25 starts at device (qRound(3.75),
    // qRound(1.25)) = (4,1) and spans 7 x 4 device pixels, covering 6.25 x 3.75 whole pixels up.
    return QRect(QPoint(qRound(at.x() * ratio), qRound(at.y() * ratio)),
                 devicePixelSize(size, ratio));
}

// Every pixel of inside is colour, and the pixels around it are not.
::testing::AssertionResult coversExactly(const QImage& canvas, const QRect& inside,
                                         const QColor& colour) {
    // The scan runs over a frame one pixel wider than inside on every side. Frame pixels that lie
    // off the canvas are skipped.
    for (int y = inside.top() - 1; y <= inside.bottom() + 1; ++y)
        for (int x = inside.left() - 1; x <= inside.right() + 1; ++x) {
            if (!canvas.rect().contains(x, y)) continue;
            const bool in = inside.contains(x, y);
            // The check fails as soon as a pixel inside lacks the colour or a pixel outside has
            // it.
            if ((canvas.pixelColor(x, y) == colour) != in)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is "
                       << canvas.pixelColor(x, y).name().toStdString() << ", "
                       << (in ? "inside" : "outside") << " the picture at " << inside.x() << ","
                       << inside.y() << " " << inside.width() << "x" << inside.height();
        }
    return ::testing::AssertionSuccess();
}

TEST(SkinImageRatio, HiResFileNames) {
    // @2x goes before the last extension, which keeps its case. In "/a.b/c" the dot belongs to the
    // folder, so @2x is appended at the end.
    const std::pair<QString, QString> cases[] = {
        {"/main.png", "/main@2x.png"},
        {"/DropdownBox.PNG", "/DropdownBox@2x.PNG"},
        {"/a.b/c", "/a.b/c@2x"},
        {"x", "x@2x"},
    };
    for (const auto& [name, hiRes] : cases)
        EXPECT_EQ(hiResFileName(name), hiRes) << name.toStdString();
}

// A canvas made with devicePixelSize gives back its logical size at every ratio, and covers
// every device pixel of it.
TEST(SkinImageRatio, LogicalSizesSurviveTheDevicePixels) {
    // For example, side 7 at ratio 1.25 is 8.75, so the image is 9 pixels wide. logicalSize must
    // turn 9 / 1.25 = 7.2 back into 7. The 1e-9 allows for rounding in side * ratio.
    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0})
        for (const int side : {1, 2, 3, 7, 16, 18, 21, 105, 211, 385, 390, 660, 880}) {
            const QSize logical(side, side + 1);
            const QSize pixels = devicePixelSize(logical, ratio);
            // Width must be at least side * ratio and less than one pixel more, so the logical
            // picture is fully covered without a spare pixel.
            EXPECT_GE(pixels.width(), side * ratio - 1e-9) << ratio << " " << side;
            EXPECT_LT(pixels.width(), side * ratio + 1) << ratio << " " << side;
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            EXPECT_EQ(logicalSize(image), logical) << ratio << " " << side;
        }
}

// There is no shared canvas here. Each test makes one at its own ratio with canvasAt.
class SkinImageRatioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::app();
        clearSkinImageCache();
        ASSERT_TRUE(dir.isValid());
    }
    QString file(const QString& name) const { return dir.path() + name; }
    bool draw(QImage& canvas, const QString& name, QPoint at) {
        QPainter painter(&canvas);
        return DrawSkinImage(painter, dir.path(), name, at.x(), at.y());
    }
    QTemporaryDir dir;
};

// The 1x file at 1, the @2x file above 1 (scaled down at 1.25 and 1.5), the 1x file scaled up
// for a skin without @2x files; only the file drawn from is decoded, and the cache says which.
TEST_F(SkinImageRatioTest, PicturesComeFromTheFileOfTheCanvasRatio) {
    struct Case {
        qreal ratio;
        bool hiResFile;
        QColor shown;
        const char* kept;  // as cachedSkinImages lists it, after the folder
    };
    // A kept entry names the file decoded, followed by " at <ratio>x" when the picture was scaled.
    // At ratio 1 the 1x file and at exactly 2 the @2x file are kept as decoded.
    const Case cases[] = {
        {1, true, kOneX, "/x.png"},
        {1.25, true, kTwoX, "/x@2x.png at 1.25x"},
        {1.5, true, kTwoX, "/x@2x.png at 1.5x"},
        {2, true, kTwoX, "/x@2x.png"},
        {3, true, kTwoX, "/x@2x.png at 3x"},
        {1, false, kOneX, "/x.png"},
        {1.5, false, kOneX, "/x.png at 1.5x"},
        {2, false, kOneX, "/x.png at 2x"},
    };
    const QSize size(5, 3);
    const QPoint at(3, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "ratio " << c.ratio << (c.hiResFile ? " with" : " without") << " @2x file");
        // Each case empties the cache, removes the previous @2x file and rewrites the 1x file.
        // Only the files the case names are present.
        clearSkinImageCache();
        QFile::remove(file("/x@2x.png"));
        ASSERT_TRUE(test::writePng(file("/x.png"), size, kOneX));
        if (c.hiResFile) {
            ASSERT_TRUE(test::writePng(file("/x@2x.png"), size * 2, kTwoX));
        }
        QImage canvas = canvasAt({12, 6}, c.ratio);
        const uint64_t decoded = skinImageDecodeCount();
        ASSERT_TRUE(draw(canvas, "/x.png", at));
        EXPECT_TRUE(coversExactly(canvas, drawnPixels(at, size, c.ratio), c.shown));
        EXPECT_EQ(skinImageDecodeCount(), decoded + 1);
        EXPECT_EQ(cachedSkinImages(), QStringList{file(c.kept)});
        // Kept: drawn again without decoding.
        ASSERT_TRUE(draw(canvas, "/x.png", {0, 0}));
        EXPECT_EQ(skinImageDecodeCount(), decoded + 1);
    }
}

// Drawn for its ratio, the @2x picture lands on the canvas pixel for pixel: its finest detail
// stays, nothing is resampled or shifted.
TEST_F(SkinImageRatioTest, HiResPictureIsCopiedPixelForPixel) {
    // Every other pixel is kTwoX and the rest vary with x and y, so any resampling or shift of one
    // pixel changes some compared pixel.
    QImage fine(8, 6, QImage::Format_ARGB32);
    for (int y = 0; y < fine.height(); ++y)
        for (int x = 0; x < fine.width(); ++x)
            fine.setPixelColor(x, y, (x + y) % 2 ? kTwoX : QColor(x * 30, y * 40, 250));
    ASSERT_TRUE(fine.save(file("/fine@2x.png")));
    ASSERT_TRUE(test::writePng(file("/fine.png"), {4, 3}, kOneX));
    // At ratio 2, logical (3,2) maps to device (6,4). A 10 x 6 logical canvas is 20 x 12 device
    // pixels, which holds the 8 x 6 picture at both points.
    for (const QPoint at : {QPoint(0, 0), QPoint(3, 2)}) {
        QImage canvas = canvasAt({10, 6}, 2);
        ASSERT_TRUE(draw(canvas, "/fine.png", at));
        for (int y = 0; y < fine.height(); ++y)
            for (int x = 0; x < fine.width(); ++x)
                ASSERT_EQ(canvas.pixelColor(at.x() * 2 + x, at.y() * 2 + y), fine.pixelColor(x, y))
                    << x << "," << y << " drawn at " << at.x() << "," << at.y();
    }
}

// An @2x file is only the 1x picture's sharper drawing: one that cannot be used leaves the 1x
// picture, scaled, and is not tried again at every draw; the 1x file must be there.
TEST_F(SkinImageRatioTest, UnusableHiResFileLeavesTheOneXPicture) {
    // decodes counts the 1x decode plus any failed @2x decode on the first draw. Only the
    // cut-short file has an 8 x 4 header, twice the 1x size, so only it reaches the decoder and
    // counts as two. Wrong sizes, bytes that are no PNG, and a folder are turned away without
    // decoding.
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> write;
        int decodes;  // on the first draw: the 1x picture, and an @2x one that failed
    };
    const Case cases[] = {
        {"not a PNG", [](const QString& p) { return test::writeNotPng(p); }, 1},
        {"cut short",
         [](const QString& p) {
             return test::writeCutPng(p, {8, 4});
         },
         2},
        {"the 1x size",
         [](const QString& p) {
             return test::writePng(p, {4, 2}, kTwoX);
         },
         1},
        {"a pixel off",
         [](const QString& p) {
             return test::writePng(p, {8, 5}, kTwoX);
         },
         1},
        {"three times",
         [](const QString& p) {
             return test::writePng(p, {12, 6}, kTwoX);
         },
         1},
        {"a folder", [](const QString& p) { return QDir().mkpath(p); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearSkinImageCache();
        // A previous case may have left a folder or a file under the @2x name, so both kinds are
        // removed.
        QDir(file("/p@2x.png")).removeRecursively();
        QFile::remove(file("/p@2x.png"));
        ASSERT_TRUE(test::writePng(file("/p.png"), {4, 2}, kOneX));
        ASSERT_TRUE(c.write(file("/p@2x.png")));
        QImage canvas = canvasAt({6, 4}, 2);
        const uint64_t decoded = skinImageDecodeCount();
        ASSERT_TRUE(draw(canvas, "/p.png", {1, 1}));
        // The 4 x 2 picture at logical (1,1) and ratio 2 covers device (2,2) to (9,5), all in the
        // 1x colour.
        EXPECT_TRUE(coversExactly(canvas, QRect(2, 2, 8, 4), kOneX));
        EXPECT_EQ(skinImageDecodeCount(), decoded + c.decodes);
        // The failed @2x file is not tried again: the second draw adds no decode, and the cache
        // holds the 1x picture scaled to 2x.
        ASSERT_TRUE(draw(canvas, "/p.png", {1, 1}));
        EXPECT_EQ(skinImageDecodeCount(), decoded + c.decodes);
        EXPECT_EQ(cachedSkinImages(), QStringList{file("/p.png at 2x")});
    }
    // Without its 1x file the picture is missing, whatever @2x file there is.
    ASSERT_TRUE(QFile::remove(file("/p.png")));
    QDir(file("/p@2x.png")).removeRecursively();
    ASSERT_TRUE(test::writePng(file("/p@2x.png"), {8, 4}, kTwoX));
    QImage canvas = canvasAt({6, 4}, 2);
    QString problem;
    // The problem text is about the 1x file, even though a usable @2x file sits beside it.
    EXPECT_TRUE(loadSkinImageAt(dir.path(), "/p.png", 2, &problem).isNull());
    EXPECT_EQ(problem, "it is missing");
    EXPECT_FALSE(draw(canvas, "/p.png", {1, 1}));
    // The failed draw leaves the canvas fill untouched.
    EXPECT_EQ(canvas.pixelColor(2, 2), kUnder);
}

// Each change of either file shows at the next draw.
TEST_F(SkinImageRatioTest, ChangedFilesShowAtTheNextDraw) {
    const QColor other(90, 90, 250);
    struct Step {
        const char* what;
        std::function<bool()> change;
        QColor shown;
        QSize size;  // logical
    };
    const Step steps[] = {
        {"only the 1x file",
         [&] {
             return test::writePng(file("/s.png"), {4, 2}, kOneX);
         },
         kOneX,
         {4, 2}},
        {"an @2x file added",
         [&] {
             return test::writePng(file("/S@2X.PNG"), {8, 4}, kTwoX);
         },
         kTwoX,
         {4, 2}},
        {"the @2x file replaced",
         [&] {
             return test::writePng(file("/S@2X.PNG"), {8, 4}, other);
         },
         other,
         {4, 2}},
        {"the 1x file made larger: the @2x file no longer fits",
         [&] {
             return test::writePng(file("/s.png"), {5, 2}, kOneX);
         },
         kOneX,
         {5, 2}},
        {"an @2x file that fits again",
         [&] {
             return test::writePng(file("/S@2X.PNG"), {10, 4}, kTwoX);
         },
         kTwoX,
         {5, 2}},
        {"the @2x file removed", [&] { return QFile::remove(file("/S@2X.PNG")); }, kOneX, {5, 2}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(s.change());
        QImage canvas = canvasAt({8, 4}, 2);
        ASSERT_TRUE(draw(canvas, "/s.png", {1, 1}));
        // s.size is the logical size of the 1x picture, which decides the device rectangle
        // whichever file is drawn.
        EXPECT_TRUE(coversExactly(canvas, drawnPixels({1, 1}, s.size, 2), s.shown));
    }
}

// The budget counts what a picture holds at its ratio: four times as much at 2.
TEST_F(SkinImageRatioTest, TheBudgetCountsHiResPicturesAtTheirSize) {
    for (const char* name : {"/q1", "/q2", "/q3"}) {
        ASSERT_TRUE(test::writePng(file(QString(name) + ".png"), {10, 10}, kOneX));
        ASSERT_TRUE(test::writePng(file(QString(name) + "@2x.png"), {20, 20}, kTwoX));
    }
    // Each @2x picture is 20 * 20 * 4 = 1600 bytes, so 3500 holds two of them but not three. As
    // before, q2 is the least recently drawn when q3 arrives.
    const qint64 budget = setSkinImageCacheBudget(3500);  // two @2x pictures of 1600 bytes
    QImage canvas = canvasAt({10, 10}, 2);
    for (const char* name : {"/q1.png", "/q2.png", "/q1.png", "/q3.png"})
        ASSERT_TRUE(draw(canvas, name, {0, 0})) << name;
    // The cache keeps the @2x pictures drawn unscaled at ratio 2, counted at 1600 bytes each
    // rather than the 400 of their 1x files.
    EXPECT_EQ(cachedSkinImages(), QStringList({file("/q1@2x.png"), file("/q3@2x.png")}));
    EXPECT_EQ(cachedSkinImageBytes(), 2 * 20 * 20 * 4);
    setSkinImageCacheBudget(budget);
}

}  // namespace
}  // namespace rx
