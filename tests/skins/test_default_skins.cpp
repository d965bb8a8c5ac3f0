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
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "skin/layout.h"
#include "skin/skin_files.h"

#ifndef RX_SKINS_TOOL
// When the build does not define the tool's path, it is taken as rx240-skins inside RX_BIN_DIR.
// RX_BIN_DIR must then be a string literal, because the two literals join at compile time.
#define RX_SKINS_TOOL RX_BIN_DIR "/rx240-skins"
#endif

namespace {

// These are the skin folder names the tool writes under its output folder. Most tests loop over
// both, and CarbonIsTheDarkSkinAndFrostTheLightOne names them directly.
const char* const kSkins[] = {"Carbon", "Frost"};

// Every picture the program may draw, with the optional DPI wells.
std::vector<const char*> everyPicture() {
    // Copies the program's own list of pictures and then appends two names that are not in kAll.
    // That way the @2x and byte-equality tests cover them, while
    // EveryPictureOfEverySkinExistsAndDecodes, which walks kAll alone, does not.
    std::vector<const char*> pictures(std::begin(rx::skin_file::kAll),
                                      std::end(rx::skin_file::kAll));
    pictures.push_back(rx::skin_file::kDpiWellsAll);
    pictures.push_back(rx::skin_file::kProfilesPopup);
    return pictures;
}

QString hiResName(const char* picture) {
    QString name = QString::fromLatin1(rx::skin_file::bare(picture));
    return name.insert(name.size() - 4, "@2x");
}

namespace layout = rx::layout;
namespace popup = rx::layout::popup;

// A thin wrapper so the rectangle lists below read alike; the lambda in popupRects calls rect()
// directly and gets the same result.
QRect boxRect(const layout::Box& box) {
    return box.rect();
}

// Where each control picture is drawn (its top-left corner at the rectangle's).
std::map<QString, std::vector<QRect>> controlRects() {
    // Keys are bare file names, and each value lists every rectangle at whose top-left corner that
    // picture is drawn. Chained assignment gives the normal and hover (or dark and lit) variants
    // one shared vector, so both states are checked against the same rectangles.
    std::map<QString, std::vector<QRect>> m;
    std::vector<QRect> textButtons;
    for (const layout::Box& b :
         {layout::kOk, layout::kApply, layout::kCancel, layout::kModeA, layout::kModeB,
          layout::kDefault, layout::kPage2Default, layout::kNewMacro, layout::kDeleteMacro,
          layout::kConfirmMacro, layout::kProfilesButton})
        textButtons.push_back(boxRect(b));
    // Popup OK and Cancel reuse the text-button pictures, so their boxes join the main window's
    // buttons.
    textButtons.push_back(boxRect(popup::kOk));
    textButtons.push_back(boxRect(popup::kCancel));
    m["button-normal.png"] = m["button-over.png"] = textButtons;
    // One close picture serves both the main window's exit button and the popup close box, so it
    // must fit both.
    m["button-close-normal.png"] =
        m["button-close-over.png"] = {boxRect(layout::kExitButton), boxRect(popup::kClose)};
    m["button-min-normal.png"] = m["button-min-over.png"] = {boxRect(layout::kHideButton)};
    m["button-Skins-normal.png"] = m["button-Skins-over.png"] = {boxRect(layout::kSkinsButton)};
    m["button-PrePage-normal.png"] = m["button-PrePage-over.png"] = {boxRect(layout::kPage1Button)};
    m["button-NextPage-normal.png"] =
        m["button-NextPage-over.png"] = {boxRect(layout::kPage2Button)};
    std::vector<QRect> boxes;
    // buttonBox is indexed from 1 to kButtonBoxes inclusive.
    for (int k = 1; k <= layout::kButtonBoxes; ++k) boxes.push_back(boxRect(layout::buttonBox(k)));
    m["DropdownBox-normal.png"] = m["DropdownBox-over.png"] = boxes;
    // Mode and parameter boxes ("/dropdownbox.png") and the LED stage box ("/DropdownBox.png").
    m["DropdownBox.png"] = {boxRect(layout::kModeBox), boxRect(layout::kParameterBox),
                            boxRect(layout::kStageBox)};
    // reportRateCell is indexed from 0, unlike the other cell generators here, which start at 1.
    std::vector<QRect> rates;
    for (int i = 0; i < layout::kReportRateCells; ++i)
        rates.push_back(boxRect(layout::reportRateCell(i)));
    m["slider-RP-dark.png"] = m["slider-RP-light.png"] = rates;
    // DPI level cells and LED bit cells share the DPI slider pictures, so they go into one vector.
    // With n stages and L levels, that is n times L level cells followed by kLedBits LED cells.
    std::vector<QRect> dpiCells;
    for (int n = 1; n <= layout::kDpiStages; ++n)
        for (int L = 1; L <= layout::kMaxDpiLevels; ++L)
            dpiCells.push_back(boxRect(layout::levelCell(n, L)));
    for (int j = 1; j <= layout::kLedBits; ++j) dpiCells.push_back(boxRect(layout::ledCell(j)));
    m["slider-DPI-dark.png"] = m["slider-DPI-light.png"] = dpiCells;
    std::vector<QRect> segments;
    // Three sliders, s from 0 to 2, each split into kSliderSegments segments numbered from 1.
    for (int s = 0; s < 3; ++s)
        for (int i = 1; i <= layout::kSliderSegments; ++i)
            segments.push_back(boxRect(layout::sliderSegment(s, i)));
    m["slider-dark.png"] = m["slider-light.png"] = segments;
    // Pane.png and its ticked variant are drawn at every check box: the stage ticks, loop colour
    // ticks, precision and scroll-screen ticks, and the macro and profiles popup ticks.
    std::vector<QRect> ticks;
    for (int n = 1; n <= layout::kDpiStages; ++n) ticks.push_back(boxRect(layout::stageTick(n)));
    for (int k = 1; k <= layout::kLoopColours; ++k) ticks.push_back(boxRect(layout::colourTick(k)));
    ticks.push_back(boxRect(layout::kPrecisionTick));
    ticks.push_back(boxRect(layout::kScrollScreenTick));
    for (const layout::Box& b : popup::macro::kTicks) ticks.push_back(boxRect(b));
    for (const layout::Box& b : popup::profiles::kTicks) ticks.push_back(boxRect(b));
    m["Pane.png"] = m["PaneMakingTick.png"] = ticks;
    return m;
}

// Everything the main window shows or opens inside its client area.
std::vector<QRect> mainWindowRects() {
    // These rectangles must lie inside main.png. Unlike controlRects, they also include link,
    // title and text areas, lists and recording buttons, which have no picture of their own.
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
                                 layout::kProfileName,
                                 layout::kProfilesButton,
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
    // buttonList is indexed from 1 like buttonBox, giving one list rectangle per button box.
    for (int k = 1; k <= layout::kButtonBoxes; ++k) r.push_back(boxRect(layout::buttonList(k)));
    return r;
}

// What each popup shows or opens over its picture, besides the shared close / OK / Cancel.
std::map<QString, std::vector<QRect>> popupRects() {
    // Keys are popup picture names, and values are the rectangles that must fit inside each
    // picture.
    std::map<QString, std::vector<QRect>> m;
    // Collects the rect() of each box in an initializer list, so each entry below stays a single
    // call.
    auto rects = [](std::initializer_list<layout::Box> boxes) {
        std::vector<QRect> out;
        for (const layout::Box& b : boxes) out.push_back(b.rect());
        return out;
    };
    namespace macro = popup::macro;
    m["single-key.png"] = rects({popup::single::kName, popup::single::kPrompt});
    m["combo-key.png"] = rects({popup::combo::kModifierOpener, popup::combo::kModifierList,
                                popup::combo::kFirstKey, popup::combo::kSecondKey});
    m["fire-key.png"] = rects({popup::fire::kOpener, popup::fire::kList, popup::fire::kSpeed,
                               popup::fire::kTimes, popup::fire::kSpeedLabel, popup::fire::kHeading,
                               popup::fire::kSpeedNote, popup::fire::kTimesNote});
    m["delay-time.png"] = rects({popup::delay::kEdit, popup::delay::kPrompt, popup::delay::kRange});
    // The media and Windows popups share one opener box and differ only in their list.
    m["media-key.png"] = rects({popup::pick::kOpener, popup::pick::kMediaList});
    m["windows-key.png"] = rects({popup::pick::kOpener, popup::pick::kWindowsList});
    m["macro-key.png"] =
        rects({macro::kOpener, macro::kList, macro::kTicks[0], macro::kTicks[1], macro::kTicks[2],
               macro::kModeTexts[0], macro::kModeTexts[1], macro::kModeTexts[2]});
    m["skins.png"] = rects(
        {popup::skins::kOpener, popup::skins::kList, popup::skins::kSwatch, popup::skins::kPrompt});
    namespace profiles = popup::profiles;
    m["profiles.png"] =
        rects({profiles::kPrompt, profiles::kList, profiles::kTicks[0], profiles::kTicks[1],
               profiles::kTicks[2], profiles::kActionTexts[0], profiles::kActionTexts[1],
               profiles::kActionTexts[2], profiles::kNamePrompt, profiles::kName});
    // Runs after every entry exists, so each popup in the map, including any added above later,
    // also gets the shared close, OK and Cancel boxes.
    for (auto& [file, shown] : m) {
        shown.push_back(boxRect(popup::kClose));
        shown.push_back(boxRect(popup::kOk));
        shown.push_back(boxRect(popup::kCancel));
    }
    return m;
}

// Uses the Rec. 709 luma weights, which sum to 1, so the result stays in 0 to 255. Opaque white
// gives 255, and pure green gives about 182.4.
double luminance(QRgb c) {
    return 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c);
}

