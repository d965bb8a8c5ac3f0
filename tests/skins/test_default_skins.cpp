// The default skins drawn by rx240-skins: every picture the program loads is there in each
// skin, decodes, and is sized for the client rectangles the program draws it at. The main
// window's rectangles come from the program's own layout table, so a control moved there is
// checked against the pictures at once.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "ui/main/layout.h"

#ifndef RX_SKINS_TOOL
#define RX_SKINS_TOOL RX_BIN_DIR "/rx240-skins"
#endif

namespace {

const char* const kSkins[] = {"Carbon", "Frost"};

const char* const kFiles[] = {
    "main.png",
    "BasicSet2.png",
    "AdvancedSet2.png",
    "button-normal.png",
    "button-over.png",
    "button-close-normal.png",
    "button-close-over.png",
    "button-min-normal.png",
    "button-min-over.png",
    "button-Skins-normal.png",
    "button-Skins-over.png",
    "button-PrePage-normal.png",
    "button-PrePage-over.png",
    "button-NextPage-normal.png",
    "button-NextPage-over.png",
    "DropdownBox-normal.png",
    "DropdownBox-over.png",
    "DropdownBox.png",
    "slider-RP-dark.png",
    "slider-RP-light.png",
    "slider-DPI-dark.png",
    "slider-DPI-light.png",
    "slider-dark.png",
    "slider-light.png",
    "Pane.png",
    "PaneMakingTick.png",
    "single-key.png",
    "combo-key.png",
    "fire-key.png",
    "delay-time.png",
    "media-key.png",
    "windows-key.png",
    "macro-key.png",
    "skins.png",
};

QRect ltrb(int l, int t, int r, int b) {
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

namespace layout = rx::layout;

QRect boxRect(const layout::Box& box) {
    return box.rect();
}

// Where each control picture is drawn (its top-left corner at the rectangle's).
std::map<QString, std::vector<QRect>> controlRects() {
    std::map<QString, std::vector<QRect>> m;
    std::vector<QRect> textButtons;
    for (const layout::Box& b : {layout::kOk, layout::kApply, layout::kCancel, layout::kModeA,
                                 layout::kModeB, layout::kDefault, layout::kPage2Default,
                                 layout::kNewMacro, layout::kDeleteMacro, layout::kConfirmMacro})
        textButtons.push_back(boxRect(b));
    textButtons.push_back(ltrb(166, 253, 271, 274));  // popup OK, Cancel
    textButtons.push_back(ltrb(270, 253, 375, 274));
    m["button-normal.png"] = m["button-over.png"] = textButtons;
    m["button-close-normal.png"] =
        m["button-close-over.png"] = {boxRect(layout::kExitButton), ltrb(352, 6, 370, 24)};
    m["button-min-normal.png"] = m["button-min-over.png"] = {boxRect(layout::kHideButton)};
    m["button-Skins-normal.png"] = m["button-Skins-over.png"] = {boxRect(layout::kSkinsButton)};
    m["button-PrePage-normal.png"] = m["button-PrePage-over.png"] = {boxRect(layout::kPage1Button)};
    m["button-NextPage-normal.png"] =
        m["button-NextPage-over.png"] = {boxRect(layout::kPage2Button)};
    std::vector<QRect> boxes;
    for (int k = 1; k <= layout::kButtonBoxes; ++k) boxes.push_back(boxRect(layout::buttonBox(k)));
    m["DropdownBox-normal.png"] = m["DropdownBox-over.png"] = boxes;
    // Mode and parameter boxes ("/dropdownbox.png") and the LED stage box ("/DropdownBox.png").
    m["DropdownBox.png"] = {boxRect(layout::kModeBox), boxRect(layout::kParameterBox),
                            boxRect(layout::kStageBox)};
    std::vector<QRect> rates;
    for (int i = 0; i < layout::kReportRateCells; ++i)
        rates.push_back(boxRect(layout::reportRateCell(i)));
    m["slider-RP-dark.png"] = m["slider-RP-light.png"] = rates;
    std::vector<QRect> dpiCells;
    for (int n = 1; n <= layout::kDpiStages; ++n)
        for (int L = 1; L <= layout::kMaxDpiLevels; ++L)
            dpiCells.push_back(boxRect(layout::levelCell(n, L)));
    for (int j = 1; j <= layout::kLedBits; ++j) dpiCells.push_back(boxRect(layout::ledCell(j)));
    m["slider-DPI-dark.png"] = m["slider-DPI-light.png"] = dpiCells;
    std::vector<QRect> segments;
    for (int s = 0; s < 3; ++s)
        for (int i = 1; i <= layout::kSliderSegments; ++i)
            segments.push_back(boxRect(layout::sliderSegment(s, i)));
    m["slider-dark.png"] = m["slider-light.png"] = segments;
    std::vector<QRect> ticks;
    for (int n = 1; n <= layout::kDpiStages; ++n) ticks.push_back(boxRect(layout::stageTick(n)));
    for (int k = 1; k <= layout::kLoopColours; ++k) ticks.push_back(boxRect(layout::colourTick(k)));
    ticks.push_back(boxRect(layout::kPrecisionTick));
    ticks.push_back(boxRect(layout::kScrollScreenTick));
    for (int y : {78, 128, 178}) ticks.push_back(ltrb(220, y, 236, y + 16));  // macro popup
    m["Pane.png"] = m["PaneMakingTick.png"] = ticks;
    return m;
}

// Everything the main window shows or opens inside its client area.
std::vector<QRect> mainWindowRects() {
    std::vector<QRect> r;
    for (const layout::Box& b : {layout::kHideButton,
                                 layout::kExitButton,
                                 layout::kSkinsButton,
                                 layout::kWebLink,
                                 layout::kOk,
                                 layout::kApply,
                                 layout::kCancel,
                                 layout::kPage1Button,
                                 layout::kPage2Button,
                                 layout::kPageTitle,
                                 layout::kLoopColourTitle,
                                 layout::kLedTitle,
                                 layout::kModeList,
                                 layout::parameterList(3),
                                 layout::kStageList,
                                 layout::kMacroList,
                                 layout::kEventList,
                                 layout::kMouseEventList,
                                 layout::kStartRecording,
                                 layout::kStopRecording})
        r.push_back(boxRect(b));
    for (int k = 1; k <= layout::kButtonBoxes; ++k) r.push_back(boxRect(layout::buttonList(k)));
    return r;
}

// What each popup shows or opens over its picture, besides the shared close / OK / Cancel.
std::map<QString, std::vector<QRect>> popupRects() {
    std::map<QString, std::vector<QRect>> m;
    m["single-key.png"] = {ltrb(74, 129, 150, 143), ltrb(45, 108, 181, 124)};
    m["combo-key.png"] = {ltrb(50, 70, 132, 84), ltrb(50, 86, 132, 226), ltrb(50, 120, 131, 134),
                          ltrb(50, 170, 131, 184)};
    m["fire-key.png"] = {ltrb(50, 70, 132, 84),   ltrb(50, 86, 132, 256), ltrb(50, 120, 131, 134),
                         ltrb(50, 170, 131, 184), ltrb(20, 120, 50, 134), ltrb(20, 190, 400, 206),
                         ltrb(20, 206, 400, 222), ltrb(20, 222, 400, 238)};
    m["delay-time.png"] = {ltrb(74, 129, 150, 143), ltrb(14, 89, 210, 109),
                           ltrb(14, 109, 210, 129)};
    m["media-key.png"] = {ltrb(43, 129, 151, 143), ltrb(43, 145, 151, 265)};
    m["windows-key.png"] = {ltrb(43, 129, 151, 143), ltrb(43, 145, 151, 305)};
    m["macro-key.png"] = {ltrb(43, 129, 151, 143),  ltrb(43, 146, 151, 285),
                          ltrb(220, 78, 236, 94),   ltrb(220, 128, 236, 144),
                          ltrb(220, 178, 236, 194), ltrb(237, 70, 390, 102),
                          ltrb(237, 120, 390, 152), ltrb(237, 170, 390, 202)};
    m["skins.png"] = {ltrb(42, 128, 151, 144), ltrb(42, 146, 151, 266), ltrb(42, 94, 151, 110),
                      ltrb(12, 64, 181, 94)};
    for (auto& [file, rects] : m) {
        rects.push_back(ltrb(352, 6, 370, 24));
        rects.push_back(ltrb(166, 253, 271, 274));
        rects.push_back(ltrb(270, 253, 375, 274));
    }
    return m;
}

double luminance(QRgb c) {
    return 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c);
}

// Mean luminance of the pixels in r, each weighted by its opacity.
double meanLuminance(const QImage& img, const QRect& r) {
    double sum = 0, weight = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            sum += luminance(c) * qAlpha(c);
            weight += qAlpha(c);
        }
    return weight > 0 ? sum / weight : 0;
}

