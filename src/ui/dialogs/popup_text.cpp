#include "ui/dialogs/popup_text.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <algorithm>
#include <vector>

namespace rx {

namespace {

// Room the list's item view keeps beside an entry's text.
constexpr int kItemPadding = 10;
// Closer rows than this are no list to read.
constexpr int kClosestRowPitch = 12;
// Rows closed up keep this much room between one row's ink and the next's.
constexpr int kRowAir = 1;

int pixelSizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

QFont sized(const QFont& font, int pixels) {
    QFont result = font;
    result.setPixelSize(pixels);
    return result;
}

// The ink of all texts on one baseline: top (negative, above it) and bottom.
struct Ink {
    int top = 0;
    int bottom = 0;
    int height() const { return bottom - top; }
};

Ink inkOf(const QFontMetrics& metrics, const QStringList& texts) {
    Ink ink;
    bool any = false;
    for (const QString& text : texts) {
        const QRect r = metrics.tightBoundingRect(text);
        if (r.isEmpty()) continue;
        ink.top = any ? std::min(ink.top, r.top()) : r.top();
        ink.bottom = any ? std::max(ink.bottom, r.bottom() + 1) : r.bottom() + 1;
        any = true;
    }
    return ink;
}

// Draws entries with their ink centred in the row, all on the same baseline, instead of the
// font's line box (which desktop fonts make so tall that closed-up rows would cut descenders).
class CentredInkDelegate : public QStyledItemDelegate {
  public:
    CentredInkDelegate(Ink ink, QObject* parent) : QStyledItemDelegate(parent), ink_(ink) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        // The margin the style's own item drawing keeps.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
                                   .adjusted(margin, 0, -margin, 0);
        const QString text = opt.text;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        painter->save();
        painter->setClipRect(opt.rect);
        painter->setFont(opt.font);
        const QPalette::ColorGroup group =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected
                                                     ? QPalette::HighlightedText
                                                     : QPalette::Text));
        const int baseline = opt.rect.top() + (opt.rect.height() - ink_.height()) / 2 - ink_.top;
        const QFontMetrics metrics(opt.font);
        painter->drawText(QPoint(textRect.left(), baseline),
                          metrics.elidedText(text, Qt::ElideRight, textRect.width()));
        painter->restore();
    }

  private:
    Ink ink_;
};

// The pitch of a text's lines in font: the program's, or the font's own when that is closer.
int linePitch(const QFontMetrics& metrics) {
    return std::min(kPopupLinePitch, metrics.lineSpacing());
}

// How many lines of that ink and pitch the height holds; a single line needs no more than a
// line's pitch.
int linesHeld(int height, const Ink& ink, int pitch) {
    const int body = std::min(ink.height(), pitch);
    return body > height ? 0 : 1 + (height - body) / pitch;
}

// Where the text breaks at word ends (or anywhere, when allowed) into lines no wider than
// width: the start of each line.
std::vector<int> lineStarts(const QString& text, const QFont& font, const QPaintDevice* device,
                            int width, bool anywhere) {
    QTextLayout layout(text, font, const_cast<QPaintDevice*>(device));
    QTextOption option;
    option.setWrapMode(anywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                : QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
}

// The text's lines from those starts, the last one running on to the text's end.
QStringList linesFrom(const QString& text, const std::vector<int>& starts, size_t count) {
    QStringList lines;
    for (size_t i = 0; i < count && i < starts.size(); ++i) {
        const int end = i + 1 < count && i + 1 < starts.size() ? starts[i + 1] : int(text.size());
        lines << text.mid(starts[i], end - starts[i]).trimmed();
    }
    return lines;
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
        if (px <= kSmallestTextPixels) break;
    }
    label->setFont(shown);
    label->setText(whole ? text : QFontMetrics(shown).elidedText(text, Qt::ElideRight, room));
    label->setToolTip(whole ? QString() : text);
}

