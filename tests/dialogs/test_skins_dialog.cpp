#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "profile/str_ini.h"
#include "skin/skin_test_support.h"
#include "support/files.h"
#include "ui/dialogs/skins_dialog.h"

namespace rx {
namespace {

using test::RecordedMessages;

const QPoint kOpener{100, 135};
const QPoint kSwatch{60, 100};
const QPoint kOk{200, 260};
const QPoint kCancel{300, 260};

class SkinsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::app();
        clearSkinImageCache();
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"Default", "blue", "Skin10", "Skin2", ".hidden"})
            ASSERT_TRUE(QDir().mkpath(paths.skinFolder(name)));
        test::writePopupSkin(paths.skinFolder("Default"));
        // Files directly in Skins are not skins.
        test::writePng(paths.skinsFolder() + "/preview.png", {2, 2}, Qt::red);
        QFile readme(paths.skinsFolder() + "/readme.txt");
        ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
        readme.write("x");
        readme.close();
        current = SkinState{paths.skinFolder("Default"), "Default", QColor(0, 255, 0)};
        ASSERT_TRUE(strIni.writeSkins({"Default", 0, 255, 0}));
        ButtonCaptions captions;
        captions.modeA[0] = "Left Click";
        ASSERT_TRUE(strIni.writeCaptions(captions));
    }
    std::unique_ptr<CSkinsDialog> makeDialog() {
        auto dialog = std::make_unique<CSkinsDialog>(current, paths, messages, Language::English);
        dialog->setColourChooser([this](QWidget*) {
            ++chooserOpened;
            return chooserAnswer;
        });
        dialog->show();
        return dialog;
    }
    QListWidget* openList(CSkinsDialog& dialog) {
        test::click(&dialog, kOpener);
        return dialog.skinList()->list();
    }
    void clickEntry(QListWidget* list, const QString& name) {
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        const QPoint at = list->visualItemRect(found[0]).center();
        test::click(list->viewport(), at);
    }

    QTemporaryDir dir;
    DataPaths paths{dir.path()};
    StrIni strIni{paths.strIni(), Language::English};
    SkinState current;
    RecordedMessages messages;
    QColor chooserAnswer;
    int chooserOpened = 0;
};

TEST_F(SkinsDialogTest, ListsSkinFoldersOnlyInNaturalOrder) {
    const QStringList expected{"blue", "Default", "Skin2", "Skin10"};
    EXPECT_EQ(listSkinFolders(paths.skinsFolder()), expected);
    EXPECT_TRUE(listSkinFolders(dir.path() + "/nowhere").isEmpty());

    auto dialog = makeDialog();
    QListWidget* list = openList(*dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry(), CSkinsDialog::kListArea);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    EXPECT_EQ(shown, expected);

    // Filled anew at each opening.
    test::click(dialog.get(), kOpener);
    EXPECT_FALSE(dialog->skinList()->isOpen());
    ASSERT_TRUE(QDir().mkpath(paths.skinFolder("Added")));
    list = openList(*dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(0)->text(), "Added");
}

TEST_F(SkinsDialogTest, FoldersThatLeadOutOfSkinsAreNotOffered) {
    const QString outside = dir.path() + "/elsewhere/Evil";
    test::writePopupSkin(outside);
    ASSERT_TRUE(QFile::link(outside, paths.skinFolder("Escape")));
    ASSERT_TRUE(QFile::link(paths.skinFolder("Skin2"), paths.skinFolder("Alias")));
    auto dialog = makeDialog();
    QListWidget* list = openList(*dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->findItems("Escape", Qt::MatchExactly).isEmpty());
    // A link that stays inside is a skin like any other.
    clickEntry(list, "Alias");
    EXPECT_EQ(dialog->result().skinName, "Alias");
    EXPECT_EQ(dialog->result().skinFolder, paths.skinFolder("Alias"));
}

