// The question popup: an answer is chosen with a click on it or from the keyboard, closing it
// chooses none; its answers are named buttons and its question its description for assistive
// technology; in both default skins, every language and at 1 and 2 device pixels to a logical
// one the answers are drawn on their boxes and the question whole in its box. And the window's
// two questions, answered as the window's tests answer them: on the active modal popup.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "profile/ui_texts.h"
#include "skin/layout.h"
#include "skin/skin_test_support.h"
#include "support/key_events.h"
#include "ui/dialogs/question_dialog.h"
#include "ui/dialogs/unsaved_questions.h"

namespace rx {
namespace {

using namespace test::keys;
using test::tap;

const QStringList kThree{"Apply", "Discard", "Cancel"};
const QStringList kTwo{"Keep my changes", "Take the new settings"};
const QString kClose = QStringLiteral("close");

void shiftTab(QWidget* w) {
    test::sendKey(w, QEvent::KeyPress, kLeftShift);
    tap(w, kBacktab, Qt::ShiftModifier);
    test::sendKey(w, QEvent::KeyRelease, kLeftShift, Qt::ShiftModifier);
}

QRect answerArea(int i) {
    return CQuestionDialog::kAnswerAreas[size_t(i)];
}

// Every device pixel of a logical rectangle on an image of the screen's pixels.
QRect devicePixels(const QRect& logical, qreal ratio) {
    return QRect(QPoint(qRound(logical.left() * ratio), qRound(logical.top() * ratio)),
                 QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
}

bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The device pixels of the text colour in a logical rectangle of an image.
std::vector<QPoint> inkIn(const QImage& image, const QRect& logical, const QColor& colour) {
    std::vector<QPoint> ink;
    const QRect pixels = devicePixels(logical, image.devicePixelRatio()) & image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (near(image.pixelColor(x, y), colour, 12)) ink.emplace_back(x, y);
    return ink;
}

// The device pixels in a logical rectangle brighter than colour in any of red, green and blue.
int brighterThan(const QImage& image, const QRect& logical, const QColor& colour) {
    int brighter = 0;
    const QRect pixels = devicePixels(logical, image.devicePixelRatio()) & image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > colour.red() + 2 || c.green() > colour.green() + 2 ||
                c.blue() > colour.blue() + 2)
                ++brighter;
        }
    }
    return brighter;
}

// How many lines the ink makes: runs of pixel rows with ink, with empty rows between.
int linesOf(const std::vector<QPoint>& ink) {
    std::vector<int> rows;
    for (const QPoint& p : ink) rows.push_back(p.y());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    int lines = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i] > rows[i - 1] + 1) ++lines;
    return lines;
}

class QuestionDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::app();
        clearSkinImageCache();
        ASSERT_TRUE(dir.isValid());
        test::writePopupSkin(folder());
        ASSERT_TRUE(test::writePng(folder() + "/profiles.png", {400, 300}, test::kBackground));
        skin = SkinState{folder(), QStringLiteral("Test"), kMark};
    }
    QString folder() const { return dir.path() + "/Skins/Test"; }

    std::unique_ptr<CQuestionDialog> make(const QStringList& answers,
                                          const QString& question = QStringLiteral("Well?"),
                                          Language language = Language::English) {
        auto dialog = std::make_unique<CQuestionDialog>(skin, messages, language, "Heading",
                                                        question, answers);
        dialog->show();
        dialog->activateWindow();
        return dialog;
    }

    // Whether the focus mark (the skin's text colour) runs beside a client rectangle.
    bool marked(CQuestionDialog& dialog, const QRect& rect) {
        return test::focusMarked(dialog, rect, kMark);
    }

    static inline const QColor kMark{0, 255, 0};
    QTemporaryDir dir;
    SkinState skin;
    test::RecordedMessages messages;
};

