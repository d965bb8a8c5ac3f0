/*
 * A child list opened over the window at a layout box, its font shrunk to fit the entries and its
 * rows sharing the box's height. Pointer and keyboard work it alike: moving to a row selects it
 * and emits hovered, and a press or Space/Enter emits picked. It never takes the keyboard focus,
 * so the window feeds it keys through navigate, and it reports its current row to assistive
 * technology itself.
 */
#include "ui/main/temp_list.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "ui/dialogs/ui_fonts.h"
#include "ui/main/page_controls.h"

namespace rx {

namespace {

// The look is fixed, so no desktop theme shows through: black, white text, a clear bar on
// the row under the pointer, a thin dark scroll bar only when the list is longer than its box.
const char* const kStyle =
    "QListWidget { background: #000000; color: #ffffff; border: 1px solid #3c3c3c;"
    " outline: 0; padding: 0; margin: 0; }"
    "QListWidget::item { color: #ffffff; background: transparent; border: none;"
    " padding: 0 0 0 3px; }"
    "QListWidget::item:selected { color: #ffffff; background: #0a64c8; }"
    "QScrollBar:vertical { background: #101010; width: 7px; margin: 0; border: none; }"
    "QScrollBar::handle:vertical { background: #6a6a6a; min-height: 16px; border-radius: 3px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }";

constexpr int kRowPadding = 3;
// What the style keeps free on either side of an item's text.
constexpr int kItemTextMargin = 3;
constexpr int kSmallestPixels = 9;

}  // namespace

TempList::TempList(QWidget* window, const layout::Box& box, const QStringList& entries,
                   const QFont& font, int id)
    : QListWidget(window), id_(id) {
    setObjectName(QStringLiteral("list%1").arg(id));
    // A narrow list ("DPI Loop" in 60 pixels) takes a smaller size of the window's font rather
    // than cutting its entries.
    const int room = box.width() - 2 - kRowPadding - 2 * kItemTextMargin;
    // Text room in a 60-pixel box is 60 - 2 - 3 - 6 = 49 pixels; the font may shrink no further
    // than kSmallestPixels.
    const QFont fitted = fittedFont(font, room, entries, kSmallestPixels);
    setFont(fitted);
    setTextElideMode(Qt::ElideNone);
    setStyleSheet(QString::fromLatin1(kStyle));
    // Keys stay with the window, which passes them on through navigate.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setUniformItemSizes(true);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setAttribute(Qt::WA_DeleteOnClose);

    // The box less its one-pixel border above and below.
    const int inner = box.height() - 2;
    const int line = QFontMetrics(fitted).height();
    const int even = entries.isEmpty() ? line : inner / int(entries.size());
    // A 102-pixel box with 5 entries gives 100 / 5 = 20 per row; with 10 entries and a 16-pixel
    // line, 10 is raised to 15, the rows need 150 pixels and the list scrolls.
    rowHeight_ = std::clamp(even, std::min(line, 15), std::max(line, 20));
    for (const QString& text : entries) {
        auto* item = new QListWidgetItem(text, this);
        item->setSizeHint(QSize(box.width() - 2, rowHeight_));
    }
    setGeometry(box.rect());
    show();
    raise();
}

// Maps the row's viewport rectangle into the window's coordinates.
QRect TempList::rowRect(int row) const {
    const QRect r = visualItemRect(item(row));
    return QRect(viewport()->mapTo(parentWidget(), r.topLeft()), r.size());
}

void TempList::destroy() {
    hide();
    // No hovered or picked reaches the page after the list is closed, even while it waits for
    // deletion.
    blockSignals(true);
    deleteLater();
}

void TempList::showCurrent(int row) {
    if (row < 0 || row >= count()) return;
    setCurrentRow(row);
    scrollToItem(item(row));
    // The list never takes the focus from the window, so it tells where the keyboard is.
    if (!accessibleListening()) return;
    // The row is announced as the focused cell of the list's table, found by its index among the
    // list's children.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
    QAccessibleInterface* cell = table ? table->cellAt(row, 0) : nullptr;
    if (!cell) return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(list->indexOfChild(cell));
    announce(event);
}

void TempList::highlight(int row) {
    if (row < 0 || row >= count()) return;
    // Unlike preselect, it emits hovered, so the page reacts as it does to the pointer.
    showCurrent(row);
    emit hovered(row);
}

void TempList::preselect(int row) {
    showCurrent(row);
}

bool TempList::navigate(int key) {
    const int row = currentRow();
    const int last = count() - 1;
    // The rows that fit in the viewport, less one, and at least 1: a 100-pixel viewport with
    // 20-pixel rows pages by 4.
    const int page = std::max(1, viewport()->height() / std::max(1, rowHeight_) - 1);
    switch (key) {
        case Qt::Key_Up:
            // With nothing current, Up starts at the last row and Down at the first; both stop at
            // the ends.
            highlight(row < 0 ? last : std::max(0, row - 1));
            return true;
        case Qt::Key_Down:
            highlight(row < 0 ? 0 : std::min(last, row + 1));
            return true;
        case Qt::Key_PageUp:
            highlight(std::max(0, row - page));
            return true;
        case Qt::Key_PageDown:
            highlight(std::min(last, std::max(row, 0) + page));
            return true;
        case Qt::Key_Home:
            highlight(0);
            return true;
        case Qt::Key_End:
            highlight(last);
            return true;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With nothing highlighted the key is not taken, so the caller can close the list
            // instead.
            if (row < 0) return false;
            emit picked(row);
            return true;
        default:
            return false;
    }
}

void TempList::mouseMoveEvent(QMouseEvent* event) {
    const int row = indexAt(event->position().toPoint()).row();
    // hovered is emitted on every move over a row, even one already current.
    if (row >= 0 && row != currentRow()) setCurrentRow(row);
    if (row >= 0) emit hovered(row);
}

void TempList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int row = indexAt(event->position().toPoint()).row();
    if (row < 0) return;  // below the last row: nothing is picked
    setCurrentRow(row);
    emit picked(row);
}

void TempList::mouseReleaseEvent(QMouseEvent*) {}

// The second click of a double click picks the row again.
void TempList::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

}  // namespace rx
