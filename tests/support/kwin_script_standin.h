// KWin's scripting on a private session bus, the scripts really run: org.kde.KWin with
// /Scripting (org.kde.kwin.Scripting loadScript, isScriptLoaded, unloadScript, start) and an
// object per loaded script (org.kde.kwin.Script run, stop), at /Scripting/Script<id> as Plasma 6
// has it or /<id> as Plasma 5. run() evaluates the script's file in a QJSEngine of its own with
// KWin's globals: workspace, whose active window the test changes (Plasma 6: windowActivated and
// activeWindow, names as strings; Plasma 5: clientActivated and activeClient, names as bytes),
// and callDBus, which calls over the bus from KWin's own connection without waiting. Served from
// a thread of its own, so that a program blocking on a call to KWin is answered.
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rx::test {

// Window object handed to scripts in the Plasma 6 layout; makeWindow fills both fields once, and
// CONSTANT lets scripts read the properties without any change signal.
class StandInWindow6 : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString resourceClass MEMBER resourceClass CONSTANT)
    Q_PROPERTY(QString resourceName MEMBER resourceName CONSTANT)

  public:
    QString resourceClass, resourceName;
};

// Same window for both Plasma 5 layouts; the fields are QByteArray, so scripts get the names as
// bytes rather than strings. makeWindow converts them from the test's QStrings as UTF-8.
class StandInWindow5 : public QObject {
    Q_OBJECT
    Q_PROPERTY(QByteArray resourceClass MEMBER resourceClass CONSTANT)
    Q_PROPERTY(QByteArray resourceName MEMBER resourceName CONSTANT)

  public:
    QByteArray resourceClass, resourceName;
};

// Each running script gets its own workspace. setActive writes the field directly, which does not
// fire the NOTIFY signal, so it emits windowActivated itself when scripts should hear of the
// change.
class StandInWorkspace6 : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* activeWindow MEMBER active NOTIFY windowActivated)

  public:
    QObject* active = nullptr;

  signals:
    void windowActivated(QObject* window);
};

// Plasma 5 counterpart of StandInWorkspace6, with the same field and emission rules under the
// older names.
class StandInWorkspace5 : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* activeClient MEMBER active NOTIFY clientActivated)

  public:
    QObject* active = nullptr;

  signals:
    void clientActivated(QObject* client);
};

// callDBus(service, path, interface, method, args..., [callback]) of a script's engine.
class StandInDBusCall : public QObject {
    Q_OBJECT

  public:
    using Record = std::function<void(const QStringList&)>;
    // The engine is not owned; it is only used to turn reply arguments into script values. record
    // receives each accepted call as strings.
    StandInDBusCall(QDBusConnection bus, QJSEngine* engine, Record record)
        : bus_(std::move(bus)), engine_(engine), record_(std::move(record)) {}

    // args is the array built by the callDBus wrapper in run(). A trailing callable becomes the
    // reply callback, and at least four values must remain. For example, callDBus("a", "/b", "c",
    // "d", 5, f) calls method d of interface c on /b at a with argument 5, records
    // ["a","/b","c","d","5"], and later calls f with the reply's arguments.
    Q_INVOKABLE void call(const QJSValue& args) {
        QJSValueList values;
        const quint32 count = args.property(QStringLiteral("length")).toUInt();
        for (quint32 i = 0; i < count; ++i) values.append(args.property(i));
        QJSValue callback;
        if (!values.isEmpty() && values.last().isCallable()) callback = values.takeLast();
        // With fewer than four values the call is neither sent nor recorded.
        if (values.size() < 4) return;
        QDBusMessage message = QDBusMessage::createMethodCall(
            values[0].toString(), values[1].toString(), values[2].toString(), values[3].toString());
        QVariantList arguments;
        for (qsizetype i = 4; i < values.size(); ++i) arguments.append(values[i].toVariant());
        message.setArguments(arguments);
        // Recorded after the callback is removed, so a function argument never shows up in
        // dbusCalls().
        QStringList seen;
        for (const QJSValue& v : values) seen.append(v.toString());
        record_(seen);
        // The call does not wait; the watcher is a child of this caller, which is a child of the
        // engine, so it goes away with the script.
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, callback] {
            watcher->deleteLater();
            // Without a callback, or on an error reply, the answer is dropped silently.
            if (!callback.isCallable() || watcher->isError()) return;
            QJSValueList reply;
            for (const QVariant& v : watcher->reply().arguments())
                reply.append(engine_->toScriptValue(v));
            QJSValue(callback).call(reply);
        });
    }

  private:
    QDBusConnection bus_;
    QJSEngine* engine_;
    Record record_;
};

