// A question the user answers with one of two or three buttons, over the named profiles'
// picture: what it is about in the band at the top, the question in the well below it, the
// answers down the right. It has no OK and Cancel: closing it (the close button, Escape) gives
// no answer, which the one who asks takes as the safe one.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <array>

#include "skin/layout.h"
#include "ui/dialogs/popup_frame.h"

class QEvent;
class QMouseEvent;

namespace rx {

class CQuestionDialog : public PopupFrame {
    Q_OBJECT

  public:
    static constexpr int kMaxAnswers = 3;
    static constexpr QRect kHeadingArea = layout::popup::question::kHeading.rect();
    static constexpr QRect kTextArea = layout::popup::question::kText.rect();
    static constexpr std::array<QRect, kMaxAnswers> kAnswerAreas = {
        layout::popup::question::kAnswers[0].rect(), layout::popup::question::kAnswers[1].rect(),
        layout::popup::question::kAnswers[2].rect()};

    // heading: what the question is about, also the popup's name for assistive technology;
    // answers: two or three, the first one where the keyboard starts (more are left out).
    CQuestionDialog(const SkinState& skin, Messages& messages, Language language,
                    const QString& heading, const QString& question, const QStringList& answers,
                    QWidget* parent = nullptr);

    const QString& heading() const { return heading_; }
    const QString& question() const { return question_; }
    const QStringList& answers() const { return answers_; }
    // The index of the answer chosen; -1 while none is, and when the popup was closed.
    int choice() const { return choice_; }
    // The answer under the mouse, drawn highlighted; -1 for none.
    int highlighted() const { return over_; }
    // The painted control of answer i, for the keyboard and assistive technology.
    static QString answerId(int i) { return QStringLiteral("answer%1").arg(i); }

  public slots:
    void reject() override;

  protected:
    void drawContent(QPainter& painter) override;
    void handleClick(const QPoint& pos) override;
    PaintedControls ownControls() const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    int answerAt(const QPoint& pos) const;
    void setHighlighted(int answer);

    QString heading_;
    QString question_;
    QStringList answers_;
    int choice_ = -1;
    int over_ = -1;
};

}  // namespace rx