TEST_F(QuestionDialogTest, AClickOnAnAnswerChoosesItAndClosingChoosesNone) {
    struct Case {
        const char* where;
        QStringList answers;
        QPoint at;
        int choice;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"the first of three", kThree, answerArea(0).center(), 0, true},
        {"the second of three, at its left end", kThree, answerArea(1).topLeft() + QPoint(1, 1), 1,
         true},
        {"the third of three, at its right end", kThree, answerArea(2).bottomRight() - QPoint(1, 1),
         2, true},
        {"the first of two", kTwo, answerArea(0).center(), 0, true},
        {"the second of two", kTwo, answerArea(1).center(), 1, true},
        {"where a third answer would be", kTwo, answerArea(2).center(), -1, false},
        {"the question", kThree, CQuestionDialog::kTextArea.center(), -1, false},
        {"where OK is in other popups", kThree, PopupFrame::kOkArea.center(), -1, false},
        {"where Cancel is in other popups", kThree, PopupFrame::kCancelArea.center(), -1, false},
        {"the close button", kThree, PopupFrame::kCloseArea.center(), -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto dialog = make(c.answers);
        QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(dialog->choice(), c.choice);
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        if (c.closes) {
            EXPECT_EQ(dialog->result(), c.choice >= 0 ? QDialog::Accepted : QDialog::Rejected);
        }
    }
    EXPECT_TRUE(messages.shown.empty());
}

// The answers are the button pictures, as wide as their boxes; OK and Cancel are not drawn; the
// answer under the mouse shows its highlighted picture.
TEST_F(QuestionDialogTest, TheAnswersAreDrawnOnTheirBoxesAndHighlightUnderTheMouse) {
    for (const QStringList& answers : {kThree, kTwo}) {
        SCOPED_TRACE(answers.size());
        auto dialog = make(answers);
        const auto colourAt = [&](QPoint at) { return dialog->grab().toImage().pixelColor(at); };
        const auto ends = [&](int i) {
            const QRect r = answerArea(i);
            return std::vector<QPoint>{r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1),
                                       r.topRight() + QPoint(-1, 1),
                                       r.bottomRight() - QPoint(1, 1)};
        };
        for (int i = 0; i < CQuestionDialog::kMaxAnswers; ++i)
            for (const QPoint& at : ends(i))
                EXPECT_EQ(colourAt(at),
                          i < answers.size() ? test::kButtonNormal : test::kBackground)
                    << i;
        for (const QRect& area : {PopupFrame::kOkArea, PopupFrame::kCancelArea})
            EXPECT_EQ(colourAt(area.topLeft() + QPoint(1, 1)), test::kBackground);

        for (int over = 0; over < answers.size(); ++over) {
            test::moveTo(dialog.get(), answerArea(over).center());
            EXPECT_EQ(dialog->highlighted(), over);
            for (int i = 0; i < answers.size(); ++i)
                for (const QPoint& at : ends(i))
                    EXPECT_EQ(colourAt(at), i == over ? test::kButtonOver : test::kButtonNormal)
                        << over << " " << i;
        }
        test::moveTo(dialog.get(), CQuestionDialog::kTextArea.center());
        EXPECT_EQ(dialog->highlighted(), -1);
        EXPECT_EQ(colourAt(ends(0)[0]), test::kButtonNormal);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(QuestionDialogTest, TheKeyboardStartsOnTheFirstAnswerAndGoesRoundWithTheCloseButton) {
    // Also at twice the pixels, round the same logical boxes.
    test::inChildAtScaleFactors({2});
    for (const QStringList& answers : {kThree, kTwo}) {
        SCOPED_TRACE(answers.size());
        auto dialog = make(answers);
        QStringList order;
        for (int i = 0; i < answers.size(); ++i) order << CQuestionDialog::answerId(i);
        order << kClose;
        // Where Enter answers shows from the start.
        EXPECT_EQ(dialog->focusedControl(), order.first());
        EXPECT_TRUE(marked(*dialog, answerArea(0)));
        QStringList seen;
        for (int i = 0; i < order.size(); ++i) {
            tap(dialog.get(), kTab);
            seen << dialog->focusedControl();
        }
        EXPECT_EQ(seen, order.mid(1) + order.mid(0, 1));
        QStringList back;
        for (int i = 0; i < order.size(); ++i) {
            shiftTab(dialog.get());
            back << dialog->focusedControl();
        }
        QStringList reversed = order;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(back, reversed);
        tap(dialog.get(), kTab);
        EXPECT_TRUE(marked(*dialog, answerArea(1)));
        EXPECT_FALSE(marked(*dialog, answerArea(0)));
        EXPECT_TRUE(dialog->isVisible());
    }

    struct Case {
        const char* keys;
        std::function<void(QWidget*)> press;
        int choice;
    };
    const std::vector<Case> cases = {
        {"Enter", [](QWidget* w) { tap(w, kEnter); }, 0},
        {"Space", [](QWidget* w) { tap(w, kSpace); }, 0},
        {"Tab, Enter", [](QWidget* w) { tap(w, kTab), tap(w, kEnter); }, 1},
        {"Tab, Tab, Space", [](QWidget* w) { tap(w, kTab), tap(w, kTab), tap(w, kSpace); }, 2},
        {"Shift+Tab, Enter: close", [](QWidget* w) { shiftTab(w), tap(w, kEnter); }, -1},
        {"Escape on an answer", [](QWidget* w) { tap(w, kTab), tap(w, kEsc); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto dialog = make(kThree);
        c.press(dialog.get());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->choice(), c.choice);
    }
    // Once an answer was clicked without closing (a click beside the answers), Enter has no
    // answer to give; Escape still closes.
    auto dialog = make(kTwo);
    QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, CQuestionDialog::kTextArea.center());
    EXPECT_TRUE(dialog->focusedControl().isEmpty());
    tap(dialog.get(), kEnter);
    EXPECT_TRUE(dialog->isVisible());
    tap(dialog.get(), kEsc);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->choice(), -1);
}

