#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QMenu>
#include <QMutex>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <atomic>

#include "app/tray_balloon.h"
#include "app/tray_icon.h"
#include "skin/app_icon.h"
#include "support/window_fixture.h"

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
        QString appName;
        QString appIcon;
        QImage image;  // the image-data hint
    };
    QMutex mutex;
    std::vector<Call> calls;

  public slots:
    uint Notify(const QString& appName, uint replaces, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList&,
                const QVariantMap& hints, int timeout) {
        QMutexLocker lock(&mutex);
        calls.push_back({summary, body, replaces, timeout, appName, appIcon, imageHint(hints)});
        return 40 + static_cast<uint>(calls.size());
    }

  private:
    // (iiibiiay): width, height, row stride, alpha, bits per sample, channels, RGBA bytes.
    static QImage imageHint(const QVariantMap& hints) {
        if (!hints.contains("image-data")) return {};
        const QDBusArgument arg = hints.value("image-data").value<QDBusArgument>();
        int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
        bool alpha = false;
        QByteArray data;
        arg.beginStructure();
        arg >> width >> height >> stride >> alpha >> bits >> channels >> data;
        arg.endStructure();
        if (bits != 8 || channels != 4 || !alpha || data.size() < stride * height) return {};
        return QImage(reinterpret_cast<const uchar*>(data.constData()), width, height, stride,
                      QImage::Format_RGBA8888)
            .copy();
    }
};

// Stands in for the desktop's StatusNotifierWatcher, with its host.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  public:
    std::atomic<bool> host{true};
    bool hostRegistered() const { return host; }
    int protocolVersion() const { return 0; }
    QStringList items() const {
        QMutexLocker lock(&mutex_);
        return items_;
    }

  public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        QMutexLocker lock(&mutex_);
        items_ << service;
    }
    void RegisterStatusNotifierHost(const QString&) {}

  signals:
    void StatusNotifierHostRegistered();

  private:
    mutable QMutex mutex_;
    QStringList items_;
};

// Counts the menu's layout changes as a host hears them.
class LayoutListener : public QObject {
    Q_OBJECT
  public:
    std::vector<uint> revisions;
  public slots:
    void layoutUpdated(uint revision, int) { revisions.push_back(revision); }
};

// A session bus of our own, without the machine's activatable services, and the desktop's
// side of it: services answering from a thread of their own (the tray's calls block the main
// thread) and a host that calls the icon.
class PrivateDesktop {
  public:
    PrivateDesktop() {
        static int instances = 0;
        suffix_ = QString::number(++instances);
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) return;
        const QString config = dir_.filePath("bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
            "<auth>EXTERNAL</auth><policy context=\"default\">"
            "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
            "<allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        daemon_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address"});
        if (!daemon_.waitForReadyRead(5000)) return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        services_ = QDBusConnection::connectToBus(address_, "desktop-services-" + suffix_);
        host_ = QDBusConnection::connectToBus(address_, "desktop-host-" + suffix_);
        thread_.start();
        notifications.moveToThread(&thread_);
        watcher.moveToThread(&thread_);
    }
    ~PrivateDesktop() {
        services_.unregisterObject("/org/freedesktop/Notifications");
        services_.unregisterObject("/StatusNotifierWatcher");
        // Back to the main thread, where they end.
        QThread* main = QThread::currentThread();
        inServiceThread([&] {
            notifications.moveToThread(main);
            watcher.moveToThread(main);
            return true;
        });
        QDBusConnection::disconnectFromBus("desktop-services-" + suffix_);
        QDBusConnection::disconnectFromBus("desktop-host-" + suffix_);
        QDBusConnection::disconnectFromBus("desktop-app-" + suffix_);
        thread_.quit();
        thread_.wait();
        daemon_.kill();
        daemon_.waitForFinished();
    }
    bool up() const { return services_.isConnected() && host_.isConnected(); }
    // The program's own connection.
    QDBusConnection app() {
        return QDBusConnection::connectToBus(address_, "desktop-app-" + suffix_);
    }

    bool startNotifications() {
        return inServiceThread([this] {
            return services_.registerObject("/org/freedesktop/Notifications", &notifications,
                                            QDBusConnection::ExportAllSlots) &&
                   services_.registerService("org.freedesktop.Notifications");
        });
    }
    bool startWatcher() {
        return inServiceThread([this] {
            return services_.registerObject("/StatusNotifierWatcher", &watcher,
                                            QDBusConnection::ExportAllSlots |
                                                QDBusConnection::ExportAllSignals |
                                                QDBusConnection::ExportAllProperties) &&
                   services_.registerService("org.kde.StatusNotifierWatcher");
        });
    }
    void hostComes() {
        QMetaObject::invokeMethod(
            &watcher,
            [this] {
                watcher.host = true;
                emit watcher.StatusNotifierHostRegistered();
            },
            Qt::BlockingQueuedConnection);
    }

    // A call from the host to the icon's item; the program answers it on the main thread.
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args = {}) {
        const QStringList items = watcher.items();
        QDBusMessage m = QDBusMessage::createMethodCall(items.isEmpty() ? QString() : items.last(),
                                                        path, interface, method);
        m.setArguments(args);
        QDBusPendingCall pending = host_.asyncCall(m, 5000);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 6000)) return {};
        return pending.reply();
    }
    QDBusConnection& host() { return host_; }

  private:
    QTemporaryDir dir_;
    QString suffix_;
    QProcess daemon_;
    QString address_;
    QThread thread_;
    QDBusConnection services_{QString()};
    QDBusConnection host_{QString()};

  public:
    // Gone before the connections they are registered on.
    FakeNotifications notifications;
    FakeWatcher watcher;

  private:
    // Objects are registered where they answer, so that their signals go out from there.
    bool inServiceThread(const std::function<bool()>& f) {
        bool done = false;
        QMetaObject::invokeMethod(
            &watcher, [&] { done = f(); }, Qt::BlockingQueuedConnection);
        return done;
    }
};