TEST_F(SkinsDialogTest, StartsWithTheCurrentSkin) {
    auto dialog = makeDialog();
    EXPECT_EQ(dialog->result().skinName, "Default");
    EXPECT_EQ(dialog->result().skinFolder, current.folder);
    EXPECT_EQ(dialog->result().textColour, current.textColour);
    EXPECT_EQ(dialog->nameLabel()->text(), "Default");
    EXPECT_EQ(dialog->nameLabel()->geometry(), CSkinsDialog::kNameArea);
    EXPECT_EQ(dialog->grab().toImage().pixelColor(kSwatch), current.textColour);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SkinsDialogTest, PickingASkinAndOkGivesItAndWritesStrIni) {
    auto dialog = makeDialog();
    QListWidget* list = openList(*dialog);
    ASSERT_NE(list, nullptr);
    clickEntry(list, "Skin2");
    EXPECT_FALSE(dialog->skinList()->isOpen());
    EXPECT_EQ(dialog->nameLabel()->text(), "Skin2");
    EXPECT_EQ(dialog->result().skinName, "Skin2");
    EXPECT_EQ(dialog->result().skinFolder, paths.skinFolder("Skin2"));
    EXPECT_EQ(dialog->result().listIndex, 2);

    int finished = -1;
    QObject::connect(dialog.get(), &QDialog::finished, [&](int r) { finished = r; });
    test::click(dialog.get(), kOk);
    ASSERT_EQ(finished, QDialog::Accepted);

    SkinState state = current;
    QString error;
    ASSERT_TRUE(applySkinChoice(dialog->result(), state, strIni, &error)) << error.toStdString();
    EXPECT_EQ(state.name, "Skin2");
    EXPECT_EQ(state.folder, paths.skinFolder("Skin2"));
    const SkinSettings saved = strIni.readSkins();
    EXPECT_EQ(saved.skinName, "Skin2");
    EXPECT_EQ(saved.red, 0);
    EXPECT_EQ(saved.green, 255);
    EXPECT_EQ(saved.blue, 0);
    EXPECT_EQ(strIni.readCaptions().modeA[0], "Left Click");  // the rest of the file stays
}

TEST_F(SkinsDialogTest, ChosenColourIsShownAndSavedAsDecimal) {
    chooserAnswer = QColor(12, 3, 250, 7);  // the chooser's alpha is not ours
    auto dialog = makeDialog();
    const QImage promptBefore = dialog->canvas().copy(CSkinsDialog::kPromptArea);
    test::click(dialog.get(), kSwatch);
    EXPECT_EQ(chooserOpened, 1);
    EXPECT_EQ(dialog->result().textColour, QColor(12, 3, 250));
    EXPECT_EQ(dialog->grab().toImage().pixelColor(kSwatch), QColor(12, 3, 250));
    // The prompt keeps the current text colour.
    EXPECT_EQ(dialog->canvas().copy(CSkinsDialog::kPromptArea), promptBefore);

    test::click(dialog.get(), kOk);
    SkinState state = current;
    ASSERT_TRUE(applySkinChoice(dialog->result(), state, strIni));
    EXPECT_EQ(state.textColour, QColor(12, 3, 250));
    const QByteArray text = test::readFile(paths.strIni());
    EXPECT_TRUE(text.contains("RColor=12")) << text.toStdString();
    EXPECT_TRUE(text.contains("GColor=3")) << text.toStdString();
    EXPECT_TRUE(text.contains("BColor=250")) << text.toStdString();
    EXPECT_TRUE(text.contains("Path=Default")) << text.toStdString();
}

TEST_F(SkinsDialogTest, CancelledChooserChangesNothing) {
    auto dialog = makeDialog();
    test::click(dialog.get(), kSwatch);  // chooserAnswer is invalid: cancelled
    EXPECT_EQ(chooserOpened, 1);
    EXPECT_EQ(dialog->result().textColour, current.textColour);
    test::click(dialog.get(), {160, 100});  // beside the swatch
    EXPECT_EQ(chooserOpened, 1);
}

TEST_F(SkinsDialogTest, PromptIsDrawnInTheCurrentTextColour) {
    auto dialog = makeDialog();
    const QImage prompt = dialog->canvas().copy(CSkinsDialog::kPromptArea);
    // Green text over the background only raises green; no pixel may gain red or blue.
    int green = 0, other = 0;
    for (int x = 0; x < prompt.width(); ++x) {
        for (int y = 0; y < prompt.height(); ++y) {
            const QColor c = prompt.pixelColor(x, y);
            if (c.red() > test::kBackground.red() || c.blue() > test::kBackground.blue()) ++other;
            if (c.green() > 128) ++green;
        }
    }
    EXPECT_GT(green, 0);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(dialog->prompt(), "Please click to set the UI text color");
    CSkinsDialog chs(current, paths, messages, Language::SimplifiedChinese);
    EXPECT_EQ(chs.prompt(), QString::fromUtf8("请点击设置UI文本颜色"));
    CSkinsDialog cht(current, paths, messages, Language::TraditionalChinese);
    EXPECT_EQ(cht.prompt(), QString::fromUtf8("請點擊設置UI文本顏色"));
}

TEST_F(SkinsDialogTest, OkWithoutChangesWritesBackTheSameValues) {
    current.textColour = QColor(7, 8, 9);
    ASSERT_TRUE(strIni.writeSkins({"Default", 7, 8, 9}));
    const QByteArray before = test::readFile(paths.strIni());
    auto dialog = makeDialog();
    test::click(dialog.get(), kOk);
    ASSERT_EQ(dialog->result().skinName, "Default");
    SkinState state = current;
    ASSERT_TRUE(applySkinChoice(dialog->result(), state, strIni));
    EXPECT_EQ(test::readFile(paths.strIni()), before);
    EXPECT_EQ(state.folder, current.folder);
    EXPECT_EQ(state.textColour, current.textColour);
}