TEST_F(QuestionDialogTest, TheAnswersAreNamedButtonsAndTheQuestionDescribesThePopup) {
    auto dialog = make(kThree, "Apply them first?");
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(dialog.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->role(), QAccessible::Dialog);
    EXPECT_EQ(root->text(QAccessible::Name), "Heading");
    EXPECT_EQ(root->text(QAccessible::Description), "Apply them first?");
    // The answers, then close: no OK or Cancel of the frame.
    ASSERT_EQ(root->childCount(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(root->child(i)->role(), QAccessible::Button);
        EXPECT_EQ(root->child(i)->text(QAccessible::Name), kThree[i]);
        EXPECT_EQ(root->child(i)->rect().size(), answerArea(i).size());
    }
    EXPECT_EQ(root->child(3)->text(QAccessible::Name), UiTexts().qtext(AccessText::Close));
    if (dialog->isActiveWindow()) {
        EXPECT_EQ(root->focusChild(), root->child(0));
    }

    // A screen reader's press answers.
    QAccessibleActionInterface* action = root->child(1)->actionInterface();
    ASSERT_NE(action, nullptr);
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->choice(), 1);
}

TEST_F(QuestionDialogTest, WhatCannotBeShownWholeIsCutAndWholeInItsTip) {
    QString question;
    for (int i = 0; i < 40; ++i) question += QStringLiteral("Apply the changes first? ");
    const QString answer = QStringLiteral("An answer far too long for its button to hold it");
    auto dialog = make({answer, "No"}, question.trimmed());
    EXPECT_EQ(dialog->textTipAt(CQuestionDialog::kTextArea.center()), question.trimmed());
    EXPECT_EQ(dialog->textTipAt(answerArea(0).center()), answer);
    EXPECT_EQ(dialog->textTipAt(answerArea(1).center()), QString());
    // Cut, not spilt: nothing of it outside its box in the well around it.
    const QImage shown = dialog->grab().toImage();
    const QRect well = layout::popup::profiles::kList.rect();
    EXPECT_GT(inkIn(shown, CQuestionDialog::kTextArea, kMark).size(), 0u);
    for (const QPoint& p : inkIn(shown, well, kMark))
        EXPECT_TRUE(CQuestionDialog::kTextArea.contains(p)) << p.x() << "," << p.y();

    // The keyboard gets the whole too: a tip at the answer as Tab comes to it, none at one
    // shown whole.
    QTest::keyClick(dialog.get(), Qt::Key_Tab);
    ASSERT_EQ(dialog->focusedControl(), CQuestionDialog::answerId(1));
    EXPECT_FALSE(QToolTip::isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(dialog->focusedControl(), CQuestionDialog::answerId(0));
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text(), answer);
    QToolTip::hideText();

    // A skin whose pictures are gone: the popup says so and closes without an answer.
    clearSkinImageCache();
    skin.folder = dir.path() + "/Skins/Gone";
    auto broken = make(kThree);
    EXPECT_EQ(messages.shown.size(), 1u);
    QTest::mouseClick(broken.get(), Qt::LeftButton, {}, PopupFrame::kCancelArea.center());
    EXPECT_FALSE(broken->isVisible());
    EXPECT_EQ(broken->choice(), -1);
}

