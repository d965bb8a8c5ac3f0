#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include "skin/skin_image.h"
#include "skin/skin_test_support.h"

namespace rx {
namespace {

using test::RecordedMessages;

class DrawSkinImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::app();
        clearSkinImageCache();
        ASSERT_TRUE(dir.isValid());
        canvas.fill(QColor(10, 20, 30));
    }
    QString folder() const { return dir.path(); }
    QString file(const QString& name) const { return dir.path() + name; }
    bool draw(const QString& name, QPoint at = {1, 1}) {
        QPainter painter(&canvas);
        return DrawSkinImage(painter, folder(), name, at.x(), at.y());
    }

    QTemporaryDir dir;
    QImage canvas{8, 4, QImage::Format_ARGB32_Premultiplied};
};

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
    struct Case {
        QRgb stored;
        QRgb loaded;
    };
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
        clearSkinImageCache();
        const QImage loaded = loadSkinImage(file("/p.png"));
        ASSERT_FALSE(loaded.isNull());
        EXPECT_EQ(loaded.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(loaded.pixel(0, 0), c.loaded) << std::hex << c.stored;
    }
}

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
    canvas.fill(Qt::black);
    ASSERT_TRUE(draw("/half.png"));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(128, 128, 128));
}

TEST_F(DrawSkinImageTest, TwentyFourBitPictureIsDrawnOpaque) {
    ASSERT_TRUE(test::writePng(file("/rgb.png"), {3, 2}, QColor(1, 2, 3), /*withoutAlpha=*/true));
    EXPECT_FALSE(loadSkinImage(file("/rgb.png")).hasAlphaChannel());
    canvas.fill(Qt::white);
    ASSERT_TRUE(draw("/rgb.png", {2, 1}));
    for (int x = 2; x < 5; ++x)
        for (int y = 1; y < 3; ++y) EXPECT_EQ(canvas.pixelColor(x, y), QColor(1, 2, 3));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(5, 1), QColor(Qt::white));
}

TEST_F(DrawSkinImageTest, FileNamesMatchWhateverTheirCase) {
    ASSERT_TRUE(test::writePng(file("/DropdownBox.PNG"), {1, 1}, QColor(9, 9, 9)));
    for (const char* asked : {"/dropdownbox.png", "/DROPDOWNBOX.png", "/DropdownBox.PNG"}) {
        canvas.fill(Qt::white);
        EXPECT_EQ(skinFilePath(folder(), asked), file("/DropdownBox.PNG")) << asked;
        EXPECT_TRUE(draw(asked)) << asked;
        EXPECT_EQ(canvas.pixelColor(1, 1), QColor(9, 9, 9)) << asked;
    }
    EXPECT_FALSE(draw("/dropdownbox-over.png"));
}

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

    ASSERT_TRUE(QFile::remove(file("/b.png")));
    canvas.fill(Qt::white);
    EXPECT_FALSE(draw("/b.png"));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_TRUE(loadSkinImage(file("/b.png")).isNull());
}

// A file rewritten with the same size within one coarse timestamp tick must still show.
TEST_F(DrawSkinImageTest, FileReplacedWithinOneTimestampTickShows) {
    ASSERT_TRUE(test::writePng(file("/b.png"), {4, 2}, QColor(200, 0, 0)));
    ASSERT_TRUE(draw("/b.png"));
    ASSERT_TRUE(test::writePng(file("/b.png"), {4, 2}, QColor(0, 200, 0)));
    ASSERT_TRUE(draw("/b.png"));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(0, 200, 0));
}

TEST_F(DrawSkinImageTest, UndecodableFileFails) {
    QFile junk(file("/junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a png at all");
    junk.close();
    EXPECT_FALSE(draw("/junk.png"));
}

TEST_F(DrawSkinImageTest, PopupVariantReportsEachFailedDrawOnly) {
    ASSERT_TRUE(test::writePng(file("/ok.png"), {1, 1}, QColor(5, 6, 7)));
    RecordedMessages messages;
    QPainter painter(&canvas);
    EXPECT_TRUE(DrawSkinImage(painter, folder(), "/ok.png", 0, 0, messages));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(DrawSkinImage(painter, folder(), "/missing.png", 0, 0, messages));
    EXPECT_FALSE(DrawSkinImage(painter, folder(), "/missing.png", 0, 0, messages));
    painter.end();
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const auto& [text, caption] : messages.shown) {
        EXPECT_EQ(text, "LoadPng---Load image failed.");
        EXPECT_EQ(caption, "");
    }
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(5, 6, 7));
}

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

TEST_F(DrawSkinImageTest, PastTheBudgetTheLeastRecentlyDrawnPicturesGo) {
    for (const char* name : {"/p1.png", "/p2.png", "/p3.png"})
        ASSERT_TRUE(test::writePng(file(name), {10, 10}, QColor(7, 7, 7)));  // 400 bytes each
    const qint64 budget = setSkinImageCacheBudget(1000);
    QPainter painter(&canvas);
    for (const char* name : {"/p1.png", "/p2.png", "/p1.png", "/p3.png"})
        ASSERT_TRUE(DrawSkinImage(painter, folder(), name, 0, 0)) << name;
    EXPECT_EQ(cachedSkinImages(), QStringList({file("/p1.png"), file("/p3.png")}));
    EXPECT_EQ(cachedSkinImageBytes(), 800);
    setSkinImageCacheBudget(300);
    EXPECT_TRUE(cachedSkinImages().isEmpty());
    EXPECT_EQ(cachedSkinImageBytes(), 0);
    setSkinImageCacheBudget(budget);
}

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
        EXPECT_EQ(readSkinPictureHeader(file("/big.png")).usable(), !c.refused);
        if (!c.refused) {
            EXPECT_EQ(skinImageDecodeCount(), decoded + 1);
            continue;
        }
        EXPECT_EQ(skinImageDecodeCount(), decoded);
        EXPECT_TRUE(problem.contains("more than the 4096 x 4096")) << problem.toStdString();
        // The popups say so; the main window's draw fails silently.
        RecordedMessages messages;
        QPainter painter(&canvas);
        EXPECT_FALSE(DrawSkinImage(painter, folder(), "/big.png", 0, 0));
        EXPECT_FALSE(DrawSkinImage(painter, folder(), "/big.png", 0, 0, messages));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].first, "LoadPng---Load image failed.");
        EXPECT_EQ(skinImageDecodeCount(), decoded);
    }
}

TEST_F(DrawSkinImageTest, NoFolderGivesNoPicture) {
    EXPECT_TRUE(skinFilePath("", "/main.png").isEmpty());
    QPainter painter(&canvas);
    EXPECT_FALSE(DrawSkinImage(painter, "", "/main.png", 0, 0));
}

}  // namespace
}  // namespace rx