TEST_F(SkinsDialogTest, CancelAfterChangesWritesNothing) {
    chooserAnswer = QColor(1, 1, 1);
    const QByteArray before = test::readFile(paths.strIni());
    auto dialog = makeDialog();
    clickEntry(openList(*dialog), "blue");
    test::click(dialog.get(), kSwatch);
    int finished = -1;
    QObject::connect(dialog.get(), &QDialog::finished, [&](int r) { finished = r; });
    test::click(dialog.get(), kCancel);
    EXPECT_EQ(finished, QDialog::Rejected);
    EXPECT_EQ(test::readFile(paths.strIni()), before);
}

TEST_F(SkinsDialogTest, ListClosesOnAClickElsewhereAndFollowsTheMouse) {
    auto dialog = makeDialog();
    QListWidget* list = openList(*dialog);
    ASSERT_NE(list, nullptr);
    // Moving over the list highlights without picking.
    test::moveTo(list->viewport(), list->visualItemRect(list->item(3)).center());
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(dialog->result().skinName, "Default");
    EXPECT_TRUE(dialog->skinList()->isOpen());

    test::click(dialog.get(), {300, 100});
    EXPECT_FALSE(dialog->skinList()->isOpen());
    EXPECT_EQ(dialog->result().skinName, "Default");
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SkinsDialogTest, WheelScrollsTheOpenListThreeLines) {
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(QDir().mkpath(paths.skinFolder(QString("S%1").arg(i))));
    auto dialog = makeDialog();
    QListWidget* list = openList(*dialog);
    ASSERT_NE(list, nullptr);
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 6);
    struct Step {
        int delta;
        int value;
    };
    for (const Step& s : {Step{-120, 3}, Step{-120, 6}, Step{120, 3}, Step{240, 0}}) {
        const QPoint at{300, 150};
        QWheelEvent wheel(QPointF(at), dialog->mapToGlobal(QPointF(at)), QPoint(),
                          QPoint(0, s.delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(dialog.get(), &wheel);
        EXPECT_EQ(bar->value(), s.value) << s.delta;
    }
}

TEST_F(SkinsDialogTest, NameAndFolderStayTogether) {
    // Two folders differing in case: the picked one is the one stored.
    ASSERT_TRUE(QDir().mkpath(paths.skinFolder("Blue")));
    auto dialog = makeDialog();
    clickEntry(openList(*dialog), "blue");
    EXPECT_EQ(dialog->result().skinFolder, paths.skinFolder("blue"));
    clickEntry(openList(*dialog), "Blue");
    EXPECT_EQ(dialog->result().skinFolder, paths.skinFolder("Blue"));

    // A folder removed while the list is open is not taken.
    QListWidget* list = openList(*dialog);
    ASSERT_TRUE(QDir(paths.skinFolder("Skin10")).removeRecursively());
    clickEntry(list, "Skin10");
    EXPECT_EQ(dialog->result().skinName, "Blue");
    EXPECT_EQ(dialog->result().skinFolder, paths.skinFolder("Blue"));
    EXPECT_EQ(dialog->nameLabel()->text(), "Blue");
}

TEST_F(SkinsDialogTest, MissingPictureGivesAClosableDialogWithoutControls) {
    ASSERT_TRUE(QFile::remove(paths.skinFolder("Default") + "/skins.png"));
    auto dialog = makeDialog();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].second, "Skins Dialog Load background image failed!!!");
    EXPECT_EQ(dialog->skinList(), nullptr);
    test::click(dialog.get(), kOpener);
    test::click(dialog.get(), kSwatch);
    EXPECT_EQ(chooserOpened, 0);
    int finished = -1;
    QObject::connect(dialog.get(), &QDialog::finished, [&](int r) { finished = r; });
    test::click(dialog.get(), {360, 15});
    EXPECT_EQ(finished, QDialog::Rejected);
}

TEST(ApplySkinChoice, UnwritableStrIniIsReportedAndTheSkinStillTaken) {
    test::app();
    QTemporaryDir dir;
    const StrIni strIni(dir.path() + "/missing-folder/str.ini", Language::English);
    SkinState state{"/old", "Old", Qt::green};
    QString error;
    EXPECT_FALSE(applySkinChoice({"New", "/skins/New", QColor(1, 2, 3), 0}, state, strIni, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(state.name, "New");
    EXPECT_EQ(state.folder, "/skins/New");
    EXPECT_EQ(state.textColour, QColor(1, 2, 3));
}

}  // namespace
}  // namespace rx