// The menu as the host reads it: each entry's label ("-" for a separator) and properties.
struct MenuEntry {
    int id = 0;
    QVariantMap properties;
    QString label() const {
        return properties.value("type") == "separator" ? "-" : properties.value("label").toString();
    }
};
std::vector<MenuEntry> menuEntries(PrivateDesktop& desktop, uint* revision = nullptr) {
    const QDBusMessage reply =
        desktop.call("/MenuBar", "com.canonical.dbusmenu", "GetLayout", {0, -1, QStringList()});
    std::vector<MenuEntry> entries;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) return entries;
    if (revision) *revision = reply.arguments()[0].toUInt();
    const QDBusArgument root = reply.arguments()[1].value<QDBusArgument>();
    int id = 0;
    QVariantMap properties;
    root.beginStructure();
    root >> id >> properties;
    root.beginArray();
    while (!root.atEnd()) {
        QDBusVariant v;
        root >> v;
        const QDBusArgument child = v.variant().value<QDBusArgument>();
        MenuEntry e;
        child.beginStructure();
        child >> e.id >> e.properties;
        child.endStructure();
        entries.push_back(e);
    }
    root.endArray();
    root.endStructure();
    return entries;
}
// A click as a host sends it in a group: (isvu).
struct HostMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
QDBusArgument& operator<<(QDBusArgument& a, const HostMenuEvent& e) {
    a.beginStructure();
    a << e.id << e.eventId << e.data << e.timestamp;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, HostMenuEvent& e) {
    a.beginStructure();
    a >> e.id >> e.eventId >> e.data >> e.timestamp;
    a.endStructure();
    return a;
}

QStringList labels(const std::vector<MenuEntry>& entries) {
    QStringList l;
    for (const MenuEntry& e : entries) l << e.label();
    return l;
}
int entryId(const std::vector<MenuEntry>& entries, const QString& label) {
    for (const MenuEntry& e : entries)
        if (e.label() == label) return e.id;
    return -1;
}

// (iiay) pixmaps of the item, ARGB32 in network byte order.
std::vector<QImage> itemPixmaps(const QDBusArgument& arg) {
    std::vector<QImage> images;
    arg.beginArray();
    while (!arg.atEnd()) {
        int width = 0, height = 0;
        QByteArray argb;
        arg.beginStructure();
        arg >> width >> height >> argb;
        arg.endStructure();
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y,
                               qFromBigEndian<quint32>(argb.constData() + 4 * (y * width + x)));
        images.push_back(image);
    }
    arg.endArray();
    return images;
}

// The program's icon, as notices carry it; and the notification area's own.
QImage ourIcon(int size, QImage::Format format) {
    return applicationIcon().pixmap(QSize(size, size), 1.0).toImage().convertToFormat(format);
}
QImage ourTrayIcon(int size, QImage::Format format) {
    return trayIcon().pixmap(QSize(size, size), 1.0).toImage().convertToFormat(format);
}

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

