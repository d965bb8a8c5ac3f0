// What every popup that shows a picked value over a drop-down list shares: value labels, open
// lists, wrapped and fitted texts, and Enter as OK.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

#include "ui/dialogs/popup_frame.h"

class QKeyEvent;
class QLabel;
class QPaintDevice;
class QPainter;

namespace rx {

// Rows of the popups' drop-down lists and lines of their wrapped texts: what the program's
// fonts have always taken on screen, whatever line height a desktop font asks for.
inline constexpr int kPopupLinePitch = 16;
// An open list stops this far short of the popup's right edge.
inline constexpr int kListEdgeMargin = 8;
// The smallest size a text is shrunk to before it is cut: still readable.
inline constexpr int kSmallestTextPixels = 11;

// Shows text in a value label: in the label's font when it fits, else in a smaller size, else
// cut with an ellipsis. A text not shown whole is the label's tooltip.
void showValueText(QLabel* label, const QString& text, const QFont& font);

// Gives an open list rows of kPopupLinePitch and widens it to its longest entry, so no entry is
// cut; never narrower than the list's own area nor past rightLimit (a client x). When that
// many rows would not all show, and closer rows (in a smaller font if need be, not below
// kSmallestTextPixels) would, the rows close up so that every entry is in view whole.
void fitOpenList(PopupDropDown& dropDown, int rightLimit);

enum class TextWrap { OneLine, Words };

// A text fitted into a rectangle: the size it is drawn in and its lines, each with the point
// its baseline starts at.
struct FittedText {
    struct Line {
        QString text;
        QPoint origin;
    };
    QRect rect;
    QFont font;
    std::vector<Line> lines;
    // The lines' ink, as the font measures it.
    QRect inkRect;
    // False when even the smallest size could not hold it: its last line ends in an ellipsis.
    bool whole = true;
};

// Fits text into rect: in font when it fits, else in the largest smaller size that holds it
// (not below kSmallestTextPixels), on one line or wrapped at word ends onto lines of
// kPopupLinePitch (closer for a small font). The lines are aligned as align says and centred
// on the rectangle's middle. What the smallest size cannot hold is cut with an ellipsis.
FittedText fitText(const QString& text, const QFont& font, const QRect& rect, TextWrap wrap,
                   Qt::Alignment align, const QPaintDevice* device = nullptr);

// Draws text fitted into rect in the painter's font and pen; nothing of it leaves rect.
FittedText drawFittedText(QPainter& painter, const QRect& rect, const QString& text, TextWrap wrap,
                          Qt::Alignment align);

// Enter as the dialog's OK key (Escape is QDialog's Cancel already). A popup without its
// picture has nothing to confirm and only swallows Enter. False for any other key.
bool handleOkKey(PopupFrame& popup, QKeyEvent* event);

}  // namespace rx
