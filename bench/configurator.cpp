// Configurator figures, each beside the same figure of a minimal Qt widget program measured in
// the same run: time from start to ready, resident memory when idle, context switches of the
// whole process over idle seconds; and in-process: a full page build and one hover redraw.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/murex_dlg.h"
#include "app/tray.h"
#include "profile/factory_profile.h"
#include "vmouse/virtual_mouse.h"

namespace {

struct Quiet : rx::Messages {
    void show(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
};
struct NoBalloons : rx::Notifier {
    void notify(const rx::Balloon&) override {}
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
    long switches = 0;
};

ProcessFigures measure(const QString& program, const QStringList& args, const QString& runtime,
                       int idleSeconds) {
    ProcessFigures f;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RX240_REPORT_READY", "1");
    env.insert("XDG_RUNTIME_DIR", runtime);
    if (!env.contains("DISPLAY") && !env.contains("WAYLAND_DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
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
    const long before = processContextSwitches(p.processId());
    QThread::sleep(idleSeconds);
    f.switches = processContextSwitches(p.processId()) - before;
    p.kill();
    p.waitForFinished();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir runtime;

    const ProcessFigures ours =
        measure(bin + "/rx240", {"--virtual-mouse"}, runtime.path(), idleSeconds);
    const ProcessFigures base =
        measure(bin + "/bench_minimal_widget", {}, runtime.path(), idleSeconds);
    std::printf("start to ready: %.1f ms, minimal Qt program %.1f ms, ratio %.2f\n", ours.startMs,
                base.startMs, base.startMs > 0 ? ours.startMs / base.startMs : 0.0);
    std::printf("resident memory when idle: %ld KiB, minimal Qt program %ld KiB, ratio %.2f\n",
                ours.rssKb, base.rssKb, base.rssKb > 0 ? double(ours.rssKb) / base.rssKb : 0.0);
    std::printf("context switches over %d idle seconds: %ld (goal 0), minimal Qt program %ld\n",
                idleSeconds, ours.switches, base.switches);

    // In-process: the window against the virtual mouse and the build's default skin.
    rx::VirtualMouse mouse;
    Quiet messages;
    NoBalloons balloons;
    rx::MainWindowServices services{rx::DataPaths(bin), &mouse, &messages,
                                    &balloons,          true,   rx::Language::English};
    rx::CMurexDlg window(services);
    window.initialise();
    constexpr int kRounds = 200;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRounds; ++i) window.initPage(i % 2 ? 1 : 2);
    const double pageMs = clock.nsecsElapsed() / 1e6 / kRounds;
    clock.restart();
    for (int i = 0; i < kRounds; ++i) {
        window.canvas().setHot(&window, i % 2 ? rx::SharedControl::Ok : rx::SharedControl::Apply);
    }
    const double hoverMs = clock.nsecsElapsed() / 1e6 / kRounds;
    std::printf("full page build: %.3f ms (one 60 Hz frame is 16.7 ms)\n", pageMs);
    std::printf("one hover redraw: %.3f ms (goal under 1 ms)\n", hoverMs);
    return 0;
}
