// A desktop session of an ordinary user ("nobody"), made by a test that runs as root: a folder
// of the user's own (HOME, XDG_RUNTIME_DIR), a private session bus on the runtime folder, and
// programs run as the user with only the session's environment. The real desktops (GNOME
// Shell, KWin) refuse root or need a user's session, and what they run must not see root's.
// Everything started is ended, last first, when the session goes.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

namespace rx::test {

class UserSession {
  public:
    struct Outcome {
        int exit = -1;
        QString out;
        QString err;
    };

    // Why such a session cannot be had here, or empty.
    static QString unavailable() {
        if (::geteuid() != 0) return "a session of another user needs root";
        for (const char* program : {"setpriv", "dbus-daemon", "gdbus"})
            if (QStandardPaths::findExecutable(program).isEmpty())
                return QString("%1 is not installed").arg(program);
        return {};
    }

    UserSession() {
        dir_.setAutoRemove(true);
        home_ = dir_.filePath("home");
        runtime_ = dir_.filePath("run");
        QDir().mkpath(home_);
        QDir().mkpath(runtime_);
        ::chmod(dir_.path().toLocal8Bit().constData(), 0755);
        ::chmod(home_.toLocal8Bit().constData(), 0700);
        ::chmod(runtime_.toLocal8Bit().constData(), 0700);
        giveToUser(home_);
        giveToUser(runtime_);
        env_ = {"PATH=/usr/local/bin:/usr/bin:/bin",
                "LANG=C.UTF-8",
                "HOME=" + home_,
                "XDG_RUNTIME_DIR=" + runtime_,
                "XDG_CONFIG_HOME=" + home_ + "/.config",
                "XDG_DATA_HOME=" + home_ + "/.local/share",
                "XDG_CACHE_HOME=" + home_ + "/.cache",
                "NO_AT_BRIDGE=1",
                "DBUS_SESSION_BUS_ADDRESS=" + busAddress("bus")};
    }
    ~UserSession() {
        for (auto it = started_.rbegin(); it != started_.rend(); ++it) {
            QProcess& p = **it;
            if (p.state() == QProcess::NotRunning) continue;
            p.terminate();
            if (!p.waitForFinished(10000)) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    }
    UserSession(const UserSession&) = delete;
    UserSession& operator=(const UserSession&) = delete;

    const QString& home() const { return home_; }
    const QString& runtime() const { return runtime_; }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString busAddress(const QString& name) const { return "unix:path=" + runtime_ + "/" + name; }

    // A program of the build, copied where the user may run it: the build's own folder may be
    // one only root can enter (a clone under /root).
    QString program(const QString& built) {
        const QString copy = path("bin/" + QFileInfo(built).fileName());
        if (!QFileInfo::exists(copy)) {
            QDir().mkpath(path("bin"));
            QFile::copy(built, copy);
            ::chmod(path("bin").toLocal8Bit().constData(), 0755);
        }
        return copy;
    }

    // Files made by the test become the user's.
    static void giveToUser(const QString& path) {
        QProcess::execute("chown", {"-R", "nobody:nogroup", path});
    }

    // A program as the user, to its end.
    Outcome run(const QString& program, const QStringList& args, const QStringList& env = {},
                int timeoutMs = 30000) const {
        QProcess p;
        p.start("setpriv", asUser(program, args, env));
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // A program as the user that runs on; its output goes to log (in the session's folder).
    QProcess& start(const QString& log, const QString& program, const QStringList& args,
                    const QStringList& env = {}) {
        auto p = std::make_unique<QProcess>();
        p->setStandardOutputFile(path(log));
        p->setStandardErrorFile(path(log));
        p->start("setpriv", asUser(program, args, env));
        started_.push_back(std::move(p));
        return *started_.back();
    }

    // A bus of the session's, named after its socket in the runtime folder.
    bool startBus(const QString& name) {
        start(name + ".log", "dbus-daemon",
              {"--session", "--nofork", "--address=" + busAddress(name)});
        return waitUntil([&] { return QFileInfo(runtime_ + "/" + name).exists(); }, 10000);
    }

    // A method on the session's bus, called with gdbus as the user (method: interface.name).
    Outcome call(const QString& dest, const QString& path, const QString& method,
                 const QStringList& args = {}) const {
        return run("gdbus", QStringList{"call", "--session", "--dest", dest, "--object-path", path,
                                        "--method", method} +
                                args);
    }
    // A property of an object there.
    Outcome property(const QString& dest, const QString& path, const QString& interface,
                     const QString& name) const {
        return call(dest, path, "org.freedesktop.DBus.Properties.Get", {interface, name});
    }

    bool nameOwned(const QString& name) const {
        return call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus.NameHasOwner", {name})
            .out.contains("true");
    }

    // Until done() holds, with a deadline of ms; Qt's events go on meanwhile.
    static bool waitUntil(const std::function<bool()>& done, int ms) {
        return QTest::qWaitFor(done, ms);
    }

    // What a log of the session's says, for a failure's message.
    QString log(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(4000))
                                              : QString();
    }

  private:
    QStringList asUser(const QString& program, const QStringList& args,
                       const QStringList& env) const {
        return QStringList{"--reuid=nobody", "--regid=nogroup", "--init-groups", "env", "-i"} +
               env_ + env + QStringList{program} + args;
    }

    QTemporaryDir dir_{QDir::tempPath() + "/rx240-session-XXXXXX"};
    QString home_;
    QString runtime_;
    QStringList env_;
    std::vector<std::unique_ptr<QProcess>> started_;
};

}  // namespace rx::test