double luminanceSpread(const QImage& img, const QRect& r) {
    const double mean = meanLuminance(img, r);
    double sq = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sq += std::pow(luminance(img.pixel(x, y)) - mean, 2);
    return std::sqrt(sq / (r.width() * r.height()));
}

// Share of pixels where some channel (alpha included) differs by more than 24.
double changedShare(const QImage& a, const QImage& b) {
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24 ||
                std::abs(qBlue(p) - qBlue(q)) > 24 || std::abs(qAlpha(p) - qAlpha(q)) > 24)
                ++changed;
        }
    return static_cast<double>(changed) / (a.width() * a.height());
}

bool opaque(const QImage& img) {
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) != 255) return false;
    return true;
}

class DefaultSkins : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        first = std::make_unique<QTemporaryDir>();
        second = std::make_unique<QTemporaryDir>();
        firstExit = run(first->path());
        secondExit = run(second->path());
    }
    static void TearDownTestSuite() {
        first.reset();
        second.reset();
    }
    static int run(const QString& folder) {
        QProcess tool;
        tool.start(QStringLiteral(RX_SKINS_TOOL), {folder});
        if (!tool.waitForFinished(120000)) return -1;
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }
    static QString path(const char* skin, const QString& file) {
        return first->path() + "/" + skin + "/" + file;
    }
    static QImage image(const char* skin, const QString& file) {
        return QImage(path(skin, file)).convertToFormat(QImage::Format_ARGB32);
    }

    static inline std::unique_ptr<QTemporaryDir> first, second;
    static inline int firstExit = -1, secondExit = -1;
};