// A notice before the notification area comes and one after it look the same at the desktop,
// and the later one replaces the earlier.
TEST(DesktopNotices, NoticesWithAndWithoutTheAreaComeAlikeEachReplacingTheLast) {
    test::widgetsApp();
    PrivateDesktop desktop;
    if (!desktop.up()) GTEST_SKIP() << "no dbus-daemon";
    ASSERT_TRUE(desktop.startNotifications());
    TrayIcon tray("Exit", desktop.app());
    ASSERT_FALSE(tray.available());
    tray.notify({"Switch to key matrix 2", "Info", 5000});
    ASSERT_TRUE(desktop.startWatcher());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.available(); }, 5000));
    ASSERT_EQ(tray.area(), TrayIcon::Area::StatusNotifier);
    tray.notify({"Switch report rate into 500HZ", "Info", 5000});
    tray.notify({"The system did not detect the gaming mouse!", "Warning", 100});

    QMutexLocker lock(&desktop.notifications.mutex);
    const auto& calls = desktop.notifications.calls;
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].body, "Switch report rate into 500HZ");
    const QImage icon = ourIcon(64, QImage::Format_RGBA8888);
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].appName, "RX-240");
        EXPECT_EQ(calls[i].appIcon, "rx240");
        EXPECT_EQ(calls[i].image, icon);
        EXPECT_EQ(calls[i].timeout, -1);
        EXPECT_EQ(calls[i].replaces, i == 0 ? 0u : 40u + static_cast<uint>(i));
    }
}

enum class AreaComes { Watcher, HostOfWatcher };
struct LateAreaCase {
    AreaComes comes;
    bool userActed;  // a click in the window before the area came
};

class LateNotificationArea : public testing::TestWithParam<LateAreaCase> {};

// At login the program may start before the panel: the icon goes into the area once it comes,
// with the menu built before, and the window shown for want of it goes there too.
TEST_P(LateNotificationArea, TheIconGoesInWhenItComesAndTheWindowLivesThere) {
    const LateAreaCase c = GetParam();
    test::WindowFixture f;
    PrivateDesktop desktop;
    if (!desktop.up()) GTEST_SKIP() << "no dbus-daemon";
    if (c.comes == AreaComes::HostOfWatcher) {
        desktop.watcher.host = false;
        ASSERT_TRUE(desktop.startWatcher());
    }
    TrayIcon tray("Exit", desktop.app());
    ASSERT_FALSE(tray.available());
    int dpiPresses = 0;
    tray.addMenuEntry("Virtual RX-240: DPI stage 2", [&] { ++dpiPresses; });
    tray.addMenuSeparator();
    tray.addCheckableEntry("Start with the desktop", false, [](bool) { return true; });

    // As the application starts it: the window shown, with the tray's signals connected.
    CMurexDlg& w = f.start(tray.available());
    QObject::connect(&tray, &TrayIcon::appeared, &w, &CMurexDlg::onTrayAppeared);
    QObject::connect(&tray, &TrayIcon::leftClicked, &w, &CMurexDlg::onTrayClick);
    w.bringForward();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowType(), Qt::Window);
    if (c.userActed) QTest::mouseClick(&w, Qt::RightButton, {}, QPoint(440, 600));
    QSignalSpy appeared(&tray, &TrayIcon::appeared);

    if (c.comes == AreaComes::Watcher)
        ASSERT_TRUE(desktop.startWatcher());
    else
        desktop.hostComes();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.watcher.items().isEmpty(); }, 5000));
    EXPECT_TRUE(tray.available());
    EXPECT_EQ(appeared.size(), 1);
    EXPECT_TRUE(desktop.watcher.items().first().startsWith("org.kde.StatusNotifierItem-"));
    // Left alone, the window goes into the area; being worked in, it stays.
    EXPECT_EQ(w.isVisible(), c.userActed);

    EXPECT_EQ(labels(menuEntries(desktop)),
              QStringList({"Virtual RX-240: DPI stage 2", "-", "Start with the desktop", "Exit"}));
    desktop.call("/MenuBar", "com.canonical.dbusmenu", "Event",
                 {entryId(menuEntries(desktop), "Virtual RX-240: DPI stage 2"), "clicked",
                  QVariant::fromValue(QDBusVariant(0)), 0u});
    EXPECT_TRUE(QTest::qWaitFor([&] { return dpiPresses == 1; }, 2000));

    // A left click on the icon shows the window, as with an area from the start, and hiding
    // puts it back into the area rather than minimising it.
    desktop.call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {0, 0});
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isVisible(); }, 2000));
    QTest::mouseClick(&w, Qt::LeftButton, {}, MainCanvas::rect(SharedControl::Hide).center());
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_EQ(w.windowType(), Qt::Tool);
    desktop.call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {0, 0});
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isVisible(); }, 2000));
    EXPECT_EQ(w.windowType(), Qt::Tool);
}

