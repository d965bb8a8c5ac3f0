// Our object /org/rx240/FocusWatch (interface org.rx240.FocusWatch), which a desktop's own code
// calls with the focused window's class and instance: our KWin script, our GNOME Shell
// extension. Anyone on the bus may call; only the desktop's connection (its unique name, set as
// the desktop starts and restarts) is heard, and refused callers get AccessDenied. The watcher
// is told each change once, on its own thread.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>
#include <mutex>

#include "platform/active_window.h"

namespace rx {

class FocusWatch {
  public:
    // who: the desktop, for the refusal ("only KWin tells the focus").
    FocusWatch(ActiveWindowWatcher& watcher, QString who);
    ~FocusWatch();
    FocusWatch(const FocusWatch&) = delete;
    FocusWatch& operator=(const FocusWatch&) = delete;

    // The object on bus; false when it cannot be put there.
    bool registerOn(const QDBusConnection& bus);
    // The connection heard from now on (empty: none); what was told last is forgotten, so the
    // new one's first word is passed on.
    void setTeller(const QString& uniqueName);

  private:
    bool handle(const QDBusMessage& message, const QDBusConnection& connection);
    void tell(const QString& app, const QString& instance);

    ActiveWindowWatcher& watcher_;
    QString who_;
    QDBusConnection bus_{QStringLiteral("rx240-focus-watch-unregistered")};
    bool registered_ = false;
    mutable std::mutex tellerMutex_;  // read by calls on QtDBus's thread
    QString teller_;
    QString last_, lastInstance_;
};

// A call that waits a second at most and never starts a service.
QDBusMessage callWithinASecond(const QDBusConnection& bus, const QString& service,
                               const QString& path, const QString& interface, const QString& method,
                               const QVariantList& args = {});

}  // namespace rx