// Mean luminance of the pixels in r, each weighted by its opacity.
double meanLuminance(const QImage& img, const QRect& r) {
    // Weighting by alpha makes transparent pixels count for nothing. For example, one opaque white
    // pixel and one black pixel at alpha 85 give 65025 / 340 = 191.25.
    double sum = 0, weight = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            sum += luminance(c) * qAlpha(c);
            weight += qAlpha(c);
        }
    // A rectangle whose pixels are all transparent returns 0, which every caller reads as dark.
    return weight > 0 ? sum / weight : 0;
}

// Gives the standard deviation of luminance over r. Every pixel counts equally here, whatever its
// alpha, but it is measured from the alpha-weighted mean.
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
    // Walks a's width and height and reads b at the same coordinates. The result is the fraction
    // of a's pixels that changed; for example, 30 changed pixels out of 200 give 0.15, the hover
    // threshold.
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

// Converts first, so images stored without an alpha channel read alpha 255 everywhere. The scan
// returns false at the first pixel that is not fully opaque.
bool opaque(const QImage& img) {
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) != 255) return false;
    return true;
}

// Runs the tool twice per suite into two fresh temporary folders before any test starts. All tests
// read the first folder; the second exists only for the determinism test.
// RerunLeavesUnchangedFilesUntouched runs the tool again over the first folder, which the other
// tests share.
class DefaultSkins : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        first = std::make_unique<QTemporaryDir>();
        second = std::make_unique<QTemporaryDir>();
        // Exit codes are stored rather than asserted here, so a failed run is reported by
        // GeneratorSucceeds.
        firstExit = run(first->path());
        secondExit = run(second->path());
    }
    // Resetting the pointers destroys the QTemporaryDir objects, which by default remove their
    // folders with all contents.
    static void TearDownTestSuite() {
        first.reset();
        second.reset();
    }
    // Passes the folder as the only argument and waits up to 120000 ms. A timeout or a crash both
    // give -1, so 0 means the tool exited normally with code 0.
    static int run(const QString& folder) {
        QProcess tool;
        tool.start(QStringLiteral(RX_SKINS_TOOL), {folder});
        if (!tool.waitForFinished(120000)) return -1;
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }
    // Always points into the first run's folder; TwoRunsWriteTheSameBytes builds the second run's
    // paths itself.
    static QString path(const char* skin, const QString& file) {
        return first->path() + "/" + skin + "/" + file;
    }
    // Converting to ARGB32 lets every pixel read use one format. A missing or undecodable file
    // yields a null image, which callers check with isNull.
    static QImage image(const char* skin, const QString& file) {
        return QImage(path(skin, file)).convertToFormat(QImage::Format_ARGB32);
    }

    // Inline static members need no definition outside the class. The starting value of -1 matches
    // run's failure result, so an exit code that was never set also fails.
    static inline std::unique_ptr<QTemporaryDir> first, second;
    static inline int firstExit = -1, secondExit = -1;
};

