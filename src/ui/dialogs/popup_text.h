// What every popup that shows a picked value over a drop-down list shares: value labels, open
// lists, wrapped and fitted texts, and Enter as OK.
#pragma once

#include <QRect>
#include <QString>

#include "ui/dialogs/popup_frame.h"

class QFont;
class QKeyEvent;
class QLabel;
class QPainter;

namespace rx {

// Rows of the popups' drop-down lists and lines of their wrapped texts: what the program's
// fonts have always taken on screen, whatever line height a desktop font asks for.
inline constexpr int kPopupLinePitch = 16;
// An open list stops this far short of the popup's right edge.
inline constexpr int kListEdgeMargin = 8;
// A value label shrinks its text down to this before it cuts it.
inline constexpr int kSmallestValuePixels = 11;

// Shows text in a value label: in the label's font when it fits, else in a smaller size, else
// cut with an ellipsis. A text not shown whole is the label's tooltip.
void showValueText(QLabel* label, const QString& text, const QFont& font);

// Gives an open list rows of kPopupLinePitch and widens it to its longest entry, so no entry is
// cut; never narrower than the list's own area nor past rightLimit (a client x).
void fitOpenList(PopupDropDown& dropDown, int rightLimit);

// Draws text wrapped at word ends on lines kPopupLinePitch apart, horizontally as align says.
// Centred: the lines are centred on the middle of rect; when there are more than it holds they
// close up a little and spread beyond it evenly. Otherwise they run down from its top.
void drawWrappedText(QPainter& painter, const QRect& rect, const QString& text, Qt::Alignment align,
                     bool centred);

// Draws text on one line in rect, in a smaller size (not below kSmallestValuePixels) when the
// painter's font is too wide for it.
void drawFittedLine(QPainter& painter, const QRect& rect, const QString& text, int flags);

// Enter as the dialog's OK key (Escape is QDialog's Cancel already). A popup without its
// picture has nothing to confirm and only swallows Enter. False for any other key.
bool handleOkKey(PopupFrame& popup, QKeyEvent* event);

}  // namespace rx
