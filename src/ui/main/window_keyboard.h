// The main window from the keyboard: Tab and Shift+Tab go from control to control in the order
// of the picture, the arrows within a group, a slider and an open drop list, Space and Enter
// work the control as a click at its centre does, Escape closes the open list, Ctrl+Tab,
// Ctrl+1 and Ctrl+2 switch the page. The control with the focus wears a mark drawn over the
// picture; a click hides it again and is where Tab goes on from.
#pragma once

#include <QMetaObject>
#include <QPoint>
#include <QString>
#include <map>

#include "ui/main/page_controls.h"

class QKeyEvent;
class QPainter;

namespace rx {

class CMurexDlg;

class WindowKeyboard final : public ControlHost {
  public:
    explicit WindowKeyboard(CMurexDlg& window);
    ~WindowKeyboard();
    WindowKeyboard(const WindowKeyboard&) = delete;
    WindowKeyboard& operator=(const WindowKeyboard&) = delete;

    // Every control of the window in Tab order: the page tabs, the page's own, then the
    // controls both pages share.
    PaintedControls controls() const override;
    // The control in controls that has the keyboard, or -1.
    int focusIndex(const PaintedControls& controls) const;
    // Whether the focus mark shows: the keyboard moved the focus last.
    bool markShown() const { return shown_; }

    // A key the window got; true when it was taken.
    bool keyPress(QKeyEvent* event);
    // Tab (forward) or Shift+Tab, also from the window's real child controls.
    void tab(bool forward);
    // A press of the pointer at a client point: the mark goes, Tab goes on from there.
    void pointerPressed(QPoint point);
    // The page was built anew: a focus on a control it no longer has goes.
    void pageReplaced();
    void paintMark(QPainter& painter) const;

    // For assistive technology: the focus to a control, a control worked as with Space, a
    // slider set.
    void focus(const QString& id);
    void activate(const QString& id);
    void setValue(const QString& id, int value);

    QWidget* hostWidget() const override;
    QString focusedControl() const override;
    void focusControl(const QString& id) override { focus(id); }
    void activateControl(const QString& id) override { activate(id); }
    void setControlValue(const QString& id, int value) override { setValue(id, value); }

  private:
    void moveFocus(const PaintedControls& controls, int index);
    bool focusable(const PaintedControl& control) const;
    int stopOf(const PaintedControls& controls, int index) const;
    int nextStop(const PaintedControls& controls, int from, bool forward) const;
    bool arrow(const PaintedControls& controls, int index, int key);
    void activateIndex(const PaintedControls& controls, int index);
    void switchPage(int page);
    bool listKey(int key);

    CMurexDlg& w_;
    // The control with the focus, when the window itself has the keyboard.
    QString focus_;
    // Where Tab goes on from while no control has the focus: the control clicked last.
    QString start_;
    bool shown_ = false;
    // The member of each group that had the focus last.
    std::map<int, QString> lastInGroup_;
    QMetaObject::Connection focusWatch_;
};

}  // namespace rx
