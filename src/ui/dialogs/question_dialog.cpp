/*
 * Draws a question popup over the profiles picture and turns clicks and mouse movement over its
 * answer buttons into a choice. drawContent paints the heading, the question and one stretched
 * button per answer, using over_ to pick the highlighted button picture. answerAt maps a point to
 * an answer index, and both handleClick and the hover tracking use it. mouseMoveEvent and
 * leaveEvent update over_ through setHighlighted. handleClick stores choice_ and closes the popup
 * as accepted, while reject resets choice_ to -1.
 */
#include "ui/dialogs/question_dialog.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "skin/skin_files.h"
#include "skin/skin_image.h"
#include "ui/dialogs/popup_text.h"
#include "ui/dialogs/profiles_dialog.h"

namespace rx {

namespace {

// The ends of a button picture kept as they are when it is drawn wider: its rounded corners.
constexpr int kButtonEnd = 8;
// Room between an answer's caption and its button's ends.
constexpr int kCaptionMargin = 6;

// A button picture drawn as wide as box: its ends as they are, its middle stretched.
bool drawWideButton(QPainter& painter, const QString& folder, const QString& file, const QRect& box,
                    Messages& messages) {
    // The ratio comes from the paint device so that the picture loaded matches the screen's
    // density; with no device, 1 is assumed.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QImage image = loadSkinImageAt(folder, file, ratio);
    const QSize size = logicalSize(image);
    // No picture (the frame's message tells), or one wide enough already.
    if (image.isNull() || size.width() >= box.width())
        return DrawSkinImage(painter, folder, file, box.x(), box.y(), messages);
    // The end is capped at half the width so the two ends never overlap; a 12-wide picture gives
    // ends of 6 and a middle of 0.
    const int end = std::min(kButtonEnd, size.width() / 2);
    // Sources are given in logical units and scaled to image pixels: at scale 2, source(8, 20) is
    // QRectF(16, 0, 40, 2h).
    const qreal scale = image.devicePixelRatio();
    const qreal h = size.height();
    const auto source = [&](qreal x, qreal w) {
        return QRectF(x * scale, 0, w * scale, h * scale);
    };
    // The caller's composition mode and smoothing hint are saved here and restored after the three
    // draws.
    const QPainter::CompositionMode mode = painter.compositionMode();
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal x = box.x(), y = box.y(), w = box.width();
    // For a 100-wide box and a 40-wide picture: the left end is 8 wide, the middle 84 wide from a
    // 24-wide source, and the right end 8 wide at x+92.
    painter.drawImage(QRectF(x, y, end, h), image, source(0, end));
    painter.drawImage(QRectF(x + end, y, w - 2 * end, h), image,
                      source(end, size.width() - 2 * end));
    painter.drawImage(QRectF(x + w - end, y, end, h), image, source(size.width() - end, end));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.setCompositionMode(mode);
    return true;
}

}  // namespace

// Only the first kMaxAnswers answers are kept, so indexing kAnswerAreas by answer always stays in
// range.
CQuestionDialog::CQuestionDialog(const SkinState& skin, Messages& messages, Language language,
                                 const QString& heading, const QString& question,
                                 const QStringList& answers, QWidget* parent)
    : PopupFrame(skin, messages, language, profilesPicture(skin),
                 QStringLiteral("Question Dialog Load background image failed!!!"), parent),
      heading_(heading),
      question_(question),
      answers_(answers.mid(0, kMaxAnswers)) {
    leaveOutOkCancel();
    setAccessibleName(heading_);
    setAccessibleDescription(question_);
    // Enter answers with the answer that has the keyboard, so the mark shows it from the start.
    if (hasPicture() && !answers_.isEmpty()) focusControl(answerId(0));
}

// A close reports no answer, whatever choice_ held before.
void CQuestionDialog::reject() {
    choice_ = -1;
    PopupFrame::reject();
}

void CQuestionDialog::drawContent(QPainter& painter) {
    painter.setPen(skin().textColour);
    // Each text that does not fit whole gets a tooltip over its area, so the full wording stays
    // reachable.
    if (!drawFittedText(painter, kHeadingArea, heading_, TextWrap::OneLine, Qt::AlignHCenter).whole)
        addTextTip(kHeadingArea, heading_);
    if (!drawFittedText(painter, kTextArea, question_, TextWrap::Words, Qt::AlignLeft).whole)
        addTextTip(kTextArea, question_);
    for (int i = 0; i < int(answers_.size()); ++i) {
        const QRect box = kAnswerAreas[size_t(i)];
        const char* file = i == over_ ? skin_file::kButtonOver : skin_file::kButtonNormal;
        drawWideButton(painter, skin().folder, QString::fromLatin1(file), box, messages());
        // The caption is inset from both ends so it stays clear of the button's rounded corners.
        const QRect caption = box.adjusted(kCaptionMargin, 0, -kCaptionMargin, 0);
        if (!drawFittedText(painter, caption, answers_[i], TextWrap::OneLine, Qt::AlignHCenter)
                 .whole)
            addTextTip(box, answers_[i]);
    }
}

int CQuestionDialog::answerAt(const QPoint& pos) const {
    // Without the picture, no point hits an answer, so there are neither clicks nor highlights.
    if (!hasPicture()) return -1;
    for (int i = 0; i < int(answers_.size()); ++i)
        if (kAnswerAreas[size_t(i)].contains(pos)) return i;
    return -1;
}

void CQuestionDialog::handleClick(const QPoint& pos) {
    const int answer = answerAt(pos);
    // Clicks outside every answer button are ignored.
    if (answer < 0) return;
    choice_ = answer;
    done(QDialog::Accepted);
}

PaintedControls CQuestionDialog::ownControls() const {
    PaintedControls out;
    for (int i = 0; i < int(answers_.size()); ++i) {
        PaintedControl c;
        // These ids match the answerId(0) that the constructor gives the keyboard focus.
        c.id = answerId(i);
        c.box = layout::popup::question::kAnswers[i];
        c.role = ControlRole::Button;
        c.name = answers_[i];
        out.push_back(c);
    }
    return out;
}

void CQuestionDialog::setHighlighted(int answer) {
    // Redraws only on a change, so moving within one button does not recompose.
    if (answer == over_) return;
    over_ = answer;
    recompose();
}

void CQuestionDialog::mouseMoveEvent(QMouseEvent* event) {
    PopupFrame::mouseMoveEvent(event);
    setHighlighted(answerAt(event->position().toPoint()));
}

void CQuestionDialog::leaveEvent(QEvent* event) {
    // Leaving the popup clears the highlight, so no button stays lit with the mouse gone.
    setHighlighted(-1);
    PopupFrame::leaveEvent(event);
}

}  // namespace rx
