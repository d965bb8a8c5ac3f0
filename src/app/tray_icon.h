// TrayIcon: the program's icon in the desktop's notification area, with its menu, and the
// Notifier that hands notices to the desktop.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "device/notifier.h"

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace rx {

class StatusNotifierItem;
class MenuExport;
class XEmbedWatch;
class TrayBalloon;

// The notification area: the icon with its menu, and where notices go. The icon goes into a
// StatusNotifierItem host (over D-Bus) or an XEmbed tray, whichever the desktop has; one that
// comes after the program started is taken when it comes. Notices go to the desktop's
// notification service, the same way whatever the area; an XEmbed tray without such a service
// gets a balloon at the icon, and without any of them they go nowhere.
class TrayIcon : public QObject, public Notifier {
    Q_OBJECT
  public:
    enum class Area { None, StatusNotifier, XEmbed };

    // The icon on the session bus's desktop, when the desktop has a notification area.
    explicit TrayIcon(const QString& exitText, QObject* parent = nullptr);
    TrayIcon(const QString& exitText, const QDBusConnection& bus, QObject* parent = nullptr);
    ~TrayIcon() override;

    bool available() const { return area_ != Area::None; }
    Area area() const { return area_; }
    void notify(const Balloon& balloon) override;
    // Extra menu entries above "Exit" (the virtual mouse's own buttons).
    void addMenuEntry(const QString& text, std::function<void()> action);
    // An entry with a tick; toggled gets the new state and says whether it took.
    QAction* addCheckableEntry(const QString& text, bool checked,
                               std::function<bool(bool)> toggled);
    void addMenuSeparator();
    void hide();

    QMenu* menu() const { return menu_.get(); }
    // The menu's last entry, before which the others go.
    QAction* exitAction() const { return exit_; }
    // The balloon of an XEmbed tray without a notification service; null before the first.
    TrayBalloon* balloon() const { return balloon_.get(); }

  signals:
    void leftClicked();
    void exitChosen();
    // A notification area came after the start and the icon is in it now.
    void appeared();

  private slots:
    // The watcher of StatusNotifierItems came, or its host did.
    void checkStatusNotifierHost();

  private:
    void watchForArea();
    void showStatusNotifierItem();
    void registerWithWatcher();
    void removeStatusNotifierItem();
    void checkXEmbedTray();
    void showXEmbedIcon();
    void iconPlaced();
    bool notifyDesktop(const Balloon& balloon);
    void showBalloon(const Balloon& balloon);

    QDBusConnection bus_;
    Area area_ = Area::None;
    std::unique_ptr<QMenu> menu_;
    QAction* exit_ = nullptr;
    QSystemTrayIcon* icon_ = nullptr;
    StatusNotifierItem* item_ = nullptr;
    MenuExport* menuExport_ = nullptr;
    QString itemService_;
    std::unique_ptr<XEmbedWatch> xembed_;
    bool xembedCheckQueued_ = false;
    bool iconPlaced_ = false;
    std::unique_ptr<TrayBalloon> balloon_;
    unsigned lastDesktopId_ = 0;
};

}  // namespace rx