TEST_F(DefaultSkins, GeneratorSucceeds) {
    // Checked first, because every other test builds its paths from the first folder.
    ASSERT_TRUE(first->isValid());
    EXPECT_EQ(firstExit, 0);
    EXPECT_EQ(secondExit, 0);
}

// Walks kAll only, so the two extra pictures are checked for existence by the @2x test instead.
TEST_F(DefaultSkins, EveryPictureOfEverySkinExistsAndDecodes) {
    for (const char* skin : kSkins)
        for (const char* picture : rx::skin_file::kAll) {
            const char* file = rx::skin_file::bare(picture);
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
        // Lists regular files only, so subfolders do not count.
        const QStringList names = QDir(first->path() + "/" + skin).entryList(QDir::Files);
        QSet<QString> lower;
        // The set of lowercased names is smaller than the list exactly when two names collide by
        // case; for example, "A.png" and "a.png" give a set of 1 against a list of 2.
        for (const QString& n : names) lower.insert(n.toLower());
        EXPECT_EQ(lower.size(), names.size()) << skin;
        // The lowercase check succeeds whatever the case on disk, matching the case-insensitive
        // lookup.
        EXPECT_TRUE(lower.contains("dropdownbox.png")) << skin;
    }
}

// Each picture is loaded once per skin and then checked against every rectangle it is drawn at.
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
                // For example, a 24 by 24 hot spot accepts a picture 23 or 24 pixels wide and 23
                // or 24 high, and nothing else.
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
        // contains requires the whole rectangle to fit within 0 to width minus 1 and 0 to height
        // minus 1, so a control one pixel past the edge fails.
        for (const QRect& r : mainWindowRects())
            EXPECT_TRUE(main.rect().contains(r))
                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        // Snug: no wide empty margin beyond the rightmost and lowest controls.
        EXPECT_LE(main.width(), 868 + 32);
        // Each bound allows 32 pixels beyond the base value written beside it.
        EXPECT_LE(main.height(), 646 + 32);
        // The two page backgrounds must match main.png exactly in size.
        for (const char* page : {"BasicSet2.png", "AdvancedSet2.png"}) {
            const QImage bg = image(skin, page);
            EXPECT_EQ(bg.size(), main.size()) << page;
            // Drawn at (0, 0) over the canvas, a page replaces all of it.
            EXPECT_TRUE(opaque(bg)) << page;
        }
        // The main picture must be fully opaque too, not only the two pages.
        EXPECT_TRUE(opaque(main));
    }
}

