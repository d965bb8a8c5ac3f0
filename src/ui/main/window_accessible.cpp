#include "ui/main/window_accessible.h"

#include <QAccessible>

#include "ui/main/murex_dlg.h"
#include "ui/main/temp_list.h"
#include "ui/main/window_keyboard.h"

namespace rx {

namespace {

// The window's painted controls, and its open drop lists over them.
class WindowAccessible : public ControlsAccessible {
  public:
    explicit WindowAccessible(CMurexDlg* window)
        : ControlsAccessible(window, window->keyboard(), QAccessible::Window) {}

  protected:
    std::vector<QWidget*> extraChildren() const override {
        std::vector<QWidget*> lists;
        for (TempList* list : widget()->findChildren<TempList*>(Qt::FindDirectChildrenOnly))
            lists.push_back(list);
        return lists;
    }
};

QAccessibleInterface* windowInterface(const QString& key, QObject* object) {
    if (key != QLatin1String("rx::CMurexDlg")) return nullptr;
    auto* window = qobject_cast<CMurexDlg*>(object);
    return window ? new WindowAccessible(window) : nullptr;
}

}  // namespace

void installWindowAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    (void)installed;
}

void announceWindowChanges(CMurexDlg& window) {
    announceControlChanges(window);
}

}  // namespace rx
