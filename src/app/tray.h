// The notification area: the icon with its menu, and where balloons go. Without a
// notification area the balloons go to the desktop's notification service, and without that
// nowhere.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "device/notices.h"

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace rx {

class Notifier {
  public:
    virtual ~Notifier() = default;
    virtual void notify(const Balloon& balloon) = 0;
};

class TrayIcon : public QObject, public Notifier {
    Q_OBJECT
  public:
    // Shows the icon when the desktop has a notification area.
    TrayIcon(const QString& exitText, QObject* parent = nullptr);
    ~TrayIcon() override;

    bool available() const { return icon_ != nullptr; }
    void notify(const Balloon& balloon) override;
    // Extra menu entries above "Exit" (the virtual mouse's own buttons).
    void addMenuEntry(const QString& text, std::function<void()> action);
    // An entry with a tick; toggled gets the new state and says whether it took.
    QAction* addCheckableEntry(const QString& text, bool checked,
                               std::function<bool(bool)> toggled);
    void addMenuSeparator();
    void hide();

  signals:
    void leftClicked();
    void exitChosen();

  private:
    void notifyDesktop(const Balloon& balloon);

    QSystemTrayIcon* icon_ = nullptr;
    std::unique_ptr<QMenu> menu_;
    QAction* exit_ = nullptr;
    unsigned lastDesktopId_ = 0;
};

// Where the icon's picture comes from: our own, drawn when the resource is missing.
QIcon applicationIcon();

}  // namespace rx