TEST_F(DefaultSkins, GeneratorSucceeds) {
    ASSERT_TRUE(first->isValid());
    EXPECT_EQ(firstExit, 0);
    EXPECT_EQ(secondExit, 0);
}

TEST_F(DefaultSkins, EveryPictureOfEverySkinExistsAndDecodes) {
    for (const char* skin : kSkins)
        for (const char* file : kFiles) {
            SCOPED_TRACE(QString("%1/%2").arg(skin, file).toStdString());
            ASSERT_TRUE(QFile::exists(path(skin, file)));
            const QImage img(path(skin, file));
            ASSERT_FALSE(img.isNull());
            EXPECT_GT(img.width(), 0);
            EXPECT_GT(img.height(), 0);
        }
}

// Names are matched without regard to case, so two names differing only in case would make
// the lookup ambiguous ("DropdownBox.png" serves "/dropdownbox.png" too).
TEST_F(DefaultSkins, NoTwoNamesDifferOnlyInCase) {
    for (const char* skin : kSkins) {
        const QStringList names = QDir(first->path() + "/" + skin).entryList(QDir::Files);
        QSet<QString> lower;
        for (const QString& n : names) lower.insert(n.toLower());
        EXPECT_EQ(lower.size(), names.size()) << skin;
        EXPECT_TRUE(lower.contains("dropdownbox.png")) << skin;
    }
}