// Each popup picture must contain all its rectangles, including the shared close, OK and Cancel
// boxes.
TEST_F(DefaultSkins, PopupPicturesHoldTheirControlsAndTexts) {
    for (const char* skin : kSkins)
        for (const auto& [file, rects] : popupRects()) {
            SCOPED_TRACE(QString("%1/%2").arg(skin, file).toStdString());
            const QImage img = image(skin, file);
            ASSERT_FALSE(img.isNull());
            for (const QRect& r : rects)
                EXPECT_TRUE(img.rect().contains(r))
                    << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            // Only the width has an upper bound; the height is held only by the containment checks
            // above.
            EXPECT_LE(img.width(), 400 + 32);
            EXPECT_TRUE(opaque(img));
        }
}

// These pairs cover every key of controlRects except DropdownBox.png, which has a single state.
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
            // Sizes are asserted equal first, because changedShare walks a's pixels and reads b at
            // the same coordinates.
            ASSERT_EQ(a.size(), b.size());
            // At least 15 percent of the pixels must differ by more than 24 in some channel.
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
            // The lit picture's alpha-weighted mean must exceed the dark one's by more than 30;
            // for example, a dark mean of 60 needs a lit mean above 90.
            EXPECT_GT(meanLuminance(b, b.rect()), meanLuminance(a, a.rect()) + 30)
                << skin << " " << dark;
        }
}

