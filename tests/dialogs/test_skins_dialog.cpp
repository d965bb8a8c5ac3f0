/*
 * Drives the skin-picking dialog with simulated clicks, mouse moves and wheel events, then checks
 * what it lists, draws, reports and hands back. The fixture builds a throwaway data folder with
 * four usable skins, a hidden folder and two stray files. It writes str.ini naming Default with
 * green text, and replaces the colour chooser with a stub that records each call. A typical test
 * opens the list with a click on the opener, clicks an entry, presses OK or Cancel and reads
 * result(). Only then does it pass that result to applySkinChoice, the step that updates the skin
 * state and writes str.ini.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <functional>

#include "profile/str_ini.h"
#include "skin/skin_test_support.h"
#include "support/files.h"
#include "ui/dialogs/skins_dialog.h"

namespace rx {
namespace {

using test::RecordedMessages;

// Click points in dialog coordinates for the list opener, the text-colour swatch, OK and Cancel.
// kSwatch is also the pixel read to see which colour the swatch is painted in.
const QPoint kOpener{100, 135};
const QPoint kSwatch{60, 100};
const QPoint kOk{200, 260};
const QPoint kCancel{300, 260};
// Inside OK and Cancel, where no caption is drawn.
const QPoint kOkEdge = PopupFrame::kOkArea.topLeft() + QPoint(3, 3);
const QPoint kCancelEdge = PopupFrame::kCancelArea.topLeft() + QPoint(3, 3);

// Each test gets a fresh temporary folder and StrIni, so nothing one test writes is seen by
// another.
class SkinsDialogTest : public ::testing::Test {
  protected:
    // test::app() comes first because the widgets below need an application object. The image
    // cache is cleared so pictures decoded from an earlier test's folder are not reused here.
    void SetUp() override {
        test::app();
        clearSkinImageCache();
        ASSERT_TRUE(dir.isValid());
        // These names make natural order differ from a plain sort: blue comes before Default when
        // case is ignored, and Skin2 comes before Skin10 because the digits compare as numbers.
        for (const char* name : {"Default", "blue", "Skin10", "Skin2"})
            test::writeUsableSkin(paths.skinFolder(name));
        // A dot-named folder, which the expected listing in the first test leaves out.
        ASSERT_TRUE(QDir().mkpath(paths.skinFolder(".hidden")));
        // Files directly in Skins are not skins.
        test::writePng(paths.skinsFolder() + "/preview.png", {2, 2}, Qt::red);
        QFile readme(paths.skinsFolder() + "/readme.txt");
        ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
        readme.write("x");
        readme.close();
        // Kept in step with the str.ini written next, so the dialog's starting state and the file
        // agree.
        current = SkinState{paths.skinFolder("Default"), "Default", QColor(0, 255, 0)};
        ASSERT_TRUE(strIni.writeSkins({"Default", 0, 255, 0}));
        ButtonCaptions captions;
        captions.modeA[0] = "Left Click";
        // A caption entry outside the skin settings; later tests check that it survives a skin
        // write.
        ASSERT_TRUE(strIni.writeCaptions(captions));
    }
    // The stub stands in for the colour chooser. It counts openings, records the colour it was
    // opened on and returns chooserAnswer, whose default invalid QColor the dialog treats as a
    // cancelled choice. The dialog is shown before it is returned, so clicks and grabs act on a
    // visible widget.
    std::unique_ptr<CSkinsDialog> makeDialog() {
        auto dialog = std::make_unique<CSkinsDialog>(current, paths, messages, Language::English);
        dialog->setColourChooser([this](const QColor& current, QWidget*) {
            ++chooserOpened;
            chooserShown = current;
            return chooserAnswer;
        });
        dialog->show();
        return dialog;
    }
    // A click on the opener toggles the skin list, so calling this while the list is open closes
    // it. Returns the list widget held by skinList().
    QListWidget* openList(CSkinsDialog& dialog) {
        test::click(&dialog, kOpener);
        return dialog.skinList()->list();
    }
    // An ASSERT inside a void helper only leaves the helper, so the size check is what guards the
    // index below. The click lands on the centre of the item's rectangle in viewport coordinates,
    // as a user's would.
    void clickEntry(QListWidget* list, const QString& name) {
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        const QPoint at = list->visualItemRect(found[0]).center();
        test::click(list->viewport(), at);
    }

    // Declaration order is construction order: dir must exist before paths and strIni are built
    // from its path.
    QTemporaryDir dir;
    DataPaths paths{dir.path()};
    StrIni strIni{paths.strIni(), Language::English};
    SkinState current;
    RecordedMessages messages;
    // Left invalid unless a test sets it, so by default every chooser opening counts as a
    // cancellation.
    QColor chooserAnswer;
    int chooserOpened = 0;
    QColor chooserShown;  // what the chooser opened on
};

// Hidden folders and plain files are not listed, and a Skins folder that does not exist gives an
// empty list.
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
    // The second opener click closed the list. The folder created next only appears if the next
    // opening reads the disk again.
    EXPECT_FALSE(dialog->skinList()->isOpen());
    ASSERT_TRUE(QDir().mkpath(paths.skinFolder("Added")));
    list = openList(*dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 5);
    // Added sorts first (a before b when case is ignored), which gives five entries.
    EXPECT_EQ(list->item(0)->text(), "Added");
}

// A link whose target lies outside Skins is dropped from the list. A link to another skin inside
// Skins is offered, and picking it gives its own name and path, not the target's.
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
    // The folder handed back is the link's path, not Skin2's.
    EXPECT_EQ(dialog->result().skinFolder, paths.skinFolder("Alias"));
}

// Before any click, the result mirrors the SkinState passed in, the name label shows it, the
// swatch is painted in its text colour and no message is raised.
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
    // Picking an entry also closes the list.
    EXPECT_FALSE(dialog->skinList()->isOpen());
    EXPECT_EQ(dialog->nameLabel()->text(), "Skin2");
    EXPECT_EQ(dialog->result().skinName, "Skin2");
    EXPECT_EQ(dialog->result().skinFolder, paths.skinFolder("Skin2"));
    // Index in the natural order blue, Default, Skin2, Skin10.
    EXPECT_EQ(dialog->result().listIndex, 2);

    // -1 is a sentinel: QDialog results are 0 or 1, so the value stays -1 if finished never fires.
    int finished = -1;
    QObject::connect(dialog.get(), &QDialog::finished, [&](int r) { finished = r; });
    test::click(dialog.get(), kOk);
    ASSERT_EQ(finished, QDialog::Accepted);

    SkinState state = current;
    QString error;
    // The dialog only holds the choice. applySkinChoice copies it into the state and writes
    // str.ini, and on failure it returns false with text in error.
    ASSERT_TRUE(applySkinChoice(dialog->result(), state, strIni, &error)) << error.toStdString();
    EXPECT_EQ(state.name, "Skin2");
    EXPECT_EQ(state.folder, paths.skinFolder("Skin2"));
    const SkinSettings saved = strIni.readSkins();
    EXPECT_EQ(saved.skinName, "Skin2");
    // No colour was chosen, so the green from SetUp is written back.
    EXPECT_EQ(saved.red, 0);
    EXPECT_EQ(saved.green, 255);
    EXPECT_EQ(saved.blue, 0);
    EXPECT_EQ(strIni.readCaptions().modeA[0], "Left Click");  // the rest of the file stays
}

TEST_F(SkinsDialogTest, ChosenColourIsShownAndSavedAsDecimal) {
    chooserAnswer = QColor(12, 3, 250, 7);  // the chooser's alpha is not ours
    auto dialog = makeDialog();
    // Saved before the change, to prove the prompt is not redrawn in the newly chosen colour.
    const QImage promptBefore = dialog->canvas().copy(CSkinsDialog::kPromptArea);
    test::click(dialog.get(), kSwatch);
    EXPECT_EQ(chooserOpened, 1);
    // On the text colour the skin has now: OK without a change keeps it.
    EXPECT_EQ(chooserShown, current.textColour);
    // Alpha 7 is dropped, so the result is the opaque colour.
    EXPECT_EQ(dialog->result().textColour, QColor(12, 3, 250));
    EXPECT_EQ(dialog->grab().toImage().pixelColor(kSwatch), QColor(12, 3, 250));
    // The prompt keeps the current text colour.
    EXPECT_EQ(dialog->canvas().copy(CSkinsDialog::kPromptArea), promptBefore);

    test::click(dialog.get(), kOk);
    SkinState state = current;
    ASSERT_TRUE(applySkinChoice(dialog->result(), state, strIni));
    EXPECT_EQ(state.textColour, QColor(12, 3, 250));
    // str.ini is read raw so the check covers the written form: a plain decimal number per channel
    // and the skin name under Path.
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
    // A click outside the swatch must not open the chooser a second time.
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
    // The language only changes the prompt text, so these dialogs are neither shown nor driven.
    CSkinsDialog chs(current, paths, messages, Language::SimplifiedChinese);
    EXPECT_EQ(chs.prompt(), QString::fromUtf8("请点击设置UI文本颜色"));
    CSkinsDialog cht(current, paths, messages, Language::TraditionalChinese);
    EXPECT_EQ(cht.prompt(), QString::fromUtf8("請點擊設置UI文本顏色"));
}

// Seeds a non-default colour and a matching file, then checks that OK followed by applySkinChoice
// leaves str.ini byte for byte as it was.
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

// Two kinds of change are made before Cancel: a list pick and a chooser answer.
TEST_F(SkinsDialogTest, CancelAfterChangesWritesNothing) {
    chooserAnswer = QColor(1, 1, 1);
    const QByteArray before = test::readFile(paths.strIni());
    auto dialog = makeDialog();
    clickEntry(openList(*dialog), "blue");
    test::click(dialog.get(), kSwatch);
    int finished = -1;
    QObject::connect(dialog.get(), &QDialog::finished, [&](int r) { finished = r; });
    test::click(dialog.get(), kCancel);
    // Rejected, with str.ini unchanged; applySkinChoice is not called, as a caller would not call
    // it after Cancel.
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

    // (300, 100) lies outside the list. The click closes the list, keeps the earlier pick and
    // leaves the dialog open.
    test::click(dialog.get(), {300, 100});
    EXPECT_FALSE(dialog->skinList()->isOpen());
    EXPECT_EQ(dialog->result().skinName, "Default");
    EXPECT_TRUE(dialog->isVisible());
}

// Thirty extra folders make the list long enough to scroll.
TEST_F(SkinsDialogTest, WheelScrollsTheOpenListThreeLines) {
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(QDir().mkpath(paths.skinFolder(QString("S%1").arg(i))));
    auto dialog = makeDialog();
    QListWidget* list = openList(*dialog);
    ASSERT_NE(list, nullptr);
    QScrollBar* bar = list->verticalScrollBar();
    // Needs room beyond 6 so the second step is not clamped by the maximum.
    ASSERT_GT(bar->maximum(), 6);
    struct Step {
        int delta;
        int value;
    };
    // Deltas are in eighths of a degree, 120 per notch, and each notch moves three lines; a
    // negative delta scrolls down. Traced: 0 to 3, then 6, one notch up to 3, then two notches up
    // would give -3 and is held at 0.
    for (const Step& s : {Step{-120, 3}, Step{-120, 6}, Step{120, 3}, Step{240, 0}}) {
        const QPoint at{300, 150};
        QWheelEvent wheel(QPointF(at), dialog->mapToGlobal(QPointF(at)), QPoint(),
                          QPoint(0, s.delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        // Sent to the dialog rather than to the list, so the dialog must pass the wheel on to the
        // open list.
        QCoreApplication::sendEvent(dialog.get(), &wheel);
        EXPECT_EQ(bar->value(), s.value) << s.delta;
    }
}

TEST_F(SkinsDialogTest, NameAndFolderStayTogether) {
    // Two folders differing in case: the picked one is the one stored.
    test::writeUsableSkin(paths.skinFolder("Blue"));
    auto dialog = makeDialog();
    clickEntry(openList(*dialog), "blue");
    // The picked entry's own folder is stored, not a folder looked up again by name.
    EXPECT_EQ(dialog->result().skinFolder, paths.skinFolder("blue"));
    clickEntry(openList(*dialog), "Blue");
    EXPECT_EQ(dialog->result().skinFolder, paths.skinFolder("Blue"));

    // A folder removed while the list is open is not taken.
    QListWidget* list = openList(*dialog);
    ASSERT_TRUE(QDir(paths.skinFolder("Skin10")).removeRecursively());
    // Clicking the vanished entry is refused, and the previous pick, Blue, stays in the result and
    // the label.
    clickEntry(list, "Skin10");
    EXPECT_EQ(dialog->result().skinName, "Blue");
    EXPECT_EQ(dialog->result().skinFolder, paths.skinFolder("Blue"));
    EXPECT_EQ(dialog->nameLabel()->text(), "Blue");
}

// With skins.png removed from every skin, nothing is left to draw the dialog with.
TEST_F(SkinsDialogTest, WithoutAnySkinToDrawItTheDialogIsClosableWithoutControls) {
    for (const QString& name : listSkinFolders(paths.skinsFolder()))
        ASSERT_TRUE(QFile::remove(paths.skinFolder(name) + "/skins.png"));
    auto dialog = makeDialog();
    // Exactly one message is raised on construction; its text is the second member of the recorded
    // pair.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].second, "Skins Dialog Load background image failed!!!");
    // No skin list is built and the opener and swatch clicks do nothing, yet a click at (360, 15)
    // still closes the dialog as rejected.
    EXPECT_EQ(dialog->skinList(), nullptr);
    test::click(dialog.get(), kOpener);
    test::click(dialog.get(), kSwatch);
    EXPECT_EQ(chooserOpened, 0);
    int finished = -1;
    QObject::connect(dialog.get(), &QDialog::finished, [&](int r) { finished = r; });
    test::click(dialog.get(), {360, 15});
    EXPECT_EQ(finished, QDialog::Rejected);
}

// A skin the start-up would not use, or one this dialog could not be drawn with, is greyed in
// the list with its reason; choosing it says why once, keeps the choice, and OK saves nothing new.
TEST_F(SkinsDialogTest, AnUnusableSkinIsNotTakenAndSaysWhyOnce) {
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> make;
        const char* problem;
        bool greyInList;  // told from the headers; a picture cut short is found when decoded
    };
    const Case cases[] = {
        {"Empty", [](const QString& f) { QDir().mkpath(f); }, "holds no skin pictures", true},
        {"BadButton",
         [](const QString& f) {
             test::writeUsableSkin(f);
             test::writeNotPng(f + "/button-normal.png");
         },
         "has no usable button-normal.png (it is not a PNG picture)", true},
        {"CutButton",
         [](const QString& f) {
             test::writeUsableSkin(f);
             test::writeCutPng(f + "/button-over.png", {105, 21});
         },
         "has no usable button-over.png (it could not be decoded)", false},
        {"SmallMain",
         [](const QString& f) {
             test::writePopupSkin(f);
             test::writePng(f + "/main.png", {860, 640}, Qt::gray);
         },
         "smaller than the 868 x 646 the window's controls need", true},
    };
    // Read once up front: no case, including its OK and applySkinChoice, may change str.ini.
    const QByteArray before = test::readFile(paths.strIni());
    // Folders from earlier cases stay in Skins, so each case's dialog lists them too; only the
    // message record is reset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(paths.skinFolder(c.name));
        messages.shown.clear();
        auto dialog = makeDialog();
        QListWidget* list = openList(*dialog);
        ASSERT_NE(list, nullptr);
        const auto entry = list->findItems(c.name, Qt::MatchExactly);
        ASSERT_EQ(entry.size(), 1);
        // Only problems found from file headers grey the entry and put the reason in its tooltip.
        // A cut-short picture is caught only when its entry is clicked.
        if (c.greyInList) {
            EXPECT_EQ(entry[0]->foreground().color(), QColor(CSkinsDialog::kUnusableEntry));
            EXPECT_TRUE(entry[0]->toolTip().contains(c.problem))
                << entry[0]->toolTip().toStdString();
        }
        // A usable neighbour keeps the normal colour and has no tooltip.
        const auto usable = list->findItems("Skin2", Qt::MatchExactly);
        ASSERT_EQ(usable.size(), 1);
        EXPECT_NE(usable[0]->foreground().color(), QColor(CSkinsDialog::kUnusableEntry));
        EXPECT_TRUE(usable[0]->toolTip().isEmpty());

        clickEntry(list, c.name);
        // The click gives exactly one message, naming the skin in double quotes along with the
        // problem, and the result and label keep Default.
        ASSERT_EQ(messages.shown.size(), 1u);
        const std::string& text = messages.shown[0].first;
        EXPECT_NE(text.find("\"" + std::string(c.name) + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.problem), std::string::npos) << text;
        EXPECT_EQ(dialog->result().skinName, "Default");
        EXPECT_EQ(dialog->result().skinFolder, current.folder);
        EXPECT_EQ(dialog->nameLabel()->text(), "Default");

        int finished = -1;
        QObject::connect(dialog.get(), &QDialog::finished, [&](int r) { finished = r; });
        test::click(dialog.get(), kOk);
        ASSERT_EQ(finished, QDialog::Accepted);
        SkinState state = current;
        ASSERT_TRUE(applySkinChoice(dialog->result(), state, strIni));
        // OK is accepted and applying the choice writes the same bytes. The message count staying
        // at 1 shows that OK adds no second warning.
        EXPECT_EQ(test::readFile(paths.strIni()), before);
        EXPECT_EQ(messages.shown.size(), 1u);
    }
}

// Picked while it was fine, broken before OK: it is not handed back, and the dialog stays.
TEST_F(SkinsDialogTest, ASkinBrokenAfterItWasPickedIsNotHandedBack) {
    auto dialog = makeDialog();
    clickEntry(openList(*dialog), "Skin2");
    // Skin2 was usable when clicked, so no message has been raised yet.
    ASSERT_EQ(dialog->result().skinName, "Skin2");
    ASSERT_TRUE(messages.shown.empty());
    // main.png is spoiled after the pick, so only the check made on OK can catch it.
    ASSERT_TRUE(test::writeNotPng(paths.skinFolder("Skin2") + "/main.png"));
    int finished = -1;
    QObject::connect(dialog.get(), &QDialog::finished, [&](int r) { finished = r; });
    test::click(dialog.get(), kOk);
    // The first OK refuses: finished never fires, the dialog stays visible, one message names
    // Skin2 and its main.png, and the choice falls back to Default.
    EXPECT_EQ(finished, -1);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].first.find("\"Skin2\" has no usable main.png"), std::string::npos)
        << messages.shown[0].first;
    EXPECT_EQ(dialog->result().skinName, "Default");
    EXPECT_EQ(dialog->result().skinFolder, current.folder);
    EXPECT_EQ(dialog->nameLabel()->text(), "Default");
    // A second OK now accepts the Default choice without another message.
    test::click(dialog.get(), kOk);
    EXPECT_EQ(finished, QDialog::Accepted);
    EXPECT_EQ(messages.shown.size(), 1u);
}

// The current skin cannot draw the dialog: it draws itself with the fallback skin's pictures
// (else the first skin that has them), at every opening without a message, and another skin
// can be chosen.
TEST_F(SkinsDialogTest, ABrokenCurrentSkinStillGivesAWorkingDialog) {
    // Broken is the current skin. Carbon, when present, supplies the fallback pictures; its normal
    // button is painted this green so OK and Cancel show which skin drew them.
    const QColor carbonButton(0, 160, 0);
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> spoil;
        bool withCarbon;
        QColor button;  // what OK and Cancel are drawn with
    };
    const Case cases[] = {
        {"undecodable button",
         [](const QString& f) { test::writeNotPng(f + "/button-normal.png"); }, true, carbonButton},
        {"button cut short",
         [](const QString& f) {
             test::writeCutPng(f + "/button-normal.png", {105, 21});
         },
         true, carbonButton},
        {"no dialog picture", [](const QString& f) { QFile::remove(f + "/skins.png"); }, true,
         carbonButton},
        {"dialog picture too small",
         [](const QString& f) {
             test::writePng(f + "/skins.png", {200, 150}, test::kBackground);
         },
         true, carbonButton},
        {"no pictures, no fallback skin",
         [](const QString& f) {
             QDir(f).removeRecursively();
             QDir().mkpath(f);
         },
         false, test::kButtonNormal},  // "blue" comes first in the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString broken = paths.skinFolder("Broken");
        const QString carbon = paths.skinFolder("Carbon");
        // Both folders are rebuilt for each case. removeRecursively also returns true when a
        // folder is already absent, as on the first pass.
        ASSERT_TRUE(QDir(broken).removeRecursively());
        ASSERT_TRUE(QDir(carbon).removeRecursively());
        test::writeUsableSkin(broken);
        c.spoil(broken);
        if (c.withCarbon) {
            test::writeUsableSkin(carbon);
            ASSERT_TRUE(test::writePng(carbon + "/button-normal.png", {105, 21}, carbonButton));
        }
        ASSERT_TRUE(strIni.writeSkins({"Broken", 0, 255, 0}));
        // str.ini and the SkinState both name Broken, as they would at start-up.
        current = SkinState{broken, "Broken", QColor(0, 255, 0)};
        messages.shown.clear();
        // Two openings check that the fallback is taken every time, not just once, and never
        // raises a message.
        for (int opening = 1; opening <= 2; ++opening) {
            auto dialog = makeDialog();
            EXPECT_TRUE(messages.shown.empty()) << opening << ": " << messages.shown[0].first;
            EXPECT_EQ(dialog->size(), QSize(390, 290));
            const QImage shown = dialog->grab().toImage();
            EXPECT_EQ(shown.pixelColor(kOkEdge), c.button) << opening;
            EXPECT_EQ(shown.pixelColor(kCancelEdge), c.button) << opening;
            ASSERT_NE(dialog->nameLabel(), nullptr);
            EXPECT_EQ(dialog->nameLabel()->text(), "Broken");
            // The first opening only checks the drawing. The second also picks Skin2 and applies
            // it, showing that another skin can still be chosen.
            if (opening == 1) continue;

            clickEntry(openList(*dialog), "Skin2");
            int finished = -1;
            QObject::connect(dialog.get(), &QDialog::finished, [&](int r) { finished = r; });
            test::click(dialog.get(), kOk);
            ASSERT_EQ(finished, QDialog::Accepted);
            SkinState state = current;
            ASSERT_TRUE(applySkinChoice(dialog->result(), state, strIni));
            EXPECT_EQ(strIni.readSkins().skinName, "Skin2");
            EXPECT_EQ(state.folder, paths.skinFolder("Skin2"));
        }
        EXPECT_TRUE(messages.shown.empty());
    }
}

// The prompt stays on one line inside its strip, over the default skins' rule (row 91) and clear
// of the swatch under it; a prompt too wide even in the smallest size is cut and shown whole as
// the strip's tooltip.
TEST_F(SkinsDialogTest, PromptIsOneLineInsideItsStripInEveryLanguage) {
    for (Language language :
         {Language::English, Language::SimplifiedChinese, Language::TraditionalChinese}) {
        SCOPED_TRACE(int(language));
        CSkinsDialog dialog(current, paths, messages, language);
        const QImage canvas = dialog.canvas();
        // Over the fixture's plain picture every pixel that is not the background is the prompt
        // (or a button).
        QRect ink;
        // Builds the bounding box of all non-background pixels above the OK row, leaving out the
        // close area.
        for (int y = 0; y < CSkinsDialog::kOkArea.top(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (!CSkinsDialog::kCloseArea.contains(x, y) &&
                    canvas.pixelColor(x, y) != test::kBackground)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(CSkinsDialog::kPromptArea.contains(ink))
            << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        // No taller than one line of the popup font, so the prompt did not wrap.
        EXPECT_LE(ink.height(), QFontMetrics(dialog.popupFont()).height());
        // The prompt must sit at or below row 66, above the rule at row 91 and above the swatch.
        EXPECT_GE(ink.top(), 66);
        EXPECT_LT(ink.bottom(), 91);
        EXPECT_LT(ink.bottom(), CSkinsDialog::kSwatchArea.top());
        // The tooltip is empty when the prompt fits; otherwise it holds the whole prompt.
        const QString tip = dialog.textTipAt(CSkinsDialog::kPromptArea.center());
        EXPECT_TRUE(tip.isEmpty() || tip == dialog.prompt()) << tip.toStdString();
    }
}

// The folder for str.ini does not exist, so the write fails. applySkinChoice returns false with an
// error text, yet still copies name, folder and colour into the state.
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
