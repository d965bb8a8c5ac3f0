// What the main window asks of the page it shows: paint it, take clicks in their order, hover,
// and be torn down. The window keeps the lifecycle and the shared controls; a page keeps its
// own controls and lists.
#pragma once

#include <QPoint>
#include <functional>

#include "profile/profile_record.h"
#include "profile/str_ini.h"
#include "profile/ui_texts.h"
#include "ui/main/page_controls.h"

class QPainter;
class QWidget;

namespace rx {

class ButtonDialogs;
class MainCanvas;
class Messages;
class TempList;

// What every page works on; all of it outlives the page.
struct PageContext {
    QWidget* window = nullptr;
    MainCanvas* canvas = nullptr;
    ProfileRecord* record = nullptr;
    ButtonCaptions* captions = nullptr;
    const UiTexts* texts = nullptr;
    Messages* messages = nullptr;
    // The popups; without them the entries that open one change nothing.
    ButtonDialogs* dialogs = nullptr;
    // The sensor type the mouse reported, which chooses the DPI table.
    std::function<int()> sensorType;
};

class Page {
  public:
    virtual ~Page() = default;

    // Every control of the page in its current state, over the background.
    virtual void paint(QPainter& painter) = 0;
    // A click on the page: first the open lists close unless it is on them or their box, then
    // the page's controls in their order. True when a control took it.
    virtual bool click(QPoint point) = 0;

    // Hover targets of the page: an id, or -1 where there is none.
    virtual int hoverTarget(QPoint) const { return -1; }
    virtual void setHot(int) {}
    // Every hot target back to normal; false when none was hot.
    virtual bool clearHot() { return false; }

    // The page's child controls and open lists go; the record keeps every value.
    virtual void teardown() = 0;

    // The page's controls in the order the keyboard goes through them, as they are now.
    virtual PaintedControls controls() const = 0;
    // The drop list that keys go to while it is open, or null.
    virtual TempList* openList() const { return nullptr; }
    // A key for the open list (the arrows, Home, End, Space, Enter); true when it took it.
    virtual bool listKey(int key);
    // Every open drop list closes, as a click elsewhere closes it.
    virtual void closeLists() {}
};

}  // namespace rx
