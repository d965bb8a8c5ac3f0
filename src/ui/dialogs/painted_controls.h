// Controls that are part of a skin picture rather than widgets, as the keyboard and assistive
// technology reach them: where each one is, what it is called in the user's language, its state,
// and the mark that shows which one has the keyboard. The main window and every popup describe
// theirs this way.
#pragma once

#include <QAccessibleWidget>
#include <QColor>
#include <QRect>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "profile/ui_texts.h"
#include "skin/layout.h"

class QAccessibleEvent;
class QPainter;
class QWidget;

namespace rx {

enum class ControlRole {
    Button,
    CheckBox,
    RadioButton,
    ComboBox,
    Slider,
    PageTab,
    Link,
    KeyBox,  // a box that shows the name of the key pressed in it
    Widget
};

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
    // A key box's key name.
    QString text;
    // Where a click sets the slider to a value from minimum to maximum: the cell or segment
    // of that value.
    std::function<QPoint(int)> valuePoint;
    // A combo box: the row of its list that shows its setting, or -1.
    int listRow = -1;
    // A real child control (an edit, a list): it takes the keyboard itself and speaks for
    // itself.
    QWidget* widget = nullptr;

    bool checkable() const {
        return role == ControlRole::CheckBox || role == ControlRole::RadioButton;
    }
};

using PaintedControls = std::vector<PaintedControl>;

// The names' parts in the user's language.
QString accessText(const UiTexts& texts, AccessText id, const QStringList& args = {});
// "label: value" when there is a value, else the label.
QString labelWithValue(const UiTexts& texts, const QString& label, const QString& value);
// "#RRGGBB".
QString colourName(const QColor& colour);

// A window drawn as one picture that has painted controls.
class ControlHost {
  public:
    virtual QWidget* hostWidget() const = 0;
    // Every control in Tab order.
    virtual PaintedControls controls() const = 0;
    // The painted control that has the keyboard, or an empty id.
    virtual QString focusedControl() const = 0;
    virtual void focusControl(const QString& id) = 0;
    // Works the control as Space does.
    virtual void activateControl(const QString& id) = 0;
    virtual void setControlValue(const QString& id, int value) = 0;

  protected:
    ~ControlHost() = default;
};

// The focus mark round a client rectangle: two pixels of the skin's text colour with a pixel of
// its opposite on either side, so that it shows on a dark skin and a light one alike.
void drawFocusMark(QPainter& painter, const QRect& rect, const QColor& textColour);
// How far the mark reaches out of the control's rectangle on each side.
inline constexpr int kFocusMarkOutset = 4;
// The area the mark of rect covers.
QRect focusMarkArea(const QRect& rect);

// Announcements to assistive technology go through here: to the platform's bridge, and to a
// listener that stands in for a screen reader where the platform has none.
using AccessibleListener = std::function<void(QAccessibleEvent*)>;
void setAccessibleListener(AccessibleListener listener);
// Whether anyone listens: nothing need be worked out for announcements otherwise.
bool accessibleListening();
void announce(QAccessibleEvent& event);

// A host window for assistive technology: its painted controls are its children beside its real
// child controls and whatever else extraChildren() adds (open drop lists).
class ControlsAccessible : public QAccessibleWidget {
  public:
    ControlsAccessible(QWidget* widget, ControlHost& host, QAccessible::Role role);
    ~ControlsAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    // Focused only while no control of its own has the keyboard: the control has it then.
    QAccessible::State state() const override;

    // What changed since the last call (the focus, names, states, values, the controls) goes
    // to assistive technology.
    void announceChanges();
    // The control with the keyboard, said again.
    void announceFocus();

  protected:
    // Visible child widgets that are children beside the controls, in front of them.
    virtual std::vector<QWidget*> extraChildren() const { return {}; }
    ControlHost& host() const { return host_; }

  private:
    struct Child {
        QString id;  // a painted control, or
        QWidget* widget = nullptr;
        QRect rect;
    };
    // What a painted control showed when it was last announced.
    struct Shown {
        QString name;
        int value = 0;
        bool checked = false, disabled = false, expanded = false, selected = false;
    };

    std::vector<Child> children() const;
    QAccessibleInterface* interfaceOf(const Child& c) const;
    // One interface per control for the window's life, so that the same control is always the
    // same object to assistive technology.
    QAccessibleInterface* paintedInterface(const QString& id) const;

    ControlHost& host_;
    mutable std::map<QString, QAccessible::Id> painted_;
    std::map<QString, Shown> shown_;
    QString shownFocus_;
    bool shownOnce_ = false;
};

// Sends the host's changes to assistive technology when anyone listens.
void announceControlChanges(QWidget& host);
// The host got the keyboard back (a menu or a popup closed): its control with the focus is
// said again, not the window around it.
void announceControlFocus(QWidget& host);

}  // namespace rx
