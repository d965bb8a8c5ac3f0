// logind's PrepareForSleep on a private bus standing in for the system bus: waking is told
// once per wake, going to sleep is not, and a bus without logind tells nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "platform/sleep_watch.h"

namespace rx {
namespace {

// Receives a signal of its own sent after the others: the bus keeps a sender's order, so once
// it is here everything sent before it has been handled.
class Marker : public QObject {
    Q_OBJECT
  public:
    int seen = 0;
  public slots:
    void mark() { ++seen; }
};

QCoreApplication& coreApp() {
    static int argc = 1;
    static char name[] = "test_sleep_watch";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        if (QCoreApplication::instance()) return QCoreApplication::instance();
        return new QCoreApplication(argc, argv);
    }();
    return *app;
}

TEST(SleepWatch, TellsEachWakeAndNothingElse) {
    coreApp();
    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!bus.waitForStarted()) GTEST_SKIP() << "no dbus-daemon (apt-get install dbus)";
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.canReadLine(); }, 10000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    QDBusConnection watched = QDBusConnection::connectToBus(address, "sleep-watched");
    QDBusConnection logind = QDBusConnection::connectToBus(address, "sleep-logind");
    ASSERT_TRUE(watched.isConnected() && logind.isConnected());

    SleepWatch watch(watched);
    QSignalSpy resumed(&watch, &SleepWatch::resumed);
    // The bus takes a connection's messages in order: once a call made after the watch's
    // match rule is answered, the rule is in place, and no signal sent now can pass it by.
    const auto settled = [&] {
        return watched.interface()->isServiceRegistered("org.freedesktop.DBus").isValid();
    };
    ASSERT_TRUE(settled());
    const auto prepare = [&](bool sleeping, const QString& interface) {
        QDBusMessage signal =
            QDBusMessage::createSignal("/org/freedesktop/login1", interface, "PrepareForSleep");
        signal << sleeping;
        ASSERT_TRUE(logind.send(signal));
    };
    // Going to sleep, then back: one wake.
    prepare(true, "org.freedesktop.login1.Manager");
    prepare(false, "org.freedesktop.login1.Manager");
    ASSERT_TRUE(QTest::qWaitFor([&] { return resumed.count() == 1; }, 10000));
    // The same signal name on another interface is not logind's; a second wake is told again.
    prepare(false, "example.other.Manager");
    prepare(true, "org.freedesktop.login1.Manager");
    prepare(false, "org.freedesktop.login1.Manager");
    Marker marker;
    ASSERT_TRUE(
        watched.connect(QString(), "/test", "example.test.Marker", "Mark", &marker, SLOT(mark())));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(logind.send(QDBusMessage::createSignal("/test", "example.test.Marker", "Mark")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker.seen == 1; }, 10000));
    EXPECT_EQ(resumed.count(), 2);
    QDBusConnection::disconnectFromBus("sleep-watched");
    QDBusConnection::disconnectFromBus("sleep-logind");
    bus.terminate();
    bus.waitForFinished();
}

}  // namespace
}  // namespace rx

#include "test_sleep_watch.moc"
