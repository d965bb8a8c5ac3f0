#include "ui/dialogs/popup_text.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <vector>

namespace rx {

namespace {

// Room the list's item view keeps beside an entry's text.
constexpr int kItemPadding = 10;
// Lines of a centred text that does not fit its rectangle at the usual pitch.
constexpr int kClosedUpLinePitch = 14;

int pixelSizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

}  // namespace

void showValueText(QLabel* label, const QString& text, const QFont& font) {
    const int room = std::max(1, label->contentsRect().width() - 2 * label->margin());
    const int original = pixelSizeOf(font);
    QFont shown = font;
    bool whole = false;
    for (int px = original;; --px) {
        shown.setPixelSize(px);
        if (QFontMetrics(shown).horizontalAdvance(text) <= room) {
            whole = true;
            break;
        }
        if (px <= kSmallestValuePixels) break;
    }
    label->setFont(shown);
    label->setText(whole ? text : QFontMetrics(shown).elidedText(text, Qt::ElideRight, room));
    label->setToolTip(whole ? QString() : text);
}

void fitOpenList(PopupDropDown& dropDown, int rightLimit) {
    QListWidget* list = dropDown.list();
    if (!list) return;
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const int advance = metrics.horizontalAdvance(item->text());
        widest = std::max(widest, advance);
        item->setSizeHint(QSize(advance + kItemPadding, kPopupLinePitch));
    }
    const QRect area = dropDown.listArea();
    const int frame = 2 * list->frameWidth();
    const bool scrolls = list->count() * kPopupLinePitch > area.height() - frame;
    const int bar =
        scrolls ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0;
    const int wanted = widest + kItemPadding + frame + bar;
    const int widest_allowed = std::max(area.width(), rightLimit - area.left() + 1);
    const int width = std::clamp(wanted, area.width(), widest_allowed);
    list->setGeometry(area.left(), area.top(), width, area.height());
    list->setHorizontalScrollBarPolicy(width >= wanted ? Qt::ScrollBarAlwaysOff
                                                       : Qt::ScrollBarAsNeeded);
}

void drawWrappedText(QPainter& painter, const QRect& rect, const QString& text, Qt::Alignment align,
                     bool centred) {
    QTextLayout layout(text, painter.font(), painter.device());
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<QTextLine> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        lines.push_back(line);
    }
    layout.endLayout();

    const int count = int(lines.size());
    const int pitch =
        centred && count * kPopupLinePitch > rect.height() ? kClosedUpLinePitch : kPopupLinePitch;
    const int top = centred ? rect.top() + (rect.height() - count * pitch) / 2 : rect.top();
    const QFontMetricsF metrics(painter.font(), painter.device());
    // Each line sits in its pitch as a one-line text centred in it would.
    const qreal baseline = (pitch - metrics.height()) / 2 + metrics.ascent();
    for (int i = 0; i < count; ++i) {
        const qreal lineTop = top + qreal(i) * pitch;
        lines[i].setPosition(QPointF(0, lineTop + baseline - lines[i].ascent()));
        lines[i].draw(&painter, QPointF(rect.left(), 0));
    }
}

void drawFittedLine(QPainter& painter, const QRect& rect, const QString& text, int flags) {
    const QFont font = painter.font();
    QFont shown = font;
    for (int px = pixelSizeOf(font);; --px) {
        shown.setPixelSize(px);
        if (px <= kSmallestValuePixels) break;
        if (QFontMetrics(shown, painter.device()).horizontalAdvance(text) <= rect.width()) break;
    }
    painter.setFont(shown);
    painter.drawText(rect, flags | Qt::TextSingleLine, text);
    painter.setFont(font);
}

bool handleOkKey(PopupFrame& popup, QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (!plain || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)) return false;
    if (popup.hasPicture()) popup.accept();
    event->accept();
    return true;
}

}  // namespace rx
