#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "app/tray.h"
#include "app_fixture.h"

namespace rx {
namespace {

// Stands in for the desktop's notification service on a private bus.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    struct Call {
        QString summary;
        QString body;
        uint replaces;
        int timeout;
    };
    QMutex mutex;
    std::vector<Call> calls;

  public slots:
    uint Notify(const QString&, uint replaces, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int timeout) {
        QMutexLocker lock(&mutex);
        calls.push_back({summary, body, replaces, timeout});
        return 40 + static_cast<uint>(calls.size());
    }
};

TEST(DesktopNotices, WithoutNotificationAreaBalloonsGoToTheNotificationService) {
    test::widgetsApp();
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

    // The service answers from a thread of its own: the tray's call blocks the main thread.
    QThread serviceThread;
    serviceThread.start();
    FakeNotifications service;
    service.moveToThread(&serviceThread);
    QDBusConnection serviceBus = QDBusConnection::connectToBus(address, "fake-notifications");
    ASSERT_TRUE(serviceBus.isConnected());
    ASSERT_TRUE(serviceBus.registerObject("/org/freedesktop/Notifications", &service,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serviceBus.registerService("org.freedesktop.Notifications"));

    {
        TrayIcon tray("Exit");
        ASSERT_FALSE(tray.available()) << "the offscreen platform has no notification area";
        tray.notify({"Switch to key matrix 2", "Info", 5000});
        tray.notify({"The system did not detect the gaming mouse!", "Warning", 100});
    }
    QMutexLocker lock(&service.mutex);
    ASSERT_EQ(service.calls.size(), 2u);
    EXPECT_EQ(service.calls[0].summary, "Info");
    EXPECT_EQ(service.calls[0].body, "Switch to key matrix 2");
    EXPECT_EQ(service.calls[0].replaces, 0u);
    // The second notice replaces the first, as a balloon would.
    EXPECT_EQ(service.calls[1].replaces, 41u);
    EXPECT_EQ(service.calls[1].summary, "Warning");
    EXPECT_EQ(service.calls[1].body, "The system did not detect the gaming mouse!");
    // Both stay as long as the desktop keeps its notices (-1), also the one that asked for a
    // tenth of a second.
    EXPECT_EQ(service.calls[0].timeout, -1);
    EXPECT_EQ(service.calls[1].timeout, -1);
    lock.unlock();

    serviceBus.unregisterService("org.freedesktop.Notifications");
    QDBusConnection::disconnectFromBus("fake-notifications");
    serviceThread.quit();
    serviceThread.wait();
    bus.kill();
    bus.waitForFinished();
}

}  // namespace
}  // namespace rx

#include "test_desktop_notices.moc"
