/*
 * Listens for logind's PrepareForSleep on the given bus and reports only waking, as resumed().
 */
#include "platform/sleep_watch.h"

namespace rx {

SleepWatch::SleepWatch(const QDBusConnection& bus, QObject* parent) : QObject(parent) {
    QDBusConnection(bus).connect(QString(), QStringLiteral("/org/freedesktop/login1"),
                                 QStringLiteral("org.freedesktop.login1.Manager"),
                                 QStringLiteral("PrepareForSleep"), this,
                                 SLOT(prepareForSleep(bool)));
}

void SleepWatch::prepareForSleep(bool sleeping) {
    // PrepareForSleep carries true before sleep and false once awake, so only false is passed on.
    if (!sleeping) emit resumed();
}

}  // namespace rx