void fitOpenList(PopupDropDown& dropDown, int rightLimit) {
    QListWidget* list = dropDown.list();
    if (!list) return;
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    const QRect area = dropDown.listArea();
    const int frame = 2 * list->frameWidth();
    const int room = area.height() - frame;

    int pitch = kPopupLinePitch;
    QFont font = list->font();
    if (list->count() * pitch > room) {
        // Closer rows, if they show every entry: their ink must fit a row with room between.
        const int closer = room / list->count();
        for (int px = pixelSizeOf(font); closer >= kClosestRowPitch && px >= kSmallestTextPixels;
             --px) {
            if (inkOf(QFontMetrics(sized(font, px)), texts).height() > closer - kRowAir) continue;
            pitch = closer;
            font = sized(font, px);
            break;
        }
    }
    list->setFont(font);
    // Drawn so the ink of every entry is inside its row.
    QAbstractItemDelegate* previous = list->itemDelegate();
    list->setItemDelegate(new CentredInkDelegate(inkOf(QFontMetrics(font), texts), list));
    delete previous;

    const QFontMetrics metrics(font);
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const int advance = metrics.horizontalAdvance(item->text());
        widest = std::max(widest, advance);
        item->setSizeHint(QSize(advance + kItemPadding, pitch));
    }
    const bool scrolls = list->count() * pitch > room;
    const int bar =
        scrolls ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0;
    const int wanted = widest + kItemPadding + frame + bar;
    const int widest_allowed = std::max(area.width(), rightLimit - area.left() + 1);
    const int width = std::clamp(wanted, area.width(), widest_allowed);
    list->setGeometry(area.left(), area.top(), width, area.height());
    list->setHorizontalScrollBarPolicy(width >= wanted ? Qt::ScrollBarAlwaysOff
                                                       : Qt::ScrollBarAsNeeded);
    // Laid out now, so the scroll bar is not left over from the rows before.
    list->doItemsLayout();
}

FittedText fitText(const QString& text, const QFont& font, const QRect& rect, TextWrap wrap,
                   Qt::Alignment align, const QPaintDevice* device) {
    FittedText fitted;
    fitted.rect = rect;
    const int width = std::max(1, rect.width());
    const auto wide = [&](const QFontMetrics& metrics, const QStringList& lines) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return metrics.horizontalAdvance(line) > width;
        });
    };

    QStringList lines;
    const int largest = pixelSizeOf(font);
    const int smallest = std::min(largest, kSmallestTextPixels);
    for (int px = largest; px >= smallest; --px) {
        fitted.font = sized(font, px);
        const QFontMetrics metrics(fitted.font, device);
        const size_t held =
            std::max(1, linesHeld(rect.height(), inkOf(metrics, {text}), linePitch(metrics)));
        const std::vector<int> starts = wrap == TextWrap::Words
                                            ? lineStarts(text, fitted.font, device, width, false)
                                            : std::vector<int>{0};
        if (starts.size() > held) continue;
        lines = linesFrom(text, starts, starts.size());
        if (!wide(metrics, lines)) break;
        lines.clear();
    }

    const QFontMetrics metrics(fitted.font, device);
    const Ink ink = inkOf(metrics, {text});
    const int pitch = linePitch(metrics);
    if (lines.isEmpty()) {
        // Even the smallest size cannot hold it at word ends: broken anywhere, as many lines as
        // fit, the last one cut.
        const size_t held = std::max(1, linesHeld(rect.height(), ink, pitch));
        const std::vector<int> starts = wrap == TextWrap::Words
                                            ? lineStarts(text, fitted.font, device, width, true)
                                            : std::vector<int>{0};
        lines = linesFrom(text, starts, std::min(held, starts.size()));
        fitted.whole = starts.size() <= held && !wide(metrics, lines);
        if (!fitted.whole) lines.back() = metrics.elidedText(lines.back(), Qt::ElideRight, width);
    }

    const int count = int(lines.size());
    const int block = (count - 1) * pitch + ink.height();
    const int firstBaseline = rect.top() + (rect.height() - block) / 2 - ink.top;
    for (int i = 0; i < count; ++i) {
        const int advance = metrics.horizontalAdvance(lines[i]);
        int x = rect.left();
        if (align & Qt::AlignRight) x = rect.left() + width - advance;
        if (align & Qt::AlignHCenter) x = rect.left() + (width - advance) / 2;
        const QPoint origin(x, firstBaseline + i * pitch);
        fitted.lines.push_back({lines[i], origin});
        fitted.inkRect |= metrics.tightBoundingRect(lines[i]).translated(origin);
    }
    return fitted;
}

FittedText drawFittedText(QPainter& painter, const QRect& rect, const QString& text, TextWrap wrap,
                          Qt::Alignment align) {
    const FittedText fitted = fitText(text, painter.font(), rect, wrap, align, painter.device());
    painter.save();
    // A glyph taller than a line's pitch would reach over the rectangle's edge by a pixel.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(fitted.font);
    for (const FittedText::Line& line : fitted.lines) painter.drawText(line.origin, line.text);
    painter.restore();
    return fitted;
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