TEST_F(DefaultSkins, ControlPicturesFitEveryRectangleTheyAreDrawnAt) {
    for (const char* skin : kSkins)
        for (const auto& [file, rects] : controlRects()) {
            const QImage img = image(skin, file);
            ASSERT_FALSE(img.isNull()) << skin << "/" << file.toStdString();
            for (const QRect& r : rects) {
                SCOPED_TRACE(QString("%1/%2 at %3,%4 %5x%6")
                                 .arg(skin, file)
                                 .arg(r.x())
                                 .arg(r.y())
                                 .arg(r.width())
                                 .arg(r.height())
                                 .toStdString());
                // Inside the hot spot (neighbouring cells must not overlap) and covering it
                // but for at most one row or column.
                EXPECT_LE(img.width(), r.width());
                EXPECT_LE(img.height(), r.height());
                EXPECT_GE(img.width(), r.width() - 1);
                EXPECT_GE(img.height(), r.height() - 1);
            }
        }
}

TEST_F(DefaultSkins, PageBackgroundsHaveTheWindowSizeAndHoldEveryControl) {
    for (const char* skin : kSkins) {
        SCOPED_TRACE(skin);
        const QImage main = image(skin, "main.png");
        ASSERT_FALSE(main.isNull());
        for (const QRect& r : mainWindowRects())
            EXPECT_TRUE(main.rect().contains(r))
                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        // Snug: no wide empty margin beyond the rightmost and lowest controls.
        EXPECT_LE(main.width(), 868 + 32);
        EXPECT_LE(main.height(), 646 + 32);
        for (const char* page : {"BasicSet2.png", "AdvancedSet2.png"}) {
            const QImage bg = image(skin, page);
            EXPECT_EQ(bg.size(), main.size()) << page;
            // Drawn at (0, 0) over the canvas, a page replaces all of it.
            EXPECT_TRUE(opaque(bg)) << page;
        }
        EXPECT_TRUE(opaque(main));
    }
}

TEST_F(DefaultSkins, PopupPicturesHoldTheirControlsAndTexts) {
    for (const char* skin : kSkins)
        for (const auto& [file, rects] : popupRects()) {
            SCOPED_TRACE(QString("%1/%2").arg(skin, file).toStdString());
            const QImage img = image(skin, file);
            ASSERT_FALSE(img.isNull());
            for (const QRect& r : rects)
                EXPECT_TRUE(img.rect().contains(r))
                    << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            EXPECT_LE(img.width(), 400 + 32);
            EXPECT_TRUE(opaque(img));
        }
}

TEST_F(DefaultSkins, HoverAndLitStatesDifferVisibly) {
    const std::pair<const char*, const char*> pairs[] = {
        {"button-normal.png", "button-over.png"},
        {"button-close-normal.png", "button-close-over.png"},
        {"button-min-normal.png", "button-min-over.png"},
        {"button-Skins-normal.png", "button-Skins-over.png"},
        {"button-PrePage-normal.png", "button-PrePage-over.png"},
        {"button-NextPage-normal.png", "button-NextPage-over.png"},
        {"DropdownBox-normal.png", "DropdownBox-over.png"},
        {"slider-RP-dark.png", "slider-RP-light.png"},
        {"slider-DPI-dark.png", "slider-DPI-light.png"},
        {"slider-dark.png", "slider-light.png"},
        {"Pane.png", "PaneMakingTick.png"},
    };
    for (const char* skin : kSkins)
        for (const auto& [normal, over] : pairs) {
            SCOPED_TRACE(QString("%1: %2 / %3").arg(skin, normal, over).toStdString());
            const QImage a = image(skin, normal), b = image(skin, over);
            ASSERT_EQ(a.size(), b.size());
            EXPECT_GE(changedShare(a, b), 0.15);
        }
}