INSTANTIATE_TEST_SUITE_P(Tray, LateNotificationArea,
                         testing::Values(LateAreaCase{AreaComes::Watcher, false},
                                         LateAreaCase{AreaComes::Watcher, true},
                                         LateAreaCase{AreaComes::HostOfWatcher, false}));

TEST(Tray, TheItemShowsOurNameToolTipAndPicture) {
    test::widgetsApp();
    PrivateDesktop desktop;
    if (!desktop.up()) GTEST_SKIP() << "no dbus-daemon";
    ASSERT_TRUE(desktop.startWatcher());
    TrayIcon tray("Exit", desktop.app());
    ASSERT_EQ(tray.area(), TrayIcon::Area::StatusNotifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.watcher.items().isEmpty(); }, 5000));

    const QDBusMessage reply =
        desktop.call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll",
                     {"org.kde.StatusNotifierItem"});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QVariantMap p = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    EXPECT_EQ(p.value("Title").toString(), "RX-240");
    EXPECT_EQ(p.value("Id").toString(), "rx240");
    EXPECT_EQ(p.value("Status").toString(), "Active");
    EXPECT_EQ(p.value("Menu").value<QDBusObjectPath>().path(), "/MenuBar");

    // (sa(iiay)ss): icon name, pictures, title, text.
    const QDBusArgument tip = p.value("ToolTip").value<QDBusArgument>();
    QString tipIcon, tipTitle, tipText;
    tip.beginStructure();
    tip >> tipIcon;
    itemPixmaps(tip);
    tip >> tipTitle >> tipText;
    tip.endStructure();
    EXPECT_EQ(tipTitle, "Gaming mouse setting");

    const std::vector<QImage> pixmaps = itemPixmaps(p.value("IconPixmap").value<QDBusArgument>());
    const auto at32 = std::find_if(pixmaps.begin(), pixmaps.end(),
                                   [](const QImage& i) { return i.width() == 32; });
    ASSERT_NE(at32, pixmaps.end());
    EXPECT_EQ(*at32, ourTrayIcon(32, QImage::Format_ARGB32));
}

// The menu over D-Bus runs the entries: a tick shows what the entry's action made of it, and
// the host hears of the change.
TEST(Tray, TheMenuOverDBusRunsEntriesAndShowsTheirTicks) {
    test::widgetsApp();
    PrivateDesktop desktop;
    if (!desktop.up()) GTEST_SKIP() << "no dbus-daemon";
    ASSERT_TRUE(desktop.startWatcher());
    TrayIcon tray("Exit", desktop.app());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.watcher.items().isEmpty(); }, 5000));
    LayoutListener listener;
    ASSERT_TRUE(desktop.host().connect(desktop.watcher.items().first(), "/MenuBar",
                                       "com.canonical.dbusmenu", "LayoutUpdated", &listener,
                                       SLOT(layoutUpdated(uint, int))));
    // An entry added while the icon is shown reaches the host as well.
    bool allow = true;
    tray.addCheckableEntry("Start with the desktop", false, [&](bool) { return allow; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.revisions.empty(); }, 2000));
    EXPECT_EQ(labels(menuEntries(desktop)), QStringList({"Start with the desktop", "Exit"}));

    struct Step {
        bool allowed;
        int tick;
    };
    // Allowed it turns on, then off; refused it stays as it is.
    for (const Step& s : {Step{true, 1}, Step{false, 1}, Step{true, 0}}) {
        SCOPED_TRACE(s.allowed);
        allow = s.allowed;
        uint before = 0;
        const int id = entryId(menuEntries(desktop, &before), "Start with the desktop");
        ASSERT_GT(id, 0);
        desktop.call("/MenuBar", "com.canonical.dbusmenu", "Event",
                     {id, "clicked", QVariant::fromValue(QDBusVariant(0)), 0u});
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener.revisions.back() > before; }, 2000));
        uint after = 0;
        const auto entries = menuEntries(desktop, &after);
        EXPECT_GT(after, before);
        EXPECT_EQ(listener.revisions.back(), after);
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [id](const MenuEntry& e) { return e.id == id; });
        ASSERT_NE(it, entries.end());
        EXPECT_EQ(it->properties.value("toggle-type").toString(), "checkmark");
        EXPECT_EQ(it->properties.value("toggle-state").toInt(), s.tick);
    }

    // Hosts also send clicks in groups; an entry that is not there comes back.
    QSignalSpy exitChosen(&tray, &TrayIcon::exitChosen);
    qDBusRegisterMetaType<HostMenuEvent>();
    qDBusRegisterMetaType<QList<HostMenuEvent>>();
    const int exitId = entryId(menuEntries(desktop), "Exit");
    const QList<HostMenuEvent> clicks{{exitId, "clicked", QDBusVariant(0), 0},
                                      {9999, "clicked", QDBusVariant(0), 0}};
    const QDBusMessage reply = desktop.call("/MenuBar", "com.canonical.dbusmenu", "EventGroup",
                                            {QVariant::fromValue(clicks)});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QList<int>>(reply.arguments().value(0)), QList<int>{9999});
    EXPECT_TRUE(QTest::qWaitFor([&] { return exitChosen.size() == 1; }, 2000));
}

