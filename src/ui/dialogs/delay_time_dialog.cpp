/*
 * The delay popup's code: a digits-only edit box, the prompt and range lines drawn above it, and
 * the conversion of a choice into the event list's "N ms" line. Each change of the box's text is
 * stored in choice_ as the text and its value, so result() is current at OK without reading the
 * box. The two lines share one band, clipped clear of the edit's focus mark and split between
 * them.
 */
#include "ui/dialogs/delay_time_dialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

#include "profile/ini_file.h"
#include "skin/skin_files.h"
#include "ui/dialogs/popup_text.h"

namespace rx {

namespace {

constexpr LanguageTexts kPrompt{"Please enter a delay", "请输入一个延时", "請輸入一個延時"};
constexpr LanguageTexts kRange{"(value range 0-10000)", "(数值范围 0-10000)", "(數值範圍 0-10000)"};

}  // namespace

QString delayEntryText(const DelayChoice& choice) {
    // A value below 0 or above kMaxDelayMs is replaced by kDelayMsInsteadOfTooLong. For example,
    // 12000 gives "50 ms", while 10000 stays "10000 ms".
    const int ms = choice.valueMs > kMaxDelayMs || choice.valueMs < 0 ? kDelayMsInsteadOfTooLong
                                                                      : choice.valueMs;
    return QString::number(ms) + QStringLiteral(" ms");
}

CDelayTimeDialog::CDelayTimeDialog(const SkinState& skin, Messages& messages, Language language,
                                   QWidget* parent)
    : PopupFrame(skin, messages, language, QString::fromLatin1(skin_file::kDelayTime),
                 QStringLiteral("DelayTime Dialog Load background image failed!!!"), parent) {
    setAccessibleName(prompt());
    // Without the background picture no edit is made, so edit_ stays null and ownControls()
    // reports nothing.
    if (!hasPicture()) return;
    edit_ = new QLineEdit(this);
    edit_->setAccessibleName(prompt());
    edit_->setObjectName(QStringLiteral("control%1").arg(kEditId));
    edit_->setGeometry(kEditArea);
    edit_->setAlignment(Qt::AlignCenter);
    // The pattern also matches the empty string, so the box can be emptied; signs, spaces and
    // letters are refused.
    edit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit_));
    styleControl(edit_, ControlKind::Edit);
    connect(edit_, &QLineEdit::textChanged, this, &CDelayTimeDialog::textChanged);
    // The one thing the popup asks for: typing goes straight into it.
    edit_->setFocus();
}

void CDelayTimeDialog::textChanged(const QString& text) {
    choice_.text = text;
    // Saturates, so a long run of digits is above the range, never wrapped into it.
    choice_.valueMs = leadingInt(text);
}

QString CDelayTimeDialog::prompt() const {
    return languageText(language(), kPrompt);
}

QString CDelayTimeDialog::range() const {
    return languageText(language(), kRange);
}

void CDelayTimeDialog::drawContent(QPainter& painter) {
    // Each line is drawn once, centred on one line; when it cannot be shown whole, the full text
    // is added as a tooltip over its rectangle.
    for (const auto& [rect, text] : {std::pair{promptRect(), prompt()}, {rangeRect(), range()}})
        if (!drawFittedText(painter, rect, text, TextWrap::OneLine, Qt::AlignHCenter).whole)
            addTextTip(rect, text);
}

// The two lines share their band down to a clear row above the focus mark round the edit.
QRect CDelayTimeDialog::rangeRect() {
    QRect range = clearOfMark(kRangeArea, kEditArea);
    // The range line starts one row below the prompt's last row, so the two never overlap.
    range.setTop(promptRect().bottom() + 1);
    return range;
}

QRect CDelayTimeDialog::promptRect() {
    const int bottom = clearOfMark(kRangeArea, kEditArea).bottom();
    // The prompt takes the upper half of the band, rounded down. For example, a band from top 20
    // to bottom 59 gives a height of (59 - 20 + 1) / 2 = 20, so the prompt covers rows 20 to 39
    // and the range starts at 40. With an odd band height the range line gets the extra row.
    return QRect(kPromptArea.left(), kPromptArea.top(), kPromptArea.width(),
                 (bottom - kPromptArea.top() + 1) / 2);
}

PaintedControls CDelayTimeDialog::ownControls() const {
    // This is null when the picture failed to load.
    if (!edit_) return {};
    return {widgetControl(edit_)};
}

void CDelayTimeDialog::keyPressEvent(QKeyEvent* event) {
    // OK handling sees the key first; only keys it does not take reach the base class.
    if (!handleOkKey(*this, event)) PopupFrame::keyPressEvent(event);
}

}  // namespace rx