// The recording buttons are part of the advanced page's picture, not separate images.
TEST_F(DefaultSkins, RecordingButtonsArePaintedIntoTheAdvancedPage) {
    for (const char* skin : kSkins) {
        const QImage advanced = image(skin, "AdvancedSet2.png");
        const QImage basic = image(skin, "BasicSet2.png");
        for (const QRect& r : {boxRect(layout::kStartRecording), boxRect(layout::kStopRecording)}) {
            // A spread above 12 shows the button area is not a flat fill.
            EXPECT_GT(luminanceSpread(advanced, r), 12) << skin;
            // More than 30 percent of the region's pixels must differ from the same region of the
            // basic page.
            EXPECT_GT(changedShare(advanced.copy(r), basic.copy(r)), 0.3) << skin;
        }
        // The start and stop buttons do not look alike.
        EXPECT_GT(changedShare(advanced.copy(boxRect(layout::kStartRecording)),
                               advanced.copy(boxRect(layout::kStopRecording))),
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
            EXPECT_LT(meanLuminance(image(skin, page), boxRect(layout::kPageTitle)), 120) << page;
        for (const char* b : {"button-normal.png", "button-over.png", "DropdownBox-normal.png",
                              "DropdownBox-over.png", "DropdownBox.png"}) {
            const QImage img = image(skin, b);
            // Buttons and drop-down boxes are measured whole, with a looser bound than the text
            // areas.
            EXPECT_LT(meanLuminance(img, img.rect()), 150) << b;
        }
        // united takes the bounding rectangle of both boxes, so the area between the prompt and
        // the range counts too.
        EXPECT_LT(
            meanLuminance(image(skin, "delay-time.png"),
                          boxRect(popup::delay::kPrompt).united(boxRect(popup::delay::kRange))),
            120);
        EXPECT_LT(meanLuminance(image(skin, "single-key.png"), boxRect(popup::single::kPrompt)),
                  120);
        EXPECT_LT(
            meanLuminance(image(skin, "fire-key.png"),
                          boxRect(popup::fire::kHeading).united(boxRect(popup::fire::kTimesNote))),
            120);
        EXPECT_LT(
            meanLuminance(
                image(skin, "macro-key.png"),
                boxRect(popup::macro::kModeTexts[0]).united(boxRect(popup::macro::kModeTexts[2]))),
            120);
    }
}

TEST_F(DefaultSkins, CarbonIsTheDarkSkinAndFrostTheLightOne) {
    const QImage carbon = image("Carbon", "main.png"), frost = image("Frost", "main.png");
    // Averaged over the whole main picture, Carbon must be more than 40 luminance units darker
    // than Frost.
    EXPECT_LT(meanLuminance(carbon, carbon.rect()) + 40, meanLuminance(frost, frost.rect()));
}

// Compares both the 1x and @2x files of every picture, the two extras included, byte for byte
// between two independent runs. Any difference between the runs in the encoded files fails the
// test.
TEST_F(DefaultSkins, TwoRunsWriteTheSameBytes) {
    for (const char* skin : kSkins)
        for (const char* picture : everyPicture())
            for (const QString& file :
                 {QString(rx::skin_file::bare(picture)), hiResName(picture)}) {
                QFile a(path(skin, file)), b(second->path() + "/" + skin + "/" + file);
                ASSERT_TRUE(a.open(QIODevice::ReadOnly)) << skin << "/" << file.toStdString();
                ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << skin << "/" << file.toStdString();
                EXPECT_TRUE(a.readAll() == b.readAll()) << skin << "/" << file.toStdString();
            }
}

// ---- The @2x pictures ---------------------------------------------------------------------

// Premultiplied channels, so that what a transparent pixel stores does not count.
std::array<double, 4> channels(QRgb c) {
    // Premultiplying turns a fully transparent pixel into all zeros whatever colour it stores; for
    // example, red 200 at alpha 51 becomes 40.
    const double a = qAlpha(c) / 255.0;
    return {qRed(c) * a, qGreen(c) * a, qBlue(c) * a, double(qAlpha(c))};
}

// Mean of each pixel's largest channel difference.
double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const auto p = channels(a.pixel(x, y)), q = channels(b.pixel(x, y));
            double d = 0;
            // Takes the largest absolute channel difference, with alpha compared on its own 0 to
            // 255 scale.
            for (int i = 0; i < 4; ++i) d = std::max(d, std::abs(p[i] - q[i]));
            sum += d;
        }
    // Divides by a's area, so both images must be the same size; callers pass a halved @2x picture
    // and 1x pictures of equal size.
    return sum / (a.width() * a.height());
}