// ---- The window's questions -----------------------------------------------------------------

// Runs ask while answer works the question popup it opens, found as the active modal widget.
// Whether the popup was found and answer closed it.
bool whileAsked(const std::function<void()>& ask,
                const std::function<void(CQuestionDialog&)>& answer) {
    bool found = false;
    bool closed = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        CQuestionDialog* popup = nullptr;
        const bool up = QTest::qWaitFor(
            [&] {
                popup = qobject_cast<CQuestionDialog*>(QApplication::activeModalWidget());
                return popup && popup->isVisible();
            },
            5000);
        if (up) {
            found = true;
            answer(*popup);
            closed = !popup->isVisible();
        }
        // Whatever is still up is closed, so ask comes back.
        if (QWidget* left = QApplication::activeModalWidget()) left->close();
    });
    timer.start(0);
    ask();
    return found && closed;
}

const std::vector<Language> kLanguages = {Language::English, Language::SimplifiedChinese,
                                          Language::TraditionalChinese};

class WindowQuestions : public QuestionDialogTest {};

TEST_F(WindowQuestions, TheAnswersAndClosingGiveTheirChoices) {
    QWidget window;
    window.resize(880, 660);
    window.show();
    using Answer = std::function<void(CQuestionDialog&)>;
    const auto clickAnswer = [](int i) -> Answer {
        return [i](CQuestionDialog& p) {
            QTest::mouseClick(&p, Qt::LeftButton, {}, answerArea(i).center());
        };
    };
    const Answer escape = [](CQuestionDialog& p) { tap(&p, kEsc); };
    const Answer close = [](CQuestionDialog& p) {
        QTest::mouseClick(&p, Qt::LeftButton, {}, PopupFrame::kCloseArea.center());
    };
    const Answer enter = [](CQuestionDialog& p) { tap(&p, kEnter); };
    const Answer tabEnter = [](CQuestionDialog& p) { tap(&p, kTab), tap(&p, kEnter); };

    const std::vector<std::pair<Answer, UnsavedChoice>> switching = {
        {clickAnswer(0), UnsavedChoice::Save},   {clickAnswer(1), UnsavedChoice::Discard},
        {clickAnswer(2), UnsavedChoice::Cancel}, {escape, UnsavedChoice::Cancel},
        {close, UnsavedChoice::Cancel},          {enter, UnsavedChoice::Save},
        {tabEnter, UnsavedChoice::Discard},
    };
    for (size_t i = 0; i < switching.size(); ++i) {
        SCOPED_TRACE(i);
        UnsavedChoice got{};
        EXPECT_TRUE(whileAsked(
            [&] { got = askBeforeSwitch(skin, messages, Language::English, "Evening", &window); },
            switching[i].first));
        EXPECT_EQ(got, switching[i].second);
    }
    const std::vector<std::pair<Answer, FolderChoice>> outside = {
        {clickAnswer(0), FolderChoice::KeepMine}, {clickAnswer(1), FolderChoice::TakeNew},
        {escape, FolderChoice::KeepMine},         {close, FolderChoice::KeepMine},
        {enter, FolderChoice::KeepMine},          {tabEnter, FolderChoice::TakeNew},
    };
    for (size_t i = 0; i < outside.size(); ++i) {
        SCOPED_TRACE(i);
        FolderChoice got{};
        EXPECT_TRUE(whileAsked(
            [&] { got = askAfterOutsideChange(skin, messages, Language::English, &window); },
            outside[i].first));
        EXPECT_EQ(got, outside[i].second);
    }
    EXPECT_TRUE(messages.shown.empty());

    // Without the skin's pictures the popup can only be closed: the safe answers.
    clearSkinImageCache();
    skin.folder = dir.path() + "/Skins/Gone";
    UnsavedChoice switched = UnsavedChoice::Save;
    EXPECT_TRUE(whileAsked(
        [&] { switched = askBeforeSwitch(skin, messages, Language::English, "x", &window); },
        escape));
    EXPECT_EQ(switched, UnsavedChoice::Cancel);
    FolderChoice kept = FolderChoice::TakeNew;
    EXPECT_TRUE(whileAsked(
        [&] { kept = askAfterOutsideChange(skin, messages, Language::English, &window); }, close));
    EXPECT_EQ(kept, FolderChoice::KeepMine);
}

