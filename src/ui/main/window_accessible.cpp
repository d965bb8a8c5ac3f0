/*
 * Plugs two interfaces into Qt's accessibility factories: the main window's, which adds its open
 * drop lists to its painted controls, and the application's, which lists the visible menus after
 * its windows. Installation happens once per process; the other two functions set a menu's first
 * usable entry active after it shows and pass window changes on to announceControlChanges.
 */
#include "ui/main/window_accessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QMenu>
#include <QTimer>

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
    // Only direct children are searched, which is where each TempList is created.
    std::vector<QWidget*> extraChildren() const override {
        std::vector<QWidget*> extra;
        for (TempList* list : widget()->findChildren<TempList*>(Qt::FindDirectChildrenOnly))
            extra.push_back(list);
        return extra;
    }
};

// The application with its open menus beside its windows: a menu is a window of its own, whose
// parent is the application, whichever window opened it.
class ApplicationAccessible : public QAccessibleApplication {
  public:
    int childCount() const override {
        return QAccessibleApplication::childCount() + int(openMenus().size());
    }
    // Windows come first, then menus: with 2 windows and 1 open menu, index 2 is the menu and
    // index 3 gives null.
    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows) return QAccessibleApplication::child(index);
        const std::vector<QMenu*> menus = openMenus();
        if (index - windows >= int(menus.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(menus[size_t(index - windows)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // A window keeps its own index; a menu's is its place in openMenus after the windows.
        if (const int i = QAccessibleApplication::indexOfChild(child); i >= 0) return i;
        const std::vector<QMenu*> menus = openMenus();
        for (size_t i = 0; i < menus.size(); ++i)
            if (QAccessible::queryAccessibleInterface(menus[i]) == child)
                return QAccessibleApplication::childCount() + int(i);
        return -1;
    }

  private:
    // Rebuilt on each call, so the indexes follow menus as they open and close.
    static std::vector<QMenu*> openMenus() {
        std::vector<QMenu*> menus;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
                menus.push_back(menu);
        return menus;
    }
};

QAccessibleInterface* applicationInterface(const QString& key, QObject* object) {
    // Returning null leaves any other object to the remaining factories.
    if (key != QLatin1String("QApplication") || object != qApp) return nullptr;
    return new ApplicationAccessible;
}

QAccessibleInterface* windowInterface(const QString& key, QObject* object) {
    if (key != QLatin1String("rx::CMurexDlg")) return nullptr;
    auto* window = qobject_cast<CMurexDlg*>(object);
    return window ? new WindowAccessible(window) : nullptr;
}

}  // namespace

void installWindowAccessibility() {
    // A static local's initialiser runs once, so repeated calls install nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        QAccessible::installFactory(applicationInterface);
        return true;
    }();
    (void)installed;
}

void firstEntryWhenShown(QMenu& menu) {
    // The connection runs once, so only the first showing after this call is handled.
    QObject::connect(
        &menu, &QMenu::aboutToShow, &menu,
        [&menu] {
            // aboutToShow comes before the menu is shown; the zero timer waits until it is, and
            // with the menu as context the timer is dropped if the menu goes first.
            QTimer::singleShot(0, &menu, [&menu] {
                // The first entry that is not a separator and is visible and enabled; with none,
                // nothing becomes active.
                for (QAction* action : menu.actions()) {
                    if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
                        continue;
                    menu.setActiveAction(action);
                    return;
                }
            });
        },
        Qt::SingleShotConnection);
}

void announceWindowChanges(CMurexDlg& window) {
    announceControlChanges(window);
}

}  // namespace rx