// An XEmbed tray's balloon: shown at the icon once the icon has a place, never in a corner.
TEST(TrayBalloon, WaitsForTheIconsPlaceAndPointsAtIt) {
    test::widgetsApp();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize icon(22, 22);
    struct Corner {
        const char* name;
        QPoint iconAt;
        bool above;  // the balloon above the icon
    };
    const Corner corners[] = {
        {"bottom right", screen.bottomRight() - QPoint(icon.width() + 3, icon.height()), true},
        {"bottom left", QPoint(screen.left() + 3, screen.bottom() - icon.height()), true},
        {"top right", QPoint(screen.right() - icon.width() - 3, screen.top()), false},
        {"top left", screen.topLeft() + QPoint(3, 0), false},
    };
    for (const Corner& c : corners) {
        SCOPED_TRACE(c.name);
        TrayBalloon balloon;
        balloon.showNotice("Info", "The system detect the gaming mouse.", applicationIcon(), 5000);
        EXPECT_FALSE(balloon.isVisible());
        EXPECT_TRUE(balloon.waiting());

        const QRect at(c.iconAt, icon);
        balloon.setAnchor(at);
        ASSERT_TRUE(balloon.isVisible());
        EXPECT_FALSE(balloon.waiting());
        const QRect g = balloon.geometry();
        EXPECT_TRUE(screen.contains(g))
            << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        if (c.above)
            EXPECT_EQ(g.bottom() + 1, at.top());
        else
            EXPECT_EQ(g.top(), at.bottom() + 1);
        // The tip, the balloon's first row on the icon's side, is over the icon's middle.
        QRegion tipLine;
        for (int i = 0; i < g.height() / 2 && tipLine.isEmpty(); ++i)
            tipLine = balloon.mask().intersected(
                QRect(0, c.above ? g.height() - 1 - i : i, g.width(), 1));
        ASSERT_FALSE(tipLine.isEmpty());
        EXPECT_LE(tipLine.boundingRect().width(), 3);
        EXPECT_NEAR(balloon.mapToGlobal(tipLine.boundingRect().center()).x(), at.center().x(), 1);
        // What is drawn inside is the balloon, not the desktop behind it.
        const QImage drawn = balloon.grab().toImage();
        EXPECT_EQ(drawn.pixelColor(4, g.height() / 2),
                  balloon.palette().color(QPalette::ToolTipBase));
    }
}

// A balloon opened from the tray menu opens right under the pointer: it still closes in time.
TEST(TrayBalloon, ClosesWhenItsTimeIsUpAlsoUnderThePointer) {
    test::widgetsApp();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TrayBalloon balloon;
    balloon.setAnchor(QRect(screen.bottomRight() - QPoint(30, 22), QSize(22, 22)));
    balloon.showNotice("Info", "Switch DPI into the second stage 1000", applicationIcon(), 300);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&balloon));
    QTest::mouseMove(&balloon, balloon.rect().center());
    QApplication::processEvents();
    ASSERT_TRUE(balloon.underMouse());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !balloon.isVisible(); }, 1500));

    // The next one replaces it and keeps its own time; a click closes it at once.
    balloon.showNotice("Info", "Switch to key matrix 1", applicationIcon(), 5000);
    ASSERT_TRUE(balloon.isVisible());
    QTest::mouseClick(&balloon, Qt::LeftButton, {}, balloon.rect().center());
    EXPECT_FALSE(balloon.isVisible());
}

}  // namespace
}  // namespace rx

#include "test_desktop_notices.moc"
