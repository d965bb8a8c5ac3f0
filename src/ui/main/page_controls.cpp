#include "ui/main/page_controls.h"

#include <QAccessible>
#include <QPainter>

#include "ui/main/page.h"
#include "ui/main/temp_list.h"

namespace rx {

namespace {

constexpr int kMarkGap = 1;   // between the control and the mark's core
constexpr int kMarkCore = 2;  // the core in the text colour
constexpr int kMarkHalo = 1;  // its opposite on either side

AccessibleListener& listener() {
    static AccessibleListener instance;
    return instance;
}

}  // namespace

QString accessText(const UiTexts& texts, AccessText id, const QStringList& args) {
    QString text = texts.qtext(id);
    for (const QString& arg : args) text = text.arg(arg);
    return text;
}

QString labelWithValue(const UiTexts& texts, const QString& label, const QString& value) {
    if (value.isEmpty()) return label;
    return accessText(texts, AccessText::LabelValue, {label, value});
}

QString colourName(const QColor& colour) {
    return colour.name(QColor::HexRgb).toUpper();
}

QRect focusMarkArea(const QRect& rect) {
    const int out = kMarkGap + kMarkCore + kMarkHalo;
    return rect.adjusted(-out, -out, out, out);
}

void drawFocusMark(QPainter& painter, const QRect& rect, const QColor& textColour) {
    const QColor halo =
        textColour.lightness() >= 128 ? QColor(0, 0, 0, 220) : QColor(255, 255, 255, 220);
    // Rings one pixel wide from the inside out: halo in the gap, the core, halo outside.
    auto ring = [&](int outset, const QColor& colour) {
        const QRect r = rect.adjusted(-outset, -outset, outset, outset);
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), colour);
        painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), colour);
    };
    for (int i = 1; i <= kMarkGap; ++i) ring(i, halo);
    for (int i = 1; i <= kMarkCore; ++i) ring(kMarkGap + i, textColour);
    for (int i = 1; i <= kMarkHalo; ++i) ring(kMarkGap + kMarkCore + i, halo);
}

bool Page::listKey(int key) {
    TempList* list = openList();
    return list && list->navigate(key);
}

void setAccessibleListener(AccessibleListener l) {
    listener() = std::move(l);
}

bool accessibleListening() {
    return QAccessible::isActive() || listener();
}

void announce(QAccessibleEvent& event) {
    if (listener()) listener()(&event);
    QAccessible::updateAccessibility(&event);
}

}  // namespace rx
