/*
 * Reports which application has the focus under KWin. It does this by loading a JavaScript into
 * KWin's scripting over D-Bus; the script calls back onto a FocusWatch object registered on this
 * watcher's own bus connection. makeKWinActiveWindowWatcher first probes the bus, then builds the
 * watcher and calls start. start looks up KWin's unique owner name, registers the watch, writes
 * the script into a private temporary folder and loads and runs it. The script carries our
 * connection's unique name, so it knows where to send its calls. A service watcher loads the
 * script again whenever KWin's owner changes, and the destructor unloads it and closes the
 * connection.
 */
#include "platform/kwin_active_window.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <optional>
#include <utility>

#include "platform/bus_connect.h"
#include "platform/focus_watch.h"

namespace rx {

namespace {

const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScriptingPath = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kScriptInterface = QStringLiteral("org.kde.kwin.Script");
// The name the script is loaded under; it is used again to check for the script and to unload it.
const QString kPluginName = QStringLiteral("rx240-focus");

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

// A JavaScript string literal of text; everything but the characters of bus names escaped.
QString jsString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || u == ':' || u == '.' || u == '_' || u == '-';
        // Four hex digits, padded with zeros: a space (0x20) becomes "0020".
        out += plain ? QString(c) : QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    }
    return out + QLatin1Char('"');
}

QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& args = {}) {
    return callWithinASecond(bus, service, path, interface, method, args);
}

// The reply's first value when it is a T.
template <typename T>
std::optional<T> answer(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant value = reply.arguments().constFirst();
    // The types must match exactly, so an int in the reply gives nothing when a bool is asked for;
    // there is no conversion.
    if (value.metaType() != QMetaType::fromType<T>()) return std::nullopt;
    return value.value<T>();
}

bool succeeded(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}

class KWinActiveWindowWatcher final : public ActiveWindowWatcher {
  public:
    // The counter gives each watcher a distinct connection name, so two watchers never share one
    // named connection. name_ is declared before bus_, so it is set before bus_ uses it.
    explicit KWinActiveWindowWatcher(const QString& address)
        : name_(QStringLiteral("rx240-kwin-focus-%1").arg(++connections_)),
          bus_(QDBusConnection::connectToBus(address, name_)),
          dir_(scriptFolder()),
          watch_(*this, QStringLiteral("KWin")) {}

    // The script is unloaded only when loaded_ is set, so a watcher that never loaded one leaves
    // KWin alone.
    ~KWinActiveWindowWatcher() override {
        if (loaded_) {
            call(bus_, kKWin, kScriptingPath, kScriptingInterface, QStringLiteral("unloadScript"),
                 {kPluginName});
        }
        // Closes the connection that was opened under name_ in the constructor.
        QDBusConnection::disconnectFromBus(name_);
    }

    // Loads and runs our script in KWin; false when KWin's scripting does not take it.
    bool start() {
        // dir_ is invalid when the temporary folder could not be created.
        if (!bus_.isConnected() || !dir_.isValid()) return false;
        const auto owner = answer<QString>(call(
            bus_, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"), {kKWin}));
        // No owner, or an empty one, means no KWin is on the bus.
        if (!owner || owner->isEmpty()) return false;
        setKWinOwner(*owner);
        // The watch is registered before the script is loaded, because the script reports the
        // active window as soon as it runs.
        if (!watch_.registerOn(bus_)) return false;
        script_ = dir_.filePath(QStringLiteral("rx240-focus.js"));
        if (!writeScript(script_) || !load()) return false;
        // A KWin that restarts has forgotten the script: it is given again.
        auto* restarts =
            new QDBusServiceWatcher(kKWin, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(restarts, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) {
                    // The window focused under the new KWin is told, whatever was before.
                    setKWinOwner(owner);
                    loaded_ = false;
                    // An empty new owner means KWin is gone; the script is loaded again once a new
                    // owner appears.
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
        // No bool answer means KWin's scripting did not reply usably, so loading stops here.
        if (!leftover) return false;
        // Ours from a run that ended without unloading it: loading the name again would fail.
        if (*leftover) scripting(QStringLiteral("unloadScript"), {kPluginName});
        const auto id =
            answer<int>(scripting(QStringLiteral("loadScript"), {script_, kPluginName}));
        // A missing or negative id means KWin did not take the script.
        if (!id || *id < 0) return false;
        // Set before running, so the destructor unloads the script even if none of the run calls
        // succeeds.
        loaded_ = true;
        // An id of 3 tries "/Scripting/Script3" first, then "/3".
        const QString number = QString::number(*id);
        // Plasma 6's script object, then Plasma 5's; older Plasma 5 only runs what is loaded.
        for (const QString& object :
             {kScriptingPath + QStringLiteral("/Script") + number, QStringLiteral("/") + number}) {
            if (succeeded(call(bus_, kKWin, object, kScriptInterface, QStringLiteral("run"))))
                return true;
        }
        // Reached only when neither script object accepted "run".
        return succeeded(scripting(QStringLiteral("start")));
    }

    void setKWinOwner(const QString& owner) { watch_.setTeller(owner); }

    // QTemporaryDir replaces the XXXXXX with characters of its own. The runtime folder is
    // preferred, and the system temporary folder is used when it is unset or missing.
    static QString scriptFolder() {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && QDir(runtime).exists())
            return QDir(runtime).filePath(QStringLiteral("rx240-kwin-XXXXXX"));
        return QDir(QDir::tempPath()).filePath(QStringLiteral("rx240-kwin-XXXXXX"));
    }

    bool writeScript(const QString& path) {
        QFile file(path);
        // NewOnly fails if the file already exists; the file can be read and written by its owner
        // only.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
        QString text = QString::fromUtf8(kScript);
        // baseService is this connection's unique bus name, inserted as a quoted JavaScript
        // literal.
        text.replace(QStringLiteral("@SERVICE@"), jsString(bus_.baseService()));
        const QByteArray bytes = text.toUtf8();
        // A short write or a failed flush gives false. The file is closed when it goes out of
        // scope, before KWin is asked to load it.
        return file.write(bytes) == bytes.size() && file.flush();
    }

    // Shared by every watcher; being atomic, it never hands out the same number twice.
    static inline std::atomic<int> connections_{0};
    QString name_;
    QDBusConnection bus_;
    QTemporaryDir dir_;
    QString script_;
    bool loaded_ = false;
    FocusWatch watch_;
};

}  // namespace

std::unique_ptr<ActiveWindowWatcher> makeKWinActiveWindowWatcher(const std::string& busAddress) {
    // QtDBus would wait 25 s on a socket that accepts and never answers.
    if (!busAnswers(busAddress)) return nullptr;
    auto watcher = std::make_unique<KWinActiveWindowWatcher>(QString::fromStdString(busAddress));
    // A watcher whose start fails is destroyed here, and its destructor unloads any script already
    // loaded.
    if (!watcher->start()) return nullptr;
    return watcher;
}

}  // namespace rx
