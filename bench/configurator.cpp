// Configurator figures, each beside the same figure of a minimal Qt widget program measured in
// the same run: time from start to ready and resident memory when idle, both waiting in the
// notification area, and context switches of the whole process over idle seconds; in-process:
// the first showing of the window, a full page build and one hover redraw.
//
// The programs wait in a notification area of their own: a private X display (Xvfb) and a
// private session bus on which this program plays the desktop's notification area host. Without
// Xvfb or dbus-daemon both run on the offscreen platform, where there is no notification area
// and both show their window at start.
#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/notifier.h"
#include "profile/factory_profile.h"
#include "skin/layout.h"
#include "skin/skin_image.h"
#include "ui/main/murex_dlg.h"
#include "vmouse/virtual_mouse.h"

namespace {

constexpr int kStartRounds = 7;
constexpr int kShownRounds = 3;

struct Quiet : rx::Messages {
    void show(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
};
struct NoBalloons : rx::Notifier {
    void notify(const rx::Balloon&) override {}
};

}  // namespace

// The desktop's notification area host, as a desktop's panel answers for it.
class NotificationAreaHost : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

  public:
    bool hostRegistered() const { return true; }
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

  private:
    mutable QMutex mutex_;
    QStringList items_;
};

namespace {

// A private X display and session bus with a notification area, for the measured programs.
class PrivateDesktop {
  public:
    ~PrivateDesktop() {
        if (bus_.isConnected()) {
            bus_.unregisterService("org.kde.StatusNotifierWatcher");
            bus_.unregisterObject("/StatusNotifierWatcher");
        }
        QDBusConnection::disconnectFromBus("bench-notification-area");
        hostThread_.quit();
        hostThread_.wait();
        for (QProcess* p : {&xvfb_, &dbus_}) {
            p->terminate();
            p->waitForFinished(2000);
        }
    }

    bool start() {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
            QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            return false;
        xvfb_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
        if (!xvfb_.waitForReadyRead(10000)) return false;
        display_ = ":" + QString::fromUtf8(xvfb_.readLine()).trimmed();
        dbus_.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (!dbus_.waitForReadyRead(5000)) return false;
        busAddress_ = QString::fromUtf8(dbus_.readLine()).trimmed();

        hostThread_.start();
        host_.moveToThread(&hostThread_);
        bus_ = QDBusConnection::connectToBus(busAddress_, "bench-notification-area");
        return bus_.isConnected() &&
               bus_.registerObject(
                   "/StatusNotifierWatcher", &host_,
                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
               bus_.registerService("org.kde.StatusNotifierWatcher");
    }

    void enter(QProcessEnvironment& env) const {
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display_);
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
        env.remove("WAYLAND_DISPLAY");
        env.remove("XDG_CURRENT_DESKTOP");
    }
    // The programs that put an icon into the area.
    int icons() const { return int(host_.items().size()); }

  private:
    QProcess xvfb_;
    QProcess dbus_;
    QString display_;
    QString busAddress_;
    QThread hostThread_;
    NotificationAreaHost host_;
    QDBusConnection bus_{QString()};
};

long statusField(qint64 pid, const char* task, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + task + "/status");
    std::string line;
    long total = 0;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) total += std::atol(line.substr(line.find(':') + 1).c_str());
    return total;
}

long processContextSwitches(qint64 pid) {
    long total = 0;
    const QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::string task = t.toStdString();
        total += statusField(pid, task.c_str(), "voluntary_ctxt_switches") +
                 statusField(pid, task.c_str(), "nonvoluntary_ctxt_switches");
    }
    return total;
}

long residentKb(qint64 pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.substr(6).c_str());
    return 0;
}

struct ProcessFigures {
    double startMs = 0;
    long rssKb = 0;
    long switches = -1;  // not measured
};

ProcessFigures measure(const QString& program, const QStringList& args,
                       const QProcessEnvironment& env, int idleSeconds) {
    ProcessFigures f;
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    while (!p.readAllStandardOutput().contains("ready")) {
        if (!p.waitForReadyRead(10000)) {
            std::fprintf(stderr, "%s did not get ready\n", qPrintable(program));
            return f;
        }
    }
    f.startMs = clock.nsecsElapsed() / 1e6;
    QThread::msleep(1000);
    f.rssKb = residentKb(p.processId());
    if (idleSeconds > 0) {
        const long before = processContextSwitches(p.processId());
        QThread::sleep(idleSeconds);
        f.switches = processContextSwitches(p.processId()) - before;
    }
    p.kill();
    p.waitForFinished();
    return f;
}

