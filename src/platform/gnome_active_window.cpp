/*
 * Follows the focused application on GNOME Shell through FocusWatch, accepting only calls from the
 * Shell's current bus connection. At start the watcher asks the bus daemon who owns
 * org.gnome.Shell and makes that the teller. A service watcher then resets the teller whenever
 * that owner changes, and only after that is the object registered. gnomeExtensionState asks the
 * Shell itself about the extension's uuid, with each question bounded to a second.
 */
#include "platform/gnome_active_window.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QVariantMap>

#include "platform/focus_watch.h"

namespace rx {

namespace {

const QString kShell = QStringLiteral("org.gnome.Shell");

QString shellOwner(const QDBusConnection& bus) {
    const QDBusMessage reply = callWithinASecond(
        bus, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"), {kShell});
    // An error, a time-out or an unowned name all give an empty owner, which makes FocusWatch
    // refuse every call until an owner appears.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().toString();
}

class GnomeShellActiveWindowWatcher final : public ActiveWindowWatcher {
  public:
    explicit GnomeShellActiveWindowWatcher(const QDBusConnection& bus)
        : bus_(bus), watch_(*this, QStringLiteral("GNOME Shell")) {}

    bool start() {
        if (!bus_.isConnected()) return false;
        watch_.setTeller(shellOwner(bus_));
        // A Shell that restarts (X11's Alt+F2 r) is another connection: only the new one is
        // heard.
        auto* restarts =
            new QDBusServiceWatcher(kShell, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(restarts, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) {
                    // The new owner arrives here, or an empty name when the Shell leaves, so each
                    // Shell connection is heard only while it owns the name.
                    watch_.setTeller(owner);
                });
        // Registration comes last, so the first call is already judged against the teller. When it
        // fails, start returns false and makeGnomeShellActiveWindowWatcher drops the watcher
        // together with its service watcher child.
        return watch_.registerOn(bus_);
    }

  private:
    QDBusConnection bus_;
    FocusWatch watch_;
};

}  // namespace

GnomeExtension gnomeExtensionState(const QDBusConnection& bus) {
    if (!bus.isConnected()) return GnomeExtension::Missing;
    const QDBusMessage reply = callWithinASecond(bus, kShell, QStringLiteral("/org/gnome/Shell"),
                                                 QStringLiteral("org.gnome.Shell.Extensions"),
                                                 QStringLiteral("GetExtensionInfo"),
                                                 {QString::fromLatin1(kGnomeExtensionUuid)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return GnomeExtension::Missing;
    // The info is an a{sv} dictionary; an empty map means the Shell has no extension with that
    // uuid.
    const QVariantMap info = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    if (info.isEmpty()) return GnomeExtension::Missing;
    // 1 is enabled (GNOME 43, 44) or active (45 and later); every other state is there but
    // not running.
    const QVariant state = info.value(QStringLiteral("state"));
    // The state is compared as a number. A state of 1.0 gives Enabled, 2.0 gives Installed, and a
    // missing key reads as 0, which also gives Installed.
    return state.toDouble() == 1 ? GnomeExtension::Enabled : GnomeExtension::Installed;
}

std::unique_ptr<ActiveWindowWatcher> makeGnomeShellActiveWindowWatcher(const QDBusConnection& bus) {
    auto watcher = std::make_unique<GnomeShellActiveWindowWatcher>(bus);
    if (!watcher->start()) return nullptr;
    return watcher;
}

}  // namespace rx