// The picture of half the size, each pixel the mean of the four it stands for.
QImage halved(const QImage& img) {
    // Integer division drops an odd last row or column; a 5 by 3 picture gives 2 by 1. The @2x
    // pictures are exactly twice the size, so nothing is dropped.
    QImage out(img.width() / 2, img.height() / 2, QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            std::array<double, 4> sum{};
            for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                const auto c = channels(img.pixel(2 * x + d.x(), 2 * y + d.y()));
                // Each of the four pixels adds a quarter, so sum holds the mean premultiplied
                // channels.
                for (int i = 0; i < 4; ++i) sum[i] += c[i] / 4;
            }
            // Divides the averaged colour by the averaged alpha. For example, two opaque white
            // pixels and two transparent ones give 127.5 in each channel, a = 0.5, and a colour of
            // 255 with alpha 128.
            const double a = sum[3] / 255.0;
            auto un = [a](double v) {
                // The clamp keeps rounding within 0 to 255, and a fully transparent block becomes
                // 0 in every channel.
                return a > 0 ? std::clamp(int(std::lround(v / a)), 0, 255) : 0;
            };
            out.setPixel(x, y, qRgba(un(sum[0]), un(sum[1]), un(sum[2]), int(std::lround(sum[3]))));
        }
    return out;
}

// How much detail a picture holds: the mean squared step between neighbouring pixels. A picture
// enlarged from a smaller one spreads each step over two pixels and keeps about half of it.
double detail(const QImage& img) {
    double sum = 0;
    // Stops one short of the last row and column, so every visited pixel has both a right and a
    // lower neighbour.
    for (int y = 0; y + 1 < img.height(); ++y)
        for (int x = 0; x + 1 < img.width(); ++x) {
            const auto c = channels(img.pixel(x, y));
            for (const QPoint d : {QPoint(1, 0), QPoint(0, 1)}) {
                const auto n = channels(img.pixel(x + d.x(), y + d.y()));
                for (int i = 0; i < 4; ++i) sum += (c[i] - n[i]) * (c[i] - n[i]);
            }
        }
    // Divides by the full area rather than by the number of compared pairs. That is consistent for
    // images of equal size, which is how the test compares large and enlarged.
    return sum / (img.width() * img.height());
}

