#include "platform/gnome_active_window.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QVariantMap>
#include <functional>
#include <mutex>
#include <utility>

namespace rx {

namespace {

constexpr int kCallTimeoutMs = 1000;
// Far longer than any window class; a bound for a caller that sends megabytes.
constexpr qsizetype kMaxName = 256;

const QString kShell = QStringLiteral("org.gnome.Shell");
const QString kWatchPath = QStringLiteral("/org/rx240/FocusWatch");
const QString kWatchInterface = QStringLiteral("org.rx240.FocusWatch");
const QString kWatchMethod = QStringLiteral("windowActivated");

constexpr char kIntrospection[] = R"(  <interface name="org.rx240.FocusWatch">
    <method name="windowActivated">
      <arg name="windowClass" type="s" direction="in"/>
      <arg name="instance" type="s" direction="in"/>
    </method>
  </interface>
)";

QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    message.setAutoStartService(false);
    return bus.call(message, QDBus::Block, kCallTimeoutMs);
}

QString shellOwner(const QDBusConnection& bus) {
    const QDBusMessage reply =
        call(bus, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"), {kShell});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().toString();
}

class FocusWatchObject final : public QDBusVirtualObject {
  public:
    using Handler = std::function<bool(const QDBusMessage&, const QDBusConnection&)>;
    explicit FocusWatchObject(Handler handle, QObject* parent)
        : QDBusVirtualObject(parent), handle_(std::move(handle)) {}
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        return handle_(message, connection);
    }
    QString introspect(const QString&) const override {
        return QString::fromLatin1(kIntrospection);
    }

  private:
    Handler handle_;
};

class GnomeShellActiveWindowWatcher final : public ActiveWindowWatcher {
  public:
    explicit GnomeShellActiveWindowWatcher(const QDBusConnection& bus) : bus_(bus) {}

    ~GnomeShellActiveWindowWatcher() override {
        if (registered_) bus_.unregisterObject(kWatchPath);
    }

    bool start() {
        if (!bus_.isConnected()) return false;
        setShellOwner(shellOwner(bus_));
        // A Shell that restarts (X11's Alt+F2 r) is another connection: only the new one is
        // heard.
        auto* restarts =
            new QDBusServiceWatcher(kShell, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(restarts, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) {
                    setShellOwner(owner);
                    last_.clear();
                    lastInstance_.clear();
                });
        auto* object = new FocusWatchObject(
            [this](const QDBusMessage& m, const QDBusConnection& c) { return handle(m, c); }, this);
        registered_ = bus_.registerVirtualObject(kWatchPath, object);
        return registered_;
    }

  private:
    // Read by calls that come on QtDBus's thread.
    void setShellOwner(const QString& owner) {
        const std::lock_guard lock(ownerMutex_);
        shellOwner_ = owner;
    }
    bool fromShell(const QDBusMessage& message) const {
        const std::lock_guard lock(ownerMutex_);
        return !shellOwner_.isEmpty() && message.service() == shellOwner_;
    }

    // On QtDBus's own thread or ours; the signal goes out on ours.
    bool handle(const QDBusMessage& message, const QDBusConnection& connection) {
        if (message.type() != QDBusMessage::MethodCallMessage || message.member() != kWatchMethod ||
            (!message.interface().isEmpty() && message.interface() != kWatchInterface))
            return false;
        const auto refuse = [&](const char* error, const char* why) {
            if (message.isReplyRequired())
                connection.send(
                    message.createErrorReply(QString::fromLatin1(error), QString::fromLatin1(why)));
            return true;
        };
        // Anyone on the bus may call; only the Shell's word switches profiles.
        if (!fromShell(message))
            return refuse("org.freedesktop.DBus.Error.AccessDenied",
                          "only GNOME Shell tells the focus");
        if (message.signature() != QLatin1String("ss"))
            return refuse("org.freedesktop.DBus.Error.InvalidArgs", "expected two strings");
        const QString app = message.arguments().at(0).toString().left(kMaxName);
        const QString instance = message.arguments().at(1).toString().left(kMaxName);
        if (message.isReplyRequired()) connection.send(message.createReply());
        QMetaObject::invokeMethod(this, [this, app, instance] { tell(app, instance); });
        return true;
    }

    void tell(const QString& app, const QString& instance) {
        if (app == last_ && instance == lastInstance_) return;
        last_ = app;
        lastInstance_ = instance;
        emit activeApplication(app, instance);
    }

    QDBusConnection bus_;
    mutable std::mutex ownerMutex_;
    QString shellOwner_;
    bool registered_ = false;
    QString last_, lastInstance_;
};

}  // namespace

GnomeExtension gnomeExtensionState(const QDBusConnection& bus) {
    if (!bus.isConnected()) return GnomeExtension::Missing;
    const QDBusMessage reply =
        call(bus, kShell, QStringLiteral("/org/gnome/Shell"),
             QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("GetExtensionInfo"),
             {QString::fromLatin1(kGnomeExtensionUuid)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return GnomeExtension::Missing;
    const QVariantMap info = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    if (info.isEmpty()) return GnomeExtension::Missing;
    // 1 is enabled (GNOME 43, 44) or active (45 and later); every other state is there but
    // not running.
    const QVariant state = info.value(QStringLiteral("state"));
    return state.toDouble() == 1 ? GnomeExtension::Enabled : GnomeExtension::Installed;
}

std::unique_ptr<ActiveWindowWatcher> makeGnomeShellActiveWindowWatcher(const QDBusConnection& bus) {
    auto watcher = std::make_unique<GnomeShellActiveWindowWatcher>(bus);
    if (!watcher->start()) return nullptr;
    return watcher;
}

}  // namespace rx
