/*
 * Puts a D-Bus object on a connection and turns the calls it gets into the watcher's
 * activeApplication signal. Calls arrive on QtDBus's thread. Each one is checked against the
 * current teller's unique name under a mutex and answered there. The names are then queued to the
 * watcher's thread, where repeats of the last pair are dropped. setTeller swaps the allowed sender
 * and clears that last pair. callWithinASecond is a bounded blocking call that the desktop
 * watchers use for their own questions.
 */
#include "platform/focus_watch.h"

#include <QDBusVirtualObject>
#include <functional>
#include <utility>

namespace rx {

namespace {

constexpr int kCallTimeoutMs = 1000;
// Far longer than any window class; a bound for a caller that sends megabytes.
constexpr qsizetype kMaxName = 256;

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

// The object on the bus; each call goes to handle.
class FocusWatchObject final : public QDBusVirtualObject {
  public:
    using Handler = std::function<bool(const QDBusMessage&, const QDBusConnection&)>;
    explicit FocusWatchObject(Handler handle, QObject* parent)
        : QDBusVirtualObject(parent), handle_(std::move(handle)) {}
    // A false return leaves the message to QtDBus's other handling; a true return means it has
    // been answered here.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        return handle_(message, connection);
    }
    QString introspect(const QString&) const override {
        return QString::fromLatin1(kIntrospection);
    }

  private:
    Handler handle_;
};

}  // namespace

FocusWatch::FocusWatch(ActiveWindowWatcher& watcher, QString who)
    : watcher_(watcher), who_(std::move(who)) {}

FocusWatch::~FocusWatch() {
    if (registered_) bus_.unregisterObject(kWatchPath);
}

bool FocusWatch::registerOn(const QDBusConnection& bus) {
    bus_ = bus;
    // The watcher is the object's parent, so the watcher's QObject tree deletes it.
    auto* object = new FocusWatchObject(
        [this](const QDBusMessage& m, const QDBusConnection& c) { return handle(m, c); },
        &watcher_);
    // Only a successful registration is undone by the destructor.
    registered_ = bus_.registerVirtualObject(kWatchPath, object);
    return registered_;
}

void FocusWatch::setTeller(const QString& uniqueName) {
    {
        const std::lock_guard lock(tellerMutex_);
        teller_ = uniqueName;
    }
    // These are cleared so that a new teller repeating the pair last told still produces a signal.
    last_.clear();
    lastInstance_.clear();
}

// On QtDBus's own thread or the watcher's; the signal goes out on the watcher's.
bool FocusWatch::handle(const QDBusMessage& message, const QDBusConnection& connection) {
    // A call without an interface is accepted as long as the member name matches.
    if (message.type() != QDBusMessage::MethodCallMessage || message.member() != kWatchMethod ||
        (!message.interface().isEmpty() && message.interface() != kWatchInterface))
        return false;
    // A refused call still counts as handled, so QtDBus adds no reply of its own.
    const auto refuse = [&](const QString& error, const QString& why) {
        if (message.isReplyRequired()) connection.send(message.createErrorReply(error, why));
        return true;
    };
    bool fromTeller = false;
    {
        const std::lock_guard lock(tellerMutex_);
        // The mutex is needed because setTeller writes this from another thread. While the teller
        // is empty, every call is refused.
        fromTeller = !teller_.isEmpty() && message.service() == teller_;
    }
    if (!fromTeller)
        return refuse(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                      QStringLiteral("only %1 tells the focus").arg(who_));
    if (message.signature() != QLatin1String("ss"))
        return refuse(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                      QStringLiteral("expected two strings"));
    // Each name is cut to kMaxName characters, so a 300-character class reaches the watcher as its
    // first 256.
    const QString app = message.arguments().at(0).toString().left(kMaxName);
    const QString instance = message.arguments().at(1).toString().left(kMaxName);
    // The reply goes out at once on this thread, before the watcher has seen the names.
    if (message.isReplyRequired()) connection.send(message.createReply());
    // With the watcher as context, the lambda runs on the watcher's thread: it is queued when that
    // is another thread and called directly when it is the same one.
    QMetaObject::invokeMethod(&watcher_, [this, app, instance] { tell(app, instance); });
    return true;
}

void FocusWatch::tell(const QString& app, const QString& instance) {
    // Only a change is passed on, so a caller that reports the same window twice emits once.
    if (app == last_ && instance == lastInstance_) return;
    last_ = app;
    lastInstance_ = instance;
    emit watcher_.activeApplication(app, instance);
}

QDBusMessage callWithinASecond(const QDBusConnection& bus, const QString& service,
                               const QString& path, const QString& interface, const QString& method,
                               const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    // The call fails at once when no one owns the name, rather than having the bus start the
    // service.
    message.setAutoStartService(false);
    // This blocks without running an event loop. After kCallTimeoutMs, or on any failure, the
    // result is an error message rather than a reply.
    return bus.call(message, QDBus::Block, kCallTimeoutMs);
}

}  // namespace rx
