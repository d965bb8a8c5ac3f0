/*
 * Tests how skin names are turned into folders and how skins are judged. skinFolderInside and
 * skinFolderIn accept a name only when it resolves to a folder directly inside a Skins root,
 * through links too. listSkinFolders lists those folders in natural, case-insensitive order.
 * checkSkin judges a skin from its main.png header against a minimum size, or more deeply from all
 * its pictures. fallbackSkin picks a usable skin in place of a preferred one. Checks at start-up
 * and at header depth must leave the decode counter unchanged.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "skin/skin_folders.h"
#include "skin/skin_image.h"
#include "skin/skin_test_support.h"

namespace rx {
namespace {

// The minimum main.png size passed to every check. Problem texts quote it, as in "868 x 646".
const QSize kMinimum{868, 646};

// A data folder with Skins/ and a folder beside it that no skin name may reach.
class SkinFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::app();
        clearSkinImageCache();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(skins()));
        ASSERT_TRUE(QDir().mkpath(outside()));
    }
    QString skins() const { return dir.path() + "/Skins"; }
    // Lies beside Skins rather than in it. Links and relative names aim here to try to leave
    // Skins.
    QString outside() const { return dir.path() + "/elsewhere/Evil"; }
    // By default main.png is 880 x 660, above kMinimum, so the skin passes a start-up check.
    void makeSkin(const QString& name, QSize mainSize = {880, 660}) {
        ASSERT_TRUE(QDir().mkpath(skins() + "/" + name));
        ASSERT_TRUE(test::writePng(skins() + "/" + name + "/main.png", mainSize, Qt::darkGray));
    }
    // Creates a link inside Skins named name that points at target.
    void link(const QString& target, const QString& name) {
        ASSERT_TRUE(QFile::link(target, skins() + "/" + name)) << name.toStdString();
    }

    QTemporaryDir dir;
};

TEST_F(SkinFoldersTest, ANameIsOneFolderInsideSkinsAlsoThroughLinks) {
    makeSkin("Carbon");
    ASSERT_TRUE(test::writePng(outside() + "/main.png", {880, 660}, Qt::red));
    // Escape leads out of Skins, Alias stays inside, Self points at Skins itself, Dangling points
    // at nothing, and RelativeEscape leads out by a relative path.
    link(outside(), "Escape");                    // leads out
    link(skins() + "/Carbon", "Alias");           // stays inside
    link(skins(), "Self");                        // the Skins folder itself is no skin in it
    link(dir.path() + "/nowhere", "Dangling");    // leads nowhere, maybe out
    link("../elsewhere/Evil", "RelativeEscape");  // relative, out
    struct Case {
        QString name;
        bool inside;
    };
    const Case cases[] = {
        {"Carbon", true},
        {"Alias", true},
        {"NotThereYet", true},  // inside, only missing: told by its main.png
        {"", true},             // the Skins folder itself, as an empty name always was
        {"Escape", false},
        {"RelativeEscape", false},
        {"Self", false},
        {"Dangling", false},
        {"..", false},
        {".", false},
        {"../elsewhere/Evil", false},
        {"../../elsewhere/Evil", false},
        {"Carbon/../../elsewhere/Evil", false},
        {"Carbon/sub", false},
        {outside(), false},  // absolute
        {"/", false},
    };
    for (const Case& c : cases) {
        const std::optional<QString> folder = skinFolderInside(skins(), c.name);
        EXPECT_EQ(folder.has_value(), c.inside) << c.name.toStdString();
        // The returned path keeps the name as given: Alias yields Skins/Alias, not the Carbon
        // folder it resolves to.
        if (folder && !c.name.isEmpty()) {
            EXPECT_EQ(*folder, skins() + "/" + c.name);
        }
    }
    EXPECT_EQ(skinFolderInside(skins(), ""), skins());
}

// Only folders that skinFolderInside would accept are listed. The hidden folder, the plain file
// and the link leading out are left out; the Alias link stays. Names sort without regard to case,
// and Skin2 comes before Skin10.
TEST_F(SkinFoldersTest, ListsFoldersInsideInNaturalOrder) {
    for (const char* name : {"Skin10", "blue", "Skin2", "Default", ".hidden"})
        ASSERT_TRUE(QDir().mkpath(skins() + "/" + name));
    ASSERT_TRUE(test::writePng(skins() + "/preview.png", {2, 2}, Qt::red));  // a file: no skin
    link(outside(), "Escape");
    link(skins() + "/blue", "Alias");
    const QStringList expected{"Alias", "blue", "Default", "Skin2", "Skin10"};
    EXPECT_EQ(listSkinFolders(skins()), expected);
    // A root that does not exist gives an empty list.
    EXPECT_TRUE(listSkinFolders(dir.path() + "/nowhere").isEmpty());
}

TEST(SkinFolderList, NumbersCountByValueAndCaseDoesNotMatter) {
    QTemporaryDir dir;
    for (const char* name : {"x10", "y", "x9", "X1", "x01b", "10", "9"})
        ASSERT_TRUE(QDir(dir.path()).mkdir(name));
    // Digit runs compare by value, so 9 comes before 10 and x9 before x10. X1 and x01b both carry
    // 1, and X1 comes first.
    const QStringList expected{"9", "10", "X1", "x01b", "x9", "x10", "y"};
    EXPECT_EQ(listSkinFolders(dir.path()), expected);
}

// Usability is told from the header: nothing is decoded.
TEST_F(SkinFoldersTest, CheckTellsUsableSkinsFromTheMainPictureHeader) {
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> make;
        const char* problem;  // a part of it; nullptr: usable
    };
    // A main.png exactly kMinimum in size passes, and one pixel less in either direction fails. A
    // side of kMaxSkinPictureSide passes, and one more fails. A folder named main.png counts as
    // missing, and an @2x file alone does not stand in for main.png.
    const Case cases[] = {
        {"Fits", [](const QString& f) { test::writePng(f + "/main.png", kMinimum, Qt::gray); },
         nullptr},
        {"Large",
         [](const QString& f) {
             test::writePng(f + "/main.png", {kMaxSkinPictureSide, 700}, Qt::gray);
         },
         nullptr},
        {"CaseOfName",
         [](const QString& f) {
             test::writePng(f + "/MAIN.PNG", {880, 660}, Qt::gray);
         },
         nullptr},
        {"Narrow",
         [](const QString& f) {
             test::writePng(f + "/main.png", kMinimum - QSize(1, 0), Qt::gray);
         },
         "smaller than the 868 x 646"},
        {"Short",
         [](const QString& f) {
             test::writePng(f + "/main.png", kMinimum - QSize(0, 1), Qt::gray);
         },
         "smaller than"},
        {"TooWide",
         [](const QString& f) {
             test::writePng(f + "/main.png", {kMaxSkinPictureSide + 1, 700}, Qt::gray);
         },
         "more than the 4096 x 4096"},
        {"TooTall",
         [](const QString& f) {
             test::writePng(f + "/main.png", {880, kMaxSkinPictureSide + 1}, Qt::gray);
         },
         "more than the 4096 x 4096"},
        {"Missing", [](const QString&) {}, "(it is missing)"},
        {"NotPng",
         [](const QString& f) {
             QFile file(f + "/main.png");
             file.open(QIODevice::WriteOnly);
             file.write("GIF89a not a png");
         },
         "not a PNG picture"},
        {"AFolderInItsPlace", [](const QString& f) { QDir().mkpath(f + "/main.png"); },
         "(it is missing)"},
        // The window's size is the 1x picture's; an @2x file is no picture of its own.
        {"HiResBeside",
         [](const QString& f) {
             test::writePng(f + "/main.png", {880, 660}, Qt::gray);
             test::writePng(f + "/main@2x.png", {1760, 1320}, Qt::gray);
         },
         nullptr},
        {"OnlyHiRes",
         [](const QString& f) {
             test::writePng(f + "/main@2x.png", {1760, 1320}, Qt::gray);
         },
         "(it is missing)"},
    };
    const uint64_t decodedBefore = skinImageDecodeCount();
    for (const Case& c : cases) {
        const QString folder = skins() + "/" + c.name;
        ASSERT_TRUE(QDir().mkpath(folder));
        c.make(folder);
        const SkinCheck check = checkSkin(skins(), c.name, kMinimum);
        EXPECT_EQ(check.name, c.name);
        EXPECT_EQ(check.folder, folder);
        if (!c.problem) {
            EXPECT_TRUE(check.usable()) << c.name << ": " << check.problem.toStdString();
            // The size reported is that of the 1x main.png, even when an @2x file sits beside it.
            EXPECT_EQ(check.size, QImage(skinFilePath(folder, "/main.png")).size()) << c.name;
        } else {
            EXPECT_TRUE(check.problem.contains(c.problem))
                << c.name << ": " << check.problem.toStdString();
        }
    }
    // None of these default checks decoded a picture.
    EXPECT_EQ(skinImageDecodeCount(), decodedBefore);

    // A name leading out of Skins gets no folder, and its problem names the Skins root.
    const SkinCheck escaped = checkSkin(skins(), "../elsewhere/Evil", kMinimum);
    EXPECT_FALSE(escaped.usable());
    EXPECT_TRUE(escaped.folder.isEmpty());
    EXPECT_EQ(escaped.problem, "is not a folder inside " + skins());
}

// The skins dialog looks deeper than the start-up: the dialog's own pictures must be there and
// every picture the skin has must be usable, told from the headers for the list and by decoding
// for a choice. The start-up's check of the same skins is unchanged and decodes nothing.
TEST_F(SkinFoldersTest, DeeperChecksFindEveryUnusablePicture) {
    // Each case gives a fragment of the expected problem for the start-up, header and decoded
    // checks, or nullptr where that check must find the skin usable.
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> spoil;  // run on a usable skin
        const char* byHeaders;                             // words of the problem; nullptr: usable
        const char* decoded;
        const char* atStartUp;
    };
    // Pictures cut short pass the header checks and fail only when decoded. The start-up check
    // looks only at main.png, so it reports a problem only when main.png is missing. When several
    // pictures are unusable, the first is named with its reason and the rest are listed as "cannot
    // be used either".
    const Case cases[] = {
        {"Complete", [](const QString&) {}, nullptr, nullptr, nullptr},
        {"Empty",
         [](const QString& f) {
             QDir(f).removeRecursively();
             QDir().mkpath(f);
         },
         "holds no skin pictures", "holds no skin pictures", "main.png (it is missing)"},
        {"NoSkinsPicture", [](const QString& f) { QFile::remove(f + "/skins.png"); },
         "has no usable skins.png (it is missing)", "skins.png (it is missing)", nullptr},
        {"GarbageButton", [](const QString& f) { test::writeNotPng(f + "/button-normal.png"); },
         "has no usable button-normal.png (it is not a PNG picture)", "button-normal.png", nullptr},
        {"CutPage",
         [](const QString& f) {
             test::writeCutPng(f + "/BasicSet2.png", {880, 660});
         },
         nullptr, "has no usable BasicSet2.png (it could not be decoded)", nullptr},
        {"CutMain",
         [](const QString& f) {
             test::writeCutPng(f + "/main.png", {880, 660});
         },
         nullptr, "has no usable main.png (it could not be decoded)", nullptr},
        {"SmallPopup",
         [](const QString& f) {
             test::writePng(f + "/single-key.png", {374, 300}, Qt::gray);
         },
         "single-key.png (it is 374 x 300 pixels, smaller than the 375 x 274 its buttons need)",
         "single-key.png", nullptr},
        {"UpperCaseNames",
         [](const QString& f) { QFile::rename(f + "/button-over.png", f + "/BUTTON-OVER.PNG"); },
         nullptr, nullptr, nullptr},
        // Pictures a skin leaves out are skipped where they are drawn.
        {"NoPagePicture", [](const QString& f) { QFile::remove(f + "/Pane.png"); }, nullptr,
         nullptr, nullptr},
        {"TwoBroken",
         [](const QString& f) {
             test::writeNotPng(f + "/button-over.png");
             test::writeNotPng(f + "/Pane.png");
         },
         "button-over.png (it is not a PNG picture); Pane.png cannot be used either",
         "Pane.png cannot be used either", nullptr},
        // A page's picture missing and one that cannot be used: the same for both.
        {"NoBasicPage", [](const QString& f) { QFile::remove(f + "/BasicSet2.png"); },
         "has no usable BasicSet2.png (it is missing)", "BasicSet2.png (it is missing)", nullptr},
        {"GarbageBasicPage", [](const QString& f) { test::writeNotPng(f + "/BasicSet2.png"); },
         "has no usable BasicSet2.png (it is not a PNG picture)", "BasicSet2.png", nullptr},
        // Every picture that cannot be used is named, main.png's first.
        {"NoMainNoPages",
         [](const QString& f) {
             QFile::remove(f + "/main.png");
             QFile::remove(f + "/BasicSet2.png");
             QFile::remove(f + "/AdvancedSet2.png");
         },
         "has no usable main.png (it is missing); BasicSet2.png and AdvancedSet2.png cannot be "
         "used either",
         "main.png (it is missing); BasicSet2.png and AdvancedSet2.png cannot be used either",
         "has no usable main.png (it is missing)"},
        // An @2x file that cannot be used leaves its 1x picture in use: the skin is usable.
        {"BrokenHiResFiles",
         [](const QString& f) {
             test::writeNotPng(f + "/main@2x.png");
             test::writeCutPng(f + "/skins@2x.png", {780, 580});
             test::writePng(f + "/button-normal@2x.png", {100, 100}, Qt::gray);
         },
         nullptr, nullptr, nullptr},
        // @2x files alone are no skin.
        {"OnlyHiResFiles",
         [](const QString& f) {
             for (const QString& name : QDir(f).entryList(QDir::Files))
                 QFile::rename(f + "/" + name, f + "/" + hiResFileName(name));
         },
         "holds no skin pictures", "holds no skin pictures", "main.png (it is missing)"},
    };
    for (const Case& c : cases) {
        const QString folder = skins() + "/" + c.name;
        test::writeUsableSkin(folder);
        // Pane.png is added to every skin so that NoPagePicture and TwoBroken have one to remove
        // or spoil.
        ASSERT_TRUE(test::writePng(folder + "/Pane.png", {16, 16}, Qt::gray));
        c.spoil(folder);
        const uint64_t decodedBefore = skinImageDecodeCount();
        // These two checks fall between the counter reads and must not decode. The decoded check
        // runs only after the second read.
        const SkinCheck startUp = checkSkin(skins(), c.name, kMinimum);
        const SkinCheck headers = checkSkin(skins(), c.name, kMinimum, SkinCheckDepth::Headers);
        EXPECT_EQ(skinImageDecodeCount(), decodedBefore) << c.name;
        const SkinCheck decoded = checkSkin(skins(), c.name, kMinimum, SkinCheckDepth::Decoded);
        const std::pair<const SkinCheck*, const char*> expected[] = {
            {&startUp, c.atStartUp}, {&headers, c.byHeaders}, {&decoded, c.decoded}};
        for (const auto& [check, problem] : expected) {
            EXPECT_EQ(check->folder, folder);
            if (!problem)
                EXPECT_TRUE(check->usable()) << c.name << ": " << check->problem.toStdString();
            else
                EXPECT_TRUE(check->problem.contains(problem))
                    << c.name << ": " << check->problem.toStdString();
        }
    }
    // A folder removed since it was listed.
    const SkinCheck gone = checkSkin(skins(), "Gone", kMinimum, SkinCheckDepth::Decoded);
    EXPECT_TRUE(gone.problem.startsWith("is no folder in")) << gone.problem.toStdString();
}

TEST_F(SkinFoldersTest, FallbackIsThePreferredSkinElseTheFirstUsableInListOrder) {
    struct Case {
        std::vector<std::pair<const char*, QSize>> skins;  // an empty size: no main.png
        QStringList skip;
        const char* expected;  // nullptr: none
    };
    const QSize ok{880, 660};
    const QSize small{100, 100};
    // The preferred name is Carbon. Otherwise the first usable skin in listSkinFolders order wins.
    // In the second case that order is a1, B9, b10, Carbon; a1 is too small, so B9 is picked. A
    // name in skip is passed over even when usable.
    const Case cases[] = {
        {{{"Alpha", ok}, {"Carbon", ok}}, {}, "Carbon"},
        {{{"Carbon", {}}, {"b10", ok}, {"B9", ok}, {"a1", small}}, {}, "B9"},
        {{{"Carbon", small}, {"Zed", ok}}, {}, "Zed"},
        {{{"Carbon", ok}, {"Zed", ok}}, {"Carbon"}, "Zed"},
        {{{"Carbon", {}}, {"Zed", small}}, {}, nullptr},
    };
    for (const Case& c : cases) {
        // Skins is removed and rebuilt for each case, so no skin from the previous case remains.
        ASSERT_TRUE(QDir(skins()).removeRecursively());
        for (const auto& [name, size] : c.skins) {
            if (size.isEmpty())
                ASSERT_TRUE(QDir().mkpath(skins() + "/" + name));
            else
                makeSkin(name, size);
        }
        // A link out of Skins is never a fallback, even first in the list and usable.
        ASSERT_TRUE(test::writePng(outside() + "/main.png", ok, Qt::red));
        // 0-escape sorts first but leads out of Skins, so it must never be chosen.
        link(outside(), "0-escape");
        const std::optional<SkinCheck> fallback = fallbackSkin(skins(), "Carbon", kMinimum, c.skip);
        if (!c.expected) {
            EXPECT_FALSE(fallback.has_value()) << fallback->name.toStdString();
            continue;
        }
        ASSERT_TRUE(fallback.has_value()) << c.expected;
        EXPECT_EQ(fallback->name, c.expected);
        EXPECT_EQ(fallback->folder, skins() + "/" + c.expected);
        EXPECT_TRUE(fallback->usable());
    }
}

// The user's Skins folder before the installed one: each name once, the user's skin of a name
// taken over the installed skin of that name, and a broken skin of the user's not hidden by an
// installed one.
TEST_F(SkinFoldersTest, TheUsersSkinsComeBeforeTheInstalledOnes) {
    // The roots are searched in order, user's Skins first. Each name is listed once.
    const QString installed = dir.path() + "/share/Skins";
    auto makeInstalled = [&](const QString& name, QSize size) {
        ASSERT_TRUE(QDir().mkpath(installed + "/" + name));
        ASSERT_TRUE(test::writePng(installed + "/" + name + "/main.png", size, Qt::darkGray));
    };
    makeInstalled("Carbon", {880, 660});
    makeInstalled("Frost", {880, 660});
    makeSkin("Frost", {900, 700});
    makeSkin("Mine");
    const QStringList roots{skins(), installed};
    EXPECT_EQ(listSkinFolders(roots), (QStringList{"Carbon", "Frost", "Mine"}));
    EXPECT_EQ(skinFolderIn(roots, "Carbon"), installed + "/Carbon");
    EXPECT_EQ(skinFolderIn(roots, "Frost"), skins() + "/Frost");
    // A name found under neither root still maps into the first root, while a name that leaves its
    // root maps to nothing.
    EXPECT_EQ(skinFolderIn(roots, "Gone"), skins() + "/Gone");
    EXPECT_EQ(skinFolderIn(roots, "../elsewhere"), std::nullopt);
    const SkinCheck frost = checkSkin(roots, "Frost", {880, 660});
    EXPECT_TRUE(frost.usable());
    // The user's Frost is taken, so its 900 x 700 main.png gives the size.
    EXPECT_EQ(frost.size, QSize(900, 700));

    // The user's copy of Carbon now hides the installed one. Carbon is reported unusable from the
    // user's folder rather than passed to the installed copy. The fallback then takes Frost, the
    // next name in list order.
    makeSkin("Carbon", {10, 10});  // the user's own Carbon is too small
    const SkinCheck carbon = checkSkin(roots, "Carbon", {880, 660});
    EXPECT_FALSE(carbon.usable());
    EXPECT_EQ(carbon.folder, skins() + "/Carbon");
    const auto fallback = fallbackSkin(roots, "Carbon", {880, 660});
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->name, "Frost");
}

}  // namespace
}  // namespace rx
