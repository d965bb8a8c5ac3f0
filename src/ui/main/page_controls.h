// The main window's controls as the keyboard and assistive technology reach them. The window is
// one picture, so each page describes its painted controls here: where they are, what they are
// called in the user's language, their state, and how the keyboard works them (as a click at
// their centre does, so the record changes exactly as with the mouse).
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

#include "profile/ui_texts.h"
#include "skin/layout.h"

class QAccessibleEvent;
class QPainter;
class QWidget;

namespace rx {

enum class ControlRole { Button, CheckBox, RadioButton, ComboBox, Slider, PageTab, Link, Widget };

struct PaintedControl {
    // Stable while its page is shown, and the same for a shared control on both pages.
    QString id;
    // The control's client rectangle: the keyboard clicks its centre, the focus mark goes
    // round it.
    layout::Box box;
    ControlRole role = ControlRole::Button;
    QString name;
    // Controls of one group (not 0) take one Tab stop; the arrows go from one to the next, and
    // a radio button gets chosen on the way.
    int group = 0;
    bool checked = false;
    bool disabled = false;
    // A page tab of the page shown.
    bool selected = false;
    // A combo box whose list is open.
    bool expanded = false;
    // A slider's value and the values it can be set to.
    int value = 0, minimum = 0, maximum = 0;
    // Where a click sets the slider to a value from minimum to maximum: the cell or segment
    // of that value.
    std::function<QPoint(int)> valuePoint;
    // A combo box: the row of its list that shows its setting, or -1.
    int listRow = -1;
    // A real child control of the window (the macro editor's lists and boxes): it takes the
    // keyboard itself and speaks for itself.
    QWidget* widget = nullptr;

    bool checkable() const {
        return role == ControlRole::CheckBox || role == ControlRole::RadioButton;
    }
};

using PaintedControls = std::vector<PaintedControl>;

// The groups of both pages.
namespace control_group {
inline constexpr int kModes = 1;  // "Mode A", "Mode B"
inline constexpr int kReportRate = 2;
inline constexpr int kLoopColours = 3;
inline constexpr int kLoopColourTicks = 4;
inline constexpr int kLedCells = 5;
}  // namespace control_group

// The names' parts in the user's language.
QString accessText(const UiTexts& texts, AccessText id, const QStringList& args = {});
// "label: value" when there is a value, else the label.
QString labelWithValue(const UiTexts& texts, const QString& label, const QString& value);
// "#RRGGBB".
QString colourName(const QColor& colour);

// The focus mark round a client rectangle: two pixels of the skin's text colour with a pixel of
// its opposite on either side, so that it shows on a dark skin and a light one alike.
void drawFocusMark(QPainter& painter, const QRect& rect, const QColor& textColour);
// The area the mark of rect covers.
QRect focusMarkArea(const QRect& rect);

// Announcements to assistive technology go through here: to the platform's bridge, and to a
// listener that stands in for a screen reader where the platform has none.
using AccessibleListener = std::function<void(QAccessibleEvent*)>;
void setAccessibleListener(AccessibleListener listener);
// Whether anyone listens: nothing need be worked out for announcements otherwise.
bool accessibleListening();
void announce(QAccessibleEvent& event);

}  // namespace rx