TEST_F(DefaultSkins, LitCellsAreBrighterThanDarkOnes) {
    const std::pair<const char*, const char*> pairs[] = {
        {"slider-RP-dark.png", "slider-RP-light.png"},
        {"slider-DPI-dark.png", "slider-DPI-light.png"},
        {"slider-dark.png", "slider-light.png"},
    };
    for (const char* skin : kSkins)
        for (const auto& [dark, light] : pairs) {
            const QImage a = image(skin, dark), b = image(skin, light);
            EXPECT_GT(meanLuminance(b, b.rect()), meanLuminance(a, a.rect()) + 30)
                << skin << " " << dark;
        }
}

// The recording buttons are part of the advanced page's picture, not separate images.
TEST_F(DefaultSkins, RecordingButtonsArePaintedIntoTheAdvancedPage) {
    for (const char* skin : kSkins) {
        const QImage advanced = image(skin, "AdvancedSet2.png");
        const QImage basic = image(skin, "BasicSet2.png");
        for (const QRect& r : {ltrb(735, 229, 764, 258), ltrb(735, 265, 764, 294)}) {
            EXPECT_GT(luminanceSpread(advanced, r), 12) << skin;
            EXPECT_GT(changedShare(advanced.copy(r), basic.copy(r)), 0.3) << skin;
        }
        // The start and stop buttons do not look alike.
        EXPECT_GT(changedShare(advanced.copy(ltrb(735, 229, 764, 258)),
                               advanced.copy(ltrb(735, 265, 764, 294))),
                  0.05)
            << skin;
    }
}

// Page titles and popup texts are drawn in white and captions in a light default colour,
// so the surfaces under them must stay dark in every skin.
TEST_F(DefaultSkins, SurfacesUnderLightTextAreDark) {
    for (const char* skin : kSkins) {
        SCOPED_TRACE(skin);
        for (const char* page : {"BasicSet2.png", "AdvancedSet2.png"})
            EXPECT_LT(meanLuminance(image(skin, page), ltrb(120, 50, 352, 100)), 120) << page;
        for (const char* b : {"button-normal.png", "button-over.png", "DropdownBox-normal.png",
                              "DropdownBox-over.png", "DropdownBox.png"}) {
            const QImage img = image(skin, b);
            EXPECT_LT(meanLuminance(img, img.rect()), 150) << b;
        }
        EXPECT_LT(meanLuminance(image(skin, "delay-time.png"), ltrb(14, 89, 210, 129)), 120);
        EXPECT_LT(meanLuminance(image(skin, "single-key.png"), ltrb(45, 108, 181, 124)), 120);
        EXPECT_LT(meanLuminance(image(skin, "fire-key.png"), ltrb(20, 190, 400, 238)), 120);
        EXPECT_LT(meanLuminance(image(skin, "macro-key.png"), ltrb(237, 70, 390, 202)), 120);
    }
}

TEST_F(DefaultSkins, CarbonIsTheDarkSkinAndFrostTheLightOne) {
    const QImage carbon = image("Carbon", "main.png"), frost = image("Frost", "main.png");
    EXPECT_LT(meanLuminance(carbon, carbon.rect()) + 40, meanLuminance(frost, frost.rect()));
}

TEST_F(DefaultSkins, TwoRunsWriteTheSameBytes) {
    for (const char* skin : kSkins)
        for (const char* file : kFiles) {
            QFile a(path(skin, file)), b(second->path() + "/" + skin + "/" + file);
            ASSERT_TRUE(a.open(QIODevice::ReadOnly)) << skin << "/" << file;
            ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << skin << "/" << file;
            EXPECT_TRUE(a.readAll() == b.readAll()) << skin << "/" << file;
        }
}

// A rerun over an existing folder leaves the files alone (build runs it every time).
TEST_F(DefaultSkins, RerunLeavesUnchangedFilesUntouched) {
    const QString probe = path("Carbon", "main.png");
    const QDateTime before = QFileInfo(probe).lastModified();
    QFile f(probe);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(f.setFileTime(before.addSecs(-3600), QFileDevice::FileModificationTime));
    f.close();
    ASSERT_EQ(run(first->path()), 0);
    EXPECT_EQ(QFileInfo(probe).lastModified(), before.addSecs(-3600));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

}  // namespace