TEST_F(WindowQuestions, EachQuestionIsAskedInTheWindowsLanguage) {
    struct Seen {
        QString heading, question;
        QStringList answers;
    };
    const auto look = [](Seen& seen) {
        return [&seen](CQuestionDialog& p) {
            seen = {p.heading(), p.question(), p.answers()};
            p.reject();
        };
    };
    std::vector<Seen> switching, outside;
    for (Language language : kLanguages) {
        Seen s, o;
        EXPECT_TRUE(whileAsked(
            [&] { askBeforeSwitch(skin, messages, language, "Evening games", nullptr); }, look(s)));
        EXPECT_TRUE(
            whileAsked([&] { askAfterOutsideChange(skin, messages, language, nullptr); }, look(o)));
        switching.push_back(s);
        outside.push_back(o);
    }
    EXPECT_EQ(switching[0].question,
              "The window holds changes that are not applied. Apply them before switching to the "
              "profile \"Evening games\"?");
    EXPECT_EQ(switching[0].answers, kThree);
    EXPECT_EQ(outside[0].question,
              "Another program changed the mouse's settings while this window holds changes that "
              "are not applied.");
    EXPECT_EQ(outside[0].answers, kTwo);
    for (size_t l = 0; l < kLanguages.size(); ++l) {
        SCOPED_TRACE(int(kLanguages[l]));
        const UiTexts texts(kLanguages[l]);
        // Apply and Cancel as the window's buttons say them.
        ASSERT_EQ(switching[l].answers.size(), 3);
        EXPECT_EQ(switching[l].answers[0], texts.qtext(ui_text::kApply));
        EXPECT_EQ(switching[l].answers[2], texts.qtext(ui_text::kCancel));
        EXPECT_TRUE(switching[l].question.contains("Evening games"));
        ASSERT_EQ(outside[l].answers.size(), 2);
        for (const std::vector<Seen>* question : {&switching, &outside}) {
            const Seen& seen = (*question)[l];
            EXPECT_FALSE(seen.heading.isEmpty());
            for (const QString& answer : seen.answers) EXPECT_FALSE(answer.isEmpty());
            // Each language its own words.
            for (size_t other = 0; other < l; ++other) {
                const Seen& before = (*question)[other];
                EXPECT_NE(seen.heading, before.heading);
                EXPECT_NE(seen.question, before.question);
                EXPECT_NE(seen.answers[1], before.answers[1]);
            }
        }
    }
}

