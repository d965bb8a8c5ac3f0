// GNOME's focus, told by our Shell extension: the state the Shell reports for it, and the
// watcher that hears only the Shell's own connection. On a private bus, with a connection that
// takes the Shell's name and answers org.gnome.Shell.Extensions as GNOME 43 does. The real
// Shell running the real extension is tested in tests/app.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QTest>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <thread>

#include "platform/gnome_active_window.h"
#include "support/private_bus.h"

namespace rx {
namespace {

void needApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// org.gnome.Shell's GetExtensionInfo: the info it has for our extension (none: not installed).
class ExtensionsStandIn final : public QDBusVirtualObject {
  public:
    std::function<QVariantMap()> info;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("GetExtensionInfo")) return false;
        QVariantMap answer;
        if (message.arguments().value(0).toString() == QLatin1String(kGnomeExtensionUuid))
            answer = info();
        connection.send(message.createReply(QVariant::fromValue(answer)));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

struct GnomeShell : ::testing::Test {
    test::PrivateBus bus;
    QString address = QString::fromStdString(bus.address());
    QDBusConnection shell = QDBusConnection::connectToBus(address, "shell");
    QDBusConnection configurator = QDBusConnection::connectToBus(address, "configurator");
    QDBusConnection other = QDBusConnection::connectToBus(address, "other");
    ExtensionsStandIn extensions;
    QVariantMap info;

    GnomeShell() {
        needApp();
        extensions.info = [this] { return info; };
    }
    ~GnomeShell() override {
        for (const char* name : {"shell", "configurator", "other"})
            QDBusConnection::disconnectFromBus(name);
    }
    void takeShellName() {
        ASSERT_TRUE(shell.registerVirtualObject("/org/gnome/Shell", &extensions));
        ASSERT_TRUE(shell.registerService("org.gnome.Shell"));
    }
    // A call from from to the watcher's object; its error's name, empty when it was taken.
    QString tell(QDBusConnection& from, const QVariantList& args) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(configurator.baseService(), "/org/rx240/FocusWatch",
                                           "org.rx240.FocusWatch", "windowActivated");
        message.setArguments(args);
        QDBusPendingCall pending = from.asyncCall(message, 5000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
        return pending.isError() ? pending.error().name() : QString();
    }
};

TEST_F(GnomeShell, TheExtensionsStateIsTheShellsWord) {
    if (address.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    // No Shell on the bus at all.
    EXPECT_EQ(gnomeExtensionState(configurator), GnomeExtension::Missing);
    takeShellName();
    struct Case {
        const char* what;
        QVariantMap info;
        GnomeExtension state;
    };
    const std::vector<Case> cases = {
        {"not installed", {}, GnomeExtension::Missing},
        {"enabled (GNOME 43) or active (45)",
         {{"state", 1.0}, {"uuid", kGnomeExtensionUuid}},
         GnomeExtension::Enabled},
        {"disabled", {{"state", 2.0}}, GnomeExtension::Installed},
        {"out of date", {{"state", 4.0}}, GnomeExtension::Installed},
        {"initialized, never enabled", {{"state", 6.0}}, GnomeExtension::Installed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        info = c.info;
        // The Shell answers from this thread: asked from another, as the configurator asks.
        GnomeExtension state = GnomeExtension::Missing;
        std::atomic<bool> asked = false;
        std::thread ask([&] {
            const QString name = "asker";
            state = gnomeExtensionState(QDBusConnection::connectToBus(address, name));
            QDBusConnection::disconnectFromBus(name);
            asked = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked.load(); }, 10000));
        ask.join();
        EXPECT_EQ(state, c.state);
    }
}

TEST_F(GnomeShell, OnlyTheShellsWordIsHeard) {
    if (address.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    takeShellName();
    const std::unique_ptr<ActiveWindowWatcher> watcher =
        makeGnomeShellActiveWindowWatcher(configurator);
    ASSERT_NE(watcher, nullptr);
    std::vector<std::pair<QString, QString>> told;
    QObject::connect(
        watcher.get(), &ActiveWindowWatcher::activeApplication,
        [&](const QString& app, const QString& instance) { told.emplace_back(app, instance); });

    EXPECT_EQ(tell(other, {"firefox", ""}), "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_EQ(tell(shell, {42}), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_TRUE(told.empty());

    EXPECT_EQ(tell(shell, {"supertuxkart", "supertuxkart"}), "");
    EXPECT_EQ(tell(shell, {"supertuxkart", "supertuxkart"}), "");  // told once
    EXPECT_EQ(tell(shell, {QString(100000, 'x'), ""}), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() >= 2; }, 5000));
    EXPECT_EQ(told[0], std::make_pair(QString("supertuxkart"), QString("supertuxkart")));
    EXPECT_EQ(told[1].first.size(), 256);

    // Another Shell (a restart): the old connection is not heard any more.
    ASSERT_TRUE(shell.unregisterService("org.gnome.Shell"));
    ASSERT_TRUE(other.registerService("org.gnome.Shell"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return tell(shell, {"gimp", ""}) == "org.freedesktop.DBus.Error.AccessDenied";
        },
        5000));
    EXPECT_EQ(tell(other, {"gimp", ""}), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() >= 3; }, 5000));
    EXPECT_EQ(told.back().first, "gimp");
}

}  // namespace
}  // namespace rx