// All bus and script state lives on thread_, reached through inThread. The test reads results only
// through the mutex-guarded copies filled by note, noteLoaded and the callbacks.
class KWinScriptStandIn {
  public:
    enum class Layout {
        Plasma6,           // /Scripting/Script<id>, windowActivated
        Plasma5,           // /<id>, clientActivated
        Plasma5Objectless  // older Plasma 5: no script objects, Scripting.start() runs them
    };
    // Copied into a fresh StandInWindow6 or StandInWindow5 by activate.
    struct Window {
        QString resourceClass, resourceName;
    };

    // context_ must move to thread_ before it starts, so queued work runs there. The connection is
    // made inside that thread and therefore belongs to it. up_ is true only if the connection is
    // up, /Scripting is registered and the service name is granted.
    KWinScriptStandIn(const std::string& address, Layout layout) : layout_(layout) {
        context_ = new QObject;
        context_->moveToThread(&thread_);
        thread_.start();
        inThread([&] {
            bus_ = QDBusConnection::connectToBus(QString::fromStdString(address), name_);
            up_ =
                bus_.isConnected() &&
                bus_.registerVirtualObject(
                    QStringLiteral("/Scripting"),
                    new Object([this](const QDBusMessage& m) { return scripting(m); }, context_)) &&
                bus_.registerService(QStringLiteral("org.kde.KWin"));
        });
    }
    // Scripts and windows are destroyed on the thread that made them. bus_ is emptied before
    // disconnectFromBus so that no copy keeps the named connection alive. context_ is deleted
    // last, after the thread stops, taking the registered Objects with it.
    ~KWinScriptStandIn() {
        inThread([&] {
            scripts_.clear();
            windows_.clear();
            bus_ = QDBusConnection(QString());
            QDBusConnection::disconnectFromBus(name_);
        });
        thread_.quit();
        thread_.wait();
        delete context_;
    }
    KWinScriptStandIn(const KWinScriptStandIn&) = delete;
    KWinScriptStandIn& operator=(const KWinScriptStandIn&) = delete;

    // up_ is set before the constructor returns and never changes afterwards, so it is read
    // without the lock.
    bool up() const { return up_; }