template <class T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The handshake against the virtual mouse is its pauses and next to nothing else.
double handshakeMs() {
    rx::VirtualMouse mouse;
    Quiet messages;
    rx::DeviceLink link(mouse, messages);
    if (!link.discover()) return 0;
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        link.handshake();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

struct Comparison {
    double ourStart = 0, baseStart = 0;
    long ourRss = 0, baseRss = 0;
    long ourSwitches = -1, baseSwitches = -1;
};

// Alternating rounds, so that a busy moment of the machine weighs on both alike; medians.
Comparison compare(const QString& bin, const QProcessEnvironment& env, int rounds,
                   int idleSeconds) {
    std::vector<double> ourStart, baseStart;
    std::vector<long> ourRss, baseRss;
    Comparison c;
    for (int round = 0; round < rounds; ++round) {
        const int idle = round == rounds - 1 ? idleSeconds : 0;
        const ProcessFigures ours = measure(bin + "/rx240", {"--virtual-mouse"}, env, idle);
        const ProcessFigures base = measure(bin + "/bench_minimal_widget", {}, env, idle);
        ourStart.push_back(ours.startMs);
        baseStart.push_back(base.startMs);
        ourRss.push_back(ours.rssKb);
        baseRss.push_back(base.rssKb);
        c.ourSwitches = ours.switches;
        c.baseSwitches = base.switches;
    }
    c.ourStart = median(ourStart);
    c.baseStart = median(baseStart);
    c.ourRss = median(ourRss);
    c.baseRss = median(baseRss);
    return c;
}

double ratio(double a, double b) {
    return b > 0 ? a / b : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir runtime;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RX240_REPORT_READY", "1");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    PrivateDesktop desktop;
    const bool inArea = desktop.start();
    if (inArea) {
        desktop.enter(env);
    } else {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        std::printf(
            "no Xvfb or dbus-daemon: no notification area, both programs show their "
            "window at start\n");
    }

    const double pauses = handshakeMs();
    const Comparison tray = compare(bin, env, kStartRounds, idleSeconds);
    const char* where = inArea ? "in the notification area" : "with the window shown";
    if (inArea)
        std::printf("icons that reached the notification area: %d of %d starts\n", desktop.icons(),
                    2 * kStartRounds);
    std::printf(
        "start to ready %s (median of %d): %.1f ms, minimal Qt program %.1f ms, "
        "ratio %.2f\n",
        where, kStartRounds, tray.ourStart, tray.baseStart, ratio(tray.ourStart, tray.baseStart));
    std::printf("  the handshake's pauses: %.1f ms; ratio less them %.2f (goal at most 1.5)\n",
                pauses, ratio(tray.ourStart - pauses, tray.baseStart));
    std::printf(
        "resident memory when idle %s: %ld KiB, minimal Qt program %ld KiB, ratio %.2f "
        "(goal at most 1.3)\n",
        where, tray.ourRss, tray.baseRss, ratio(double(tray.ourRss), double(tray.baseRss)));
    std::printf("context switches over %d idle seconds: %ld (goal 0), minimal Qt program %ld\n",
                idleSeconds, tray.ourSwitches, tray.baseSwitches);
    for (const char* scale : {"1", "2"}) {
        // Both windows shown, without a session bus (so without a notification area), on a
        // screen of one and of two device pixels to a logical one: at 2 the window's canvas and
        // the pictures drawn on it (the skin's @2x files) hold four times the pixels, as does
        // the minimal program's window.
        QProcessEnvironment shown = env;
        shown.insert("QT_QPA_PLATFORM", "offscreen");
        shown.remove("DBUS_SESSION_BUS_ADDRESS");
        shown.insert("QT_SCALE_FACTOR", scale);
        const Comparison c = compare(bin, shown, kShownRounds, 0);
        std::printf(
            "offscreen at QT_SCALE_FACTOR=%s, no session bus, both windows shown at start "
            "(median of %d): %.1f ms against %.1f ms, ratio less the pauses %.2f; memory %ld "
            "KiB against %ld KiB, ratio %.2f\n",
            scale, kShownRounds, c.ourStart, c.baseStart, ratio(c.ourStart - pauses, c.baseStart),
            c.ourRss, c.baseRss, ratio(double(c.ourRss), double(c.baseRss)));
    }

    // In-process: the window against the virtual mouse and the build's default skin.
    rx::VirtualMouse mouse;
    Quiet messages;
    NoBalloons balloons;
    rx::MainWindowServices services{rx::DataPaths(bin), &mouse, &messages,
                                    &balloons,          true,   rx::Language::English};
    rx::CMurexDlg window(services);
    const uint64_t decodedBefore = rx::skinImageDecodeCount();
    window.initialise();
    const uint64_t decodedHidden = rx::skinImageDecodeCount() - decodedBefore;
    QElapsedTimer clock;
    clock.start();
    window.onTrayClick();
    window.repaint();
    const double firstShowMs = clock.nsecsElapsed() / 1e6;
    std::printf("pictures decoded while waiting hidden: %llu (goal 0)\n",
                static_cast<unsigned long long>(decodedHidden));
    std::printf(
        "first showing of the window, tray click to painted page: %.1f ms (goal well "
        "under 100 ms)\n",
        firstShowMs);
    std::printf("decoded pictures kept: %lld KiB of %d pictures\n",
                static_cast<long long>(rx::cachedSkinImageBytes() / 1024),
                int(rx::cachedSkinImages().size()));

    constexpr int kRounds = 200;
    double pageNs = 0;
    for (int i = 0; i < kRounds; ++i) {
        window.initPage(2);
        clock.restart();
        window.initPage(1);
        pageNs += clock.nsecsElapsed();
    }
    const double pageMs = pageNs / 1e6 / kRounds;
    clock.restart();
    for (int i = 0; i < kRounds; ++i) {
        window.canvas().setHot(&window, i % 2 ? rx::SharedControl::Ok : rx::SharedControl::Apply);
    }
    const double hoverMs = clock.nsecsElapsed() / 1e6 / kRounds;
    // A click on a DPI cell until the window has painted the changed column.
    QApplication::processEvents();
    clock.restart();
    for (int i = 0; i < kRounds; ++i) {
        const QPointF at = rx::layout::levelCell(1, i % 2 ? 3 : 6).centre();
        QMouseEvent press(QEvent::MouseButtonPress, at, window.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, window.mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &press);
        QApplication::sendEvent(&window, &release);
        QApplication::processEvents();
    }
    const double cellMs = clock.nsecsElapsed() / 1e6 / kRounds;
    std::printf("full build of page 1: %.3f ms (goal well under half a 60 Hz frame, 8.3 ms)\n",
                pageMs);
    std::printf("click on a DPI cell until the window shows it: %.3f ms (goal under 1 ms)\n",
                cellMs);
    std::printf("one hover redraw: %.3f ms (goal under 1 ms)\n", hoverMs);
    return 0;
}

#include "configurator.moc"
