// The drop-down lists of the main window: short-lived child lists that open over the page at
// fixed rectangles, white on black like the rest of the skin. The row under the pointer is
// selected as it moves; a press on a row picks it.
#pragma once

#include <QListWidget>
#include <QStringList>

#include "skin/layout.h"

namespace rx {

class TempList : public QListWidget {
    Q_OBJECT
  public:
    // Rows share the box's height evenly, within what a line of the font needs; a list with
    // more rows than fit scrolls with the wheel.
    TempList(QWidget* window, const layout::Box& box, const QStringList& entries, const QFont& font,
             int id);

    int id() const { return id_; }
    // Client rectangle of a row in the window, as it shows now.
    QRect rowRect(int row) const;
    // Hides at once and is deleted once the event in progress is done, as a list may be
    // closed from its own press.
    void destroy();

    // The keyboard: a row is highlighted as the pointer over it highlights it (hovered), and
    // the highlighted row picked as a press on it picks it.
    void highlight(int row);
    // A row shown highlighted where the list opens, without the hover's consequences.
    void preselect(int row);
    // Up, Down, Page Up, Page Down, Home, End move the highlight; Space and Enter pick the
    // highlighted row. True when the key did one of these.
    bool navigate(int key);

  signals:
    void hovered(int row);
    void picked(int row);

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void showCurrent(int row);

    int id_;
    int rowHeight_;
};

}  // namespace rx
