#include "platform/kwin_active_window.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/bus_connect.h"

namespace rx {

namespace {

constexpr int kCallTimeoutMs = 1000;
// Far longer than any window class; a bound for a caller that sends megabytes.
constexpr qsizetype kMaxName = 256;

const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScriptingPath = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kScriptInterface = QStringLiteral("org.kde.kwin.Script");
const QString kPluginName = QStringLiteral("rx240-focus");
const QString kWatchPath = QStringLiteral("/org/rx240/FocusWatch");
const QString kWatchInterface = QStringLiteral("org.rx240.FocusWatch");
const QString kWatchMethod = QStringLiteral("windowActivated");

// Plasma 6 names the focus windowActivated/activeWindow, Plasma 5 clientActivated/activeClient;
// the script takes whichever this KWin has. @SERVICE@ becomes our connection's unique name.
constexpr char kScript[] = R"JS(// Tells the RX-240 Configurator which application has the focus.
(function () {
    var service = @SERVICE@;
    // Plasma 5's names are bytes (an ArrayBuffer), which Qt's engine reads as UTF-8 text.
    function text(value) {
        return value === undefined || value === null ? "" : String(value);
    }
    function tell(window) {
        callDBus(service, "/org/rx240/FocusWatch", "org.rx240.FocusWatch", "windowActivated",
                 window ? text(window.resourceClass) : "", window ? text(window.resourceName) : "");
    }
    if (workspace.windowActivated !== undefined) {
        workspace.windowActivated.connect(tell);
        tell(workspace.activeWindow);
    } else if (workspace.clientActivated !== undefined) {
        workspace.clientActivated.connect(tell);
        tell(workspace.activeClient);
    }
})();
)JS";

constexpr char kIntrospection[] = R"(  <interface name="org.rx240.FocusWatch">
    <method name="windowActivated">
      <arg name="resourceClass" type="s" direction="in"/>
      <arg name="resourceName" type="s" direction="in"/>
    </method>
  </interface>
)";

// A JavaScript string literal of text; everything but the characters of bus names escaped.
QString jsString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || u == ':' || u == '.' || u == '_' || u == '-';
        out += plain ? QString(c) : QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    }
    return out + QLatin1Char('"');
}

QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& args = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    message.setAutoStartService(false);
    return bus.call(message, QDBus::Block, kCallTimeoutMs);
}

// The reply's first value when it is a T.
template <typename T>
std::optional<T> answer(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant value = reply.arguments().constFirst();
    if (value.metaType() != QMetaType::fromType<T>()) return std::nullopt;
    return value.value<T>();
}

bool succeeded(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Our object on the bus; each call goes to handle.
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

class KWinActiveWindowWatcher final : public ActiveWindowWatcher {
  public:
    explicit KWinActiveWindowWatcher(const QString& address)
        : name_(QStringLiteral("rx240-kwin-focus-%1").arg(++connections_)),
          bus_(QDBusConnection::connectToBus(address, name_)),
          dir_(scriptFolder()) {}

    ~KWinActiveWindowWatcher() override {
        if (registered_) bus_.unregisterObject(kWatchPath);
        if (loaded_) {
            call(bus_, kKWin, kScriptingPath, kScriptingInterface, QStringLiteral("unloadScript"),
                 {kPluginName});
        }
        QDBusConnection::disconnectFromBus(name_);
    }

    // Loads and runs our script in KWin; false when KWin's scripting does not take it.
    bool start() {
        if (!bus_.isConnected() || !dir_.isValid()) return false;
        const auto owner = answer<QString>(call(
            bus_, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"), {kKWin}));
        if (!owner || owner->isEmpty()) return false;
        setKWinOwner(*owner);
        auto* object = new FocusWatchObject(
            [this](const QDBusMessage& m, const QDBusConnection& c) { return handle(m, c); }, this);
        registered_ = bus_.registerVirtualObject(kWatchPath, object);
        if (!registered_) return false;
        script_ = dir_.filePath(QStringLiteral("rx240-focus.js"));
        if (!writeScript(script_) || !load()) return false;
        // A KWin that restarts has forgotten the script: it is given again.
        auto* restarts =
            new QDBusServiceWatcher(kKWin, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(restarts, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) {
                    setKWinOwner(owner);
                    loaded_ = false;
                    // The window focused under the new KWin is told, whatever was before.
                    last_.clear();
                    lastInstance_.clear();
                    if (!owner.isEmpty()) load();
                });
        return true;
    }

  private:
    bool load() {
        const auto scripting = [this](const QString& method, const QVariantList& args = {}) {
            return call(bus_, kKWin, kScriptingPath, kScriptingInterface, method, args);
        };
        const auto leftover =
            answer<bool>(scripting(QStringLiteral("isScriptLoaded"), {kPluginName}));
        if (!leftover) return false;
        // Ours from a run that ended without unloading it: loading the name again would fail.
        if (*leftover) scripting(QStringLiteral("unloadScript"), {kPluginName});
        const auto id =
            answer<int>(scripting(QStringLiteral("loadScript"), {script_, kPluginName}));
        if (!id || *id < 0) return false;
        loaded_ = true;
        const QString number = QString::number(*id);
        // Plasma 6's script object, then Plasma 5's; older Plasma 5 only runs what is loaded.
        for (const QString& object :
             {kScriptingPath + QStringLiteral("/Script") + number, QStringLiteral("/") + number}) {
            if (succeeded(call(bus_, kKWin, object, kScriptInterface, QStringLiteral("run"))))
                return true;
        }
        return succeeded(scripting(QStringLiteral("start")));
    }

    // Read by calls that come on QtDBus's thread.
    void setKWinOwner(const QString& owner) {
        const std::lock_guard lock(ownerMutex_);
        kwinOwner_ = owner;
    }
    bool fromKWin(const QDBusMessage& message) const {
        const std::lock_guard lock(ownerMutex_);
        return !kwinOwner_.isEmpty() && message.service() == kwinOwner_;
    }

    static QString scriptFolder() {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && QDir(runtime).exists())
            return QDir(runtime).filePath(QStringLiteral("rx240-kwin-XXXXXX"));
        return QDir(QDir::tempPath()).filePath(QStringLiteral("rx240-kwin-XXXXXX"));
    }

    bool writeScript(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
        QString text = QString::fromUtf8(kScript);
        text.replace(QStringLiteral("@SERVICE@"), jsString(bus_.baseService()));
        const QByteArray bytes = text.toUtf8();
        return file.write(bytes) == bytes.size() && file.flush();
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
        // Anyone on the bus may call; only KWin's word switches profiles.
        if (!fromKWin(message))
            return refuse("org.freedesktop.DBus.Error.AccessDenied", "only KWin tells the focus");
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

    static inline std::atomic<int> connections_{0};
    QString name_;
    QDBusConnection bus_;
    QTemporaryDir dir_;
    QString script_;
    mutable std::mutex ownerMutex_;
    QString kwinOwner_;
    bool registered_ = false;
    bool loaded_ = false;
    QString last_, lastInstance_;
};

}  // namespace

std::unique_ptr<ActiveWindowWatcher> makeKWinActiveWindowWatcher(const std::string& busAddress) {
    // QtDBus would wait 25 s on a socket that accepts and never answers.
    if (!busAnswers(busAddress)) return nullptr;
    auto watcher = std::make_unique<KWinActiveWindowWatcher>(QString::fromStdString(busAddress));
    if (!watcher->start()) return nullptr;
    return watcher;
}

}  // namespace rx
