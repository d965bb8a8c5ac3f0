/*
 * The shared base of the list-picking popups: a label over the list's opener shows the picked
 * entry, and a drop-down lists the fixed entries. Picking an entry goes through picked(), which
 * stores its index and text and refreshes the label. The popup starts on entry 0, and with an
 * empty list its text is empty.
 */
#include "ui/dialogs/list_pick_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "ui/dialogs/popup_text.h"

namespace rx {

// text_ is set from entries_ in the initializer list. This works because entries_ is declared
// before text_.
CListPickDialog::CListPickDialog(const SkinState& skin, Messages& messages, Language language,
                                 QString picture, QString failureTitle, QStringList entries,
                                 int labelId, const QRect& listArea, int listId, QWidget* parent)
    : PopupFrame(skin, messages, language, std::move(picture), std::move(failureTitle), parent),
      entries_(std::move(entries)),
      text_(entries_.value(0)) {
    // Without the picture, neither the label nor the drop-down exists, and ownControls() returns
    // nothing.
    if (!hasPicture()) return;
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("control%1").arg(labelId));
    label_->setGeometry(kPickedArea);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Clicks go through to the opener underneath.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    styleControl(label_, ControlKind::Static);
    showValueText(label_, text_, popupFont());

    // The entry callback returns entries_ by value each time it is called. The pick callback
    // routes the choice to picked().
    dropDown_ = std::make_unique<PopupDropDown>(
        *this, kOpenerArea, listArea, listId, [this] { return entries_; },
        [this](int index, const QString& text) { picked(index, text); });
}

CListPickDialog::~CListPickDialog() = default;

PaintedControls CListPickDialog::ownControls() const {
    if (!dropDown_) return {};
    // The popup is called by the function it sets.
    return {dropDownControl(*dropDown_, accessibleName(), text_)};
}

void CListPickDialog::mousePressEvent(QMouseEvent* event) {
    PopupFrame::mousePressEvent(event);
    // The base handles the press first; if that opened the list, the list is refitted to the
    // popup's width minus the edge margin.
    if (dropDown_ && dropDown_->isOpen()) fitOpenList(*dropDown_, width() - kListEdgeMargin);
}

void CListPickDialog::keyPressEvent(QKeyEvent* event) {
    if (!handleOkKey(*this, event)) PopupFrame::keyPressEvent(event);
}

// The label is redrawn with the new text so it matches what pickedText() returns.
void CListPickDialog::picked(int index, const QString& text) {
    index_ = index;
    text_ = text;
    showValueText(label_, text_, popupFont());
}

}  // namespace rx
