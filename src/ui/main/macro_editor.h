// The macro half of page 2: the macro list, the event list with its recorder, the name and
// loop times boxes, the mouse event drop list, and New / Delete / Confirm. It edits the event
// list and the record's macro slots; record.ini changes only on New, Delete and Confirm.
#pragma once

#include <QPoint>
#include <QString>
#include <memory>

#include "ui/main/page.h"

class QLineEdit;
class QListWidget;
class QPainter;

namespace rx {

class MacroStore;
class TempList;

class MacroEditor {
  public:
    MacroEditor(const PageContext& context, const QString& recordIniPath);
    ~MacroEditor();
    MacroEditor(const MacroEditor&) = delete;
    MacroEditor& operator=(const MacroEditor&) = delete;

    // Page 2 is shown: the child controls are made and the macro list is loaded.
    void build();
    // The macro half's captions and its text buttons in their hover state.
    void paint(QPainter& painter) const;
    // Start and Stop Recording, New, Delete, Confirm, the mouse event box; a click elsewhere
    // closes the open drop list first. True when one of its controls took the click.
    bool click(QPoint point);

    // Hover targets: New, Delete, Confirm (0-2), or -1.
    int hoverTarget(QPoint point) const;
    void setHot(int target);
    bool clearHot();

    // Leaving the page: the child controls go, a recording ends without a message, entries
    // not confirmed are dropped. Nothing is written.
    void teardown();

    bool recording() const;
    MacroStore& store();

    // Its controls for the keyboard and assistive technology, in their order: the lists and
    // boxes are its real child controls.
    void appendControls(PaintedControls& controls) const;
    void closeDropList();

    // Ids of the child controls, as the main window numbers them.
    static constexpr int kLoopTimesBoxId = 149;
    static constexpr int kMacroNameBoxId = 150;
    static constexpr int kMacroListId = 151;
    static constexpr int kEventListId = 152;
    static constexpr int kMouseEventListId = 154;

    // The child controls while the page is shown, else null.
    QListWidget* macroList() const;
    QListWidget* eventList() const;
    QLineEdit* macroNameBox() const;
    QLineEdit* loopTimesBox() const;
    // The mouse event drop list while it is open.
    TempList* mouseEventList() const;
    // What the mouse event box shows: the event inserted last.
    QString mouseEventText() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace rx