    // The focus goes to window, or to none: the workspaces' signal, as KWin emits it.
    void activate(const std::optional<Window>& window) {
        // Each call makes a new window object, kept in windows_ until destruction. Scripts that
        // have not run yet have no workspace; they pick up active_ when they run.
        inThread([&] {
            active_ = window ? makeWindow(*window) : nullptr;
            for (auto& [id, script] : scripts_) setActive(*script, true);
        });
    }
    // A script of another program's, or ours from a run that ended without unloading it.
    void loadAndRun(const QString& file, const QString& plugin) {
        // An empty plugin name falls back to the file. If that plugin is already loaded, nothing
        // runs. Neither step is noted in calls().
        inThread([&] {
            const int id = load(file, plugin);
            if (id >= 0) run(*scripts_.at(id));
        });
    }
    // A call from KWin's own connection; its answer lands in replies().
    void callAsKWin(const QDBusMessage& message) {
        inThread([&] {
            auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, 1000), context_);
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context_,
                             [this, watcher] {
                                 watcher->deleteLater();
                                 std::lock_guard lock(mutex_);
                                 replies_.push_back(watcher->reply());
                             });
        });
    }

    // "method argument" of each call to /Scripting and each script object, in order.
    std::vector<QString> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The running scripts' uncaught errors.
    std::vector<QString> errors() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    // Each callDBus of the scripts: service, path, interface, method and arguments.
    std::vector<QStringList> dbusCalls() const {
        std::lock_guard lock(mutex_);
        return dbusCalls_;
    }
    std::vector<QDBusMessage> replies() const {
        std::lock_guard lock(mutex_);
        return replies_;
    }
    // The files and plugin names of the scripts loaded now, and whether each runs.
    struct Loaded {
        QString file, plugin;
        bool running;
    };
    // A snapshot rebuilt by noteLoaded after every load, unload and run.
    std::vector<Loaded> loaded() const {
        std::lock_guard lock(mutex_);
        return loaded_;
    }

  private:
    // Sends every message addressed to its path to a handler; the handler's return value says
    // whether the message was handled.
    class Object final : public QDBusVirtualObject {
      public:
        Object(std::function<bool(const QDBusMessage&)> handle, QObject* parent)
            : QDBusVirtualObject(parent), handle_(std::move(handle)) {}
        bool handleMessage(const QDBusMessage& m, const QDBusConnection&) override {
            return handle_(m);
        }
        QString introspect(const QString&) const override { return {}; }

      private:
        std::function<bool(const QDBusMessage&)> handle_;
    };

    // The explicit destructor reverses the default order, which would destroy engine first because
    // it is declared last.
    struct Script {
        int id = 0;
        QString file, plugin, path;
        bool running = false;
        std::unique_ptr<QObject> workspace;  // goes first, taking the engine's connections along
        std::unique_ptr<QJSEngine> engine;
        ~Script() {
            workspace.reset();
            engine.reset();
        }
    };

    // Blocks the caller until work has run on thread_. It must be called from another thread,
    // because a blocking queued call into its own thread deadlocks.
    void inThread(const std::function<void()>& work) {
        QMetaObject::invokeMethod(context_, work, Qt::BlockingQueuedConnection);
    }

    void note(const QString& call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }
    // Rebuilt whole from scripts_, in ascending id order.
    void noteLoaded() {
        std::lock_guard lock(mutex_);
        loaded_.clear();
        for (const auto& [id, script] : scripts_)
            loaded_.push_back({script->file, script->plugin, script->running});
    }

    // Both Plasma 5 layouts get StandInWindow5. CppOwnership keeps the script engines' garbage
    // collector from deleting a window that windows_ owns.
    QObject* makeWindow(const Window& w) {
        std::unique_ptr<QObject> window;
        if (layout_ == Layout::Plasma6) {
            auto* six = new StandInWindow6;
            six->resourceClass = w.resourceClass;
            six->resourceName = w.resourceName;
            window.reset(six);
        } else {
            auto* five = new StandInWindow5;
            five->resourceClass = w.resourceClass.toUtf8();
            five->resourceName = w.resourceName.toUtf8();
            window.reset(five);
        }
        QJSEngine::setObjectOwnership(window.get(), QJSEngine::CppOwnership);
        windows_.push_back(std::move(window));
        return windows_.back().get();
    }

    // The workspace type is chosen with qobject_cast; a script that has not run has a null
    // workspace, so neither branch matches. run passes tell = false so that a new script only sees
    // the current window.
    void setActive(Script& script, bool tell) {
        if (auto* six = qobject_cast<StandInWorkspace6*>(script.workspace.get())) {
            six->active = active_;
            if (tell) emit six->windowActivated(active_);
        } else if (auto* five = qobject_cast<StandInWorkspace5*>(script.workspace.get())) {
            five->active = active_;
            if (tell) emit five->clientActivated(active_);
        }
    }

    // Linear search; load keeps plugin names unique, so at most one script matches.
    Script* byPlugin(const QString& plugin) {
        for (auto& [id, script] : scripts_)
            if (script->plugin == plugin) return script.get();
        return nullptr;
    }

    // Returns -1 for a plugin that is already loaded, and that -1 is also loadScript's reply. Ids
    // start at 0 and are never reused. In the Plasma 6 layout the first script gets
    // /Scripting/Script0; in Plasma 5 it gets /0; in Plasma5Objectless it gets no path and no bus
    // object.
    int load(const QString& file, QString plugin) {
        if (plugin.isEmpty()) plugin = file;
        if (byPlugin(plugin)) return -1;
        auto script = std::make_unique<Script>();
        script->id = nextId_++;
        script->file = file;
        script->plugin = plugin;
        const QString number = QString::number(script->id);
        if (layout_ == Layout::Plasma6)
            script->path = QStringLiteral("/Scripting/Script") + number;
        else if (layout_ == Layout::Plasma5)
            script->path = QStringLiteral("/") + number;
        if (!script->path.isEmpty()) {
            const int id = script->id;
            bus_.registerVirtualObject(
                script->path,
                new Object([this, id](const QDBusMessage& m) { return scriptCall(id, m); },
                           context_));
        }
        // The id is read before script is moved into the map.
        const int id = script->id;
        scripts_[id] = std::move(script);
        noteLoaded();
        return id;
    }

    // Erasing the entry destroys the script's workspace and engine. Unknown ids are ignored.
    void unload(int id) {
        const auto found = scripts_.find(id);
        if (found == scripts_.end()) return;
        if (!found->second->path.isEmpty()) bus_.unregisterObject(found->second->path);
        scripts_.erase(found);
        noteLoaded();
    }

    // The running flag makes repeated run or start calls harmless. Each run builds a new engine
    // and workspace, gives the workspace the current window without a signal, and installs
    // callDBus before evaluating the file.
    void run(Script& script) {
        if (script.running) return;
        script.running = true;
        script.engine = std::make_unique<QJSEngine>();
        QJSEngine& engine = *script.engine;
        if (layout_ == Layout::Plasma6)
            script.workspace = std::make_unique<StandInWorkspace6>();
        else
            script.workspace = std::make_unique<StandInWorkspace5>();
        setActive(script, false);
        QJSEngine::setObjectOwnership(script.workspace.get(), QJSEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("workspace"),
                                          engine.newQObject(script.workspace.get()));
        auto* caller = new StandInDBusCall(bus_, &engine, [this](const QStringList& call) {
            std::lock_guard lock(mutex_);
            dbusCalls_.push_back(call);
        });
        caller->setParent(&engine);
        // call takes one QJSValue, so this wrapper packs a script's variable arguments into an
        // array bound to the caller object.
        const QJSValue callDBus = engine.evaluate(
            QStringLiteral("(function (c) { return function () {"
                           " c.call(Array.prototype.slice.call(arguments)); }; })"));
        engine.globalObject().setProperty(QStringLiteral("callDBus"),
                                          callDBus.call({engine.newQObject(caller)}));
        // An unreadable file evaluates as empty text: no error is recorded, and the script still
        // counts as running.
        QFile file(script.file);
        const QString text =
            file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        const QJSValue result = engine.evaluate(text, script.file);
        if (result.isError()) {
            std::lock_guard lock(mutex_);
            errors_.push_back(result.property(QStringLiteral("lineNumber")).toString() + ": " +
                              result.toString());
        }
        noteLoaded();
    }

    // Always reports the message as handled; the send result is not checked.
    bool reply(const QDBusMessage& m, const QVariantList& values) {
        QDBusMessage answer = m.createReply(values);
        bus_.send(answer);
        return true;
    }

    // Dispatches on member and signature, noting each accepted call first. For example,
    // loadScript("/s.js", "p") notes "loadScript p" and replies with the new id. The one-argument
    // form notes "loadScript " with an empty plugin. Anything else returns false.
    bool scripting(const QDBusMessage& m) {
        const QString method = m.member();
        const QVariantList args = m.arguments();
        const QString first = args.isEmpty() ? QString() : args.at(0).toString();
        if (method == QLatin1String("loadScript") &&
            (m.signature() == QLatin1String("ss") || m.signature() == QLatin1String("s"))) {
            const QString plugin = args.size() > 1 ? args.at(1).toString() : QString();
            note(QStringLiteral("loadScript ") + plugin);
            return reply(m, {load(first, plugin)});
        }
        if (method == QLatin1String("isScriptLoaded") && m.signature() == QLatin1String("s")) {
            note(QStringLiteral("isScriptLoaded ") + first);
            return reply(m, {byPlugin(first) != nullptr});
        }
        if (method == QLatin1String("unloadScript") && m.signature() == QLatin1String("s")) {
            note(QStringLiteral("unloadScript ") + first);
            Script* script = byPlugin(first);
            if (script) unload(script->id);
            return reply(m, {script != nullptr});
        }
        if (method == QLatin1String("start") && m.signature().isEmpty()) {
            note(QStringLiteral("start"));
            // Runs every loaded script not yet running, in any layout.
            for (auto& [id, script] : scripts_) run(*script);
            return reply(m, {});
        }
        return false;
    }

    // id is bound when the object is registered. Calls with arguments, or for a script already
    // gone, are not handled.
    bool scriptCall(int id, const QDBusMessage& m) {
        const auto found = scripts_.find(id);
        if (found == scripts_.end() || !m.signature().isEmpty()) return false;
        if (m.member() == QLatin1String("run")) {
            note(QStringLiteral("run ") + m.path());
            run(*found->second);
            return reply(m, {});
        }
        if (m.member() == QLatin1String("stop")) {
            note(QStringLiteral("stop ") + m.path());
            // The reply goes out before unload removes the script and its bus object.
            reply(m, {});
            unload(id);
            return true;
        }
        return false;
    }

    const Layout layout_;
    // Shared by all instances, so each one gets its own connection name.
    static inline std::atomic<int> instances_{0};
    const QString name_ = QStringLiteral("kwin-script-standin-%1").arg(++instances_);
    QThread thread_;
    // Owned here; deleted in the destructor after the thread stops.
    QObject* context_ = nullptr;
    bool up_ = false;
    // The stand-in's thread only.
    QDBusConnection bus_{QString()};
    std::map<int, std::unique_ptr<Script>> scripts_;
    std::vector<std::unique_ptr<QObject>> windows_;
    // Points into windows_, or is null when no window has focus.
    QObject* active_ = nullptr;
    int nextId_ = 0;
    // Read by the test.
    mutable std::mutex mutex_;
    std::vector<QString> calls_, errors_;
    std::vector<QStringList> dbusCalls_;
    std::vector<QDBusMessage> replies_;
    std::vector<Loaded> loaded_;
};

}  // namespace rx::test