// The default skins, as the skins generator draws them, in each language and at 1 and 2 device
// pixels to a logical one: each answer's button picture is on its box, stretched in the middle,
// with its caption whole on it; the question is whole in its box, on several lines.
TEST_F(WindowQuestions, TheDefaultSkinsShowTheAnswersAndTheWholeQuestion) {
    const double child = test::inChildAtScaleFactors({2});
    const qreal ratio = child == 0 ? 1 : child;
    // The factory's text colour.
    const QColor text(235, 235, 235);
    const QString file = ratio == 2 ? "/button-normal@2x.png" : "/button-normal.png";
    const std::vector<QString> names = {"Evening shooter games", "晚上玩射击游戏时用的配置",
                                        "晚上玩射擊遊戲時用的設定"};
    for (const char* name : {"Carbon", "Frost"}) {
        const QString folder = QStringLiteral(RX_BIN_DIR "/Skins/") + name;
        ASSERT_TRUE(QFileInfo(folder + "/profiles.png").isFile())
            << "the default skins are made by the skins target";
        const QImage button = QImage(folder + file).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(button.isNull());
        const SkinState defaultSkin{folder, name, text};
        for (size_t l = 0; l < kLanguages.size(); ++l) {
            const auto check = [&](CQuestionDialog& p) {
                const QImage shown = p.grab().toImage();
                ASSERT_EQ(shown.devicePixelRatio(), ratio);
                const int n = int(p.answers().size());
                for (int i = 0; i < CQuestionDialog::kMaxAnswers; ++i) {
                    SCOPED_TRACE(i);
                    const QRect box = devicePixels(answerArea(i), ratio);
                    // The picture's ends as they are; its middle stretched to the box's width.
                    int same = 0, differ = 0, opaque = 0;
                    const int end = int(5 * ratio);
                    for (int y = 0; y < button.height(); ++y) {
                        for (int x = 0; x < end; ++x) {
                            for (const auto& [from, to] :
                                 {std::pair{x, box.left() + x},
                                  std::pair{button.width() - 1 - x, box.right() - x}}) {
                                const QColor want = button.pixelColor(from, y);
                                if (want.alpha() < 255) continue;
                                ++opaque;
                                const QColor got = shown.pixelColor(to, box.top() + y);
                                near(got, want, 2) ? ++same : ++differ;
                            }
                        }
                    }
                    ASSERT_GT(opaque, 0);
                    if (i < n) {
                        EXPECT_EQ(differ, 0) << same;
                        // Its caption on it, whole.
                        EXPECT_GT(inkIn(shown, answerArea(i), text).size(), 10u);
                        EXPECT_EQ(p.textTipAt(answerArea(i).center()), QString());
                    } else {
                        EXPECT_GT(differ, opaque / 2) << "no answer here";
                    }
                }
                // The question: whole, on several lines, nothing of it outside its box.
                const std::vector<QPoint> ink = inkIn(shown, CQuestionDialog::kTextArea, text);
                EXPECT_GT(ink.size(), 200u);
                EXPECT_GE(linesOf(ink), 3);
                // Not cut at the top or the bottom: its lines stop short of the box's edges.
                const QRect box = devicePixels(CQuestionDialog::kTextArea, ratio);
                const auto [top, bottom] = std::minmax_element(
                    ink.begin(), ink.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
                EXPECT_GT(top->y(), box.top());
                EXPECT_LT(bottom->y(), box.bottom());
                // In the skin's text colour over the dark well: nothing brighter.
                EXPECT_EQ(brighterThan(shown, CQuestionDialog::kTextArea, text), 0);
                EXPECT_EQ(inkIn(shown, layout::popup::profiles::kList.rect(), text).size(),
                          ink.size());
                EXPECT_EQ(p.textTipAt(CQuestionDialog::kTextArea.center()), QString());
                EXPECT_GT(inkIn(shown, CQuestionDialog::kHeadingArea, text).size(), 10u);
                EXPECT_EQ(p.textTipAt(CQuestionDialog::kHeadingArea.center()), QString());
                p.reject();
            };
            SCOPED_TRACE(std::string(name) + " " + std::to_string(int(kLanguages[l])));
            EXPECT_TRUE(whileAsked(
                [&] { askBeforeSwitch(defaultSkin, messages, kLanguages[l], names[l], nullptr); },
                check));
            EXPECT_TRUE(whileAsked(
                [&] { askAfterOutsideChange(defaultSkin, messages, kLanguages[l], nullptr); },
                check));
        }
    }
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace rx