// Screens of two device pixels to a logical one get every picture at exactly twice its size.
TEST_F(DefaultSkins, EveryPictureHasAnAt2xFileOfTwiceItsSize) {
    for (const char* skin : kSkins) {
        // Collects every name the tool should write, in 1x and @2x form, to compare against the
        // folder listing.
        QSet<QString> expected;
        for (const char* picture : everyPicture()) {
            SCOPED_TRACE(QString("%1/%2").arg(skin, hiResName(picture)).toStdString());
            const QImage small = image(skin, rx::skin_file::bare(picture));
            const QImage large = image(skin, hiResName(picture));
            ASSERT_FALSE(small.isNull());
            ASSERT_FALSE(large.isNull());
            // Multiplying a QSize by 2 doubles both the width and the height.
            EXPECT_EQ(large.size(), small.size() * 2);
            // The @2x picture must keep the opacity of its 1x picture, so pages and popups stay
            // fully opaque at both scales.
            EXPECT_EQ(opaque(large), opaque(small));
            expected << rx::skin_file::bare(picture) << hiResName(picture);
        }
        // Nothing else.
        const QStringList files = QDir(first->path() + "/" + skin).entryList(QDir::Files);
        // Set equality fails on an extra file as well as on a missing one.
        EXPECT_EQ(QSet<QString>(files.begin(), files.end()), expected) << skin;
    }
}

// The @2x picture is the same drawing as the 1x one (halved, it is close to it, closer than to
// any other picture of its size) painted at twice the pixels, not the 1x picture enlarged: it
// holds far more detail than the 1x picture scaled up.
TEST_F(DefaultSkins, At2xPicturesAreTheSameDrawingPaintedAtTwiceThePixels) {
    for (const char* skin : kSkins)
        for (const char* picture : everyPicture()) {
            SCOPED_TRACE(QString("%1/%2").arg(skin, hiResName(picture)).toStdString());
            const QImage small = image(skin, rx::skin_file::bare(picture));
            const QImage large = image(skin, hiResName(picture));
            ASSERT_EQ(large.size(), small.size() * 2);
            // A smooth enlargement of the 1x picture is the baseline that a merely enlarged @2x
            // picture would match.
            const QImage enlarged =
                small.scaled(large.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
            // Edges land a little differently at twice the pixels: the default skins differ by
            // at most 5 of 255 on average.
            const double own = meanDifference(halved(large), small);
            EXPECT_LT(own, 8.0);
            for (const char* other : everyPicture()) {
                const QImage o = image(skin, rx::skin_file::bare(other));
                // Compares the pointers from the two everyPicture lists, which hold the same
                // pointers, to skip the picture under test. Only pictures of the same size can be
                // compared.
                if (other != picture && o.size() == small.size()) {
                    // The halved @2x picture must be strictly closer to its own 1x picture than to
                    // any other picture of that size, such as the other state of the same control.
                    EXPECT_LT(own, meanDifference(halved(large), o)) << rx::skin_file::bare(other);
                }
            }
            // The default skins hold 2.4 to 3.5 times the detail of the enlarged 1x picture.
            EXPECT_GT(detail(large), 2 * detail(enlarged));
        }
}

// A rerun over an existing folder leaves the files alone (build runs it every time).
TEST_F(DefaultSkins, RerunLeavesUnchangedFilesUntouched) {
    // Uses the first run's folder, which the other tests also read; only the modification time is
    // changed, and the test checks that the contents stay the same.
    const QString probe = path("Carbon", "main.png");
    const QDateTime before = QFileInfo(probe).lastModified();
    QFile f(probe);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Backdates the file by an hour, so any rewrite shows up: a rewritten file would carry the
    // current time, not the backdated one.
    ASSERT_TRUE(f.setFileTime(before.addSecs(-3600), QFileDevice::FileModificationTime));
    f.close();
    ASSERT_EQ(run(first->path()), 0);
    // An unchanged backdated time shows the tool did not write this file again.
    EXPECT_EQ(QFileInfo(probe).lastModified(), before.addSecs(-3600));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes must also match what the first run wrote.
    EXPECT_EQ(f.readAll(), bytes);
}

}  // namespace
