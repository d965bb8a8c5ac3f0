// A profile switch through the running configurator against a full apply, both as a user's
// script runs them (a hotkey bound to rx240ctl) and measured in one run: `rx240ctl profile
// switch` between two named profiles that differ in one DPI stage only, which the configurator
// sends as that one block, and `rx240ctl --virtual-mouse apply` on a folder no configurator
// runs on, which sends the whole profile with its pauses. Prints the medians and their ratio
// (the goal is at most 0.2).
//
// The configurator runs on the virtual mouse, offscreen, on a private session bus.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/messages.h"
#include "profiles/folder_profile.h"
#include "profiles/named_profiles.h"
#include "profiles/profile_json.h"

namespace {

constexpr int kRounds = 15;

struct Quiet : rx::Messages {
    void show(const std::string&, const std::string&) override {}
};

// The programs and the factory files are beside this one.
QString kBin;

bool copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& entry :
         QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + "/" + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// The factory files and the default skins, as an installation gives a new user.
bool copyFactoryFiles(const QString& folder) {
    for (const char* name : {"config.bin", "str.ini"})
        if (!QFile::copy(kBin + "/" + name, folder + "/" + name)) return false;
    return copyTree(kBin + "/Skins", folder + "/Skins");
}

// Milliseconds of one run of rx240ctl with args, or -1 when it failed.
double timed(const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(kBin + "/rx240ctl", args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "rx240ctl %s failed: %s\n", qPrintable(args.join(' ')),
                     p.readAllStandardError().constData());
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    kBin = QCoreApplication::applicationDirPath();
    QTemporaryDir runtime, folder, plain;
    if (!copyFactoryFiles(folder.path()) || !copyFactoryFiles(plain.path())) {
        std::fprintf(stderr, "the factory files are not beside the programs\n");
        return 1;
    }
    // Two named profiles of the factory settings, one DPI stage apart.
    Quiet quiet;
    const rx::DataPaths paths(folder.path());
    rx::FolderProfile read = rx::readFolderProfile(paths, 0, quiet);
    if (!read.profile) return 1;
    QDir().mkpath(rx::profilesFolder(paths));
    for (const auto& [name, level] : {std::pair{"Low", 3}, std::pair{"High", 9}}) {
        read.profile->record.setDpiLevel(0, uint8_t(level));
        QFile file(rx::profileFile(paths, name));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(rx::writeProfileFile(*read.profile)) <= 0)
            return 1;
    }

    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!bus.waitForStarted() || !bus.waitForReadyRead(10000)) {
        std::fprintf(stderr, "no dbus-daemon: install dbus (scripts/setup.sh does)\n");
        return 1;
    }
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("RX240_REPORT_READY", "1");
    QProcess configurator;
    configurator.setProcessEnvironment(env);
    configurator.start(kBin + "/rx240", {"--virtual-mouse", "--data-dir", folder.path()});
    QByteArray said;
    while (!said.contains("ready\n") && configurator.waitForReadyRead(20000))
        said += configurator.readAllStandardOutput();
    if (!said.contains("ready\n")) {
        std::fprintf(stderr, "the configurator did not start\n");
        return 1;
    }

    // Its first send is whole: the rounds measure the switches that follow.
    if (timed({"--data-dir", folder.path(), "profile", "switch", "Low"}, env) < 0) return 1;
    std::vector<double> switches, applies;
    for (int round = 0; round < kRounds; ++round) {
        const double ms = timed(
            {"--data-dir", folder.path(), "profile", "switch", round % 2 ? "Low" : "High"}, env);
        if (ms < 0) return 1;
        switches.push_back(ms);
    }
    // The whole profile to a mouse of its own, with no configurator to go through.
    QProcessEnvironment direct = QProcessEnvironment::systemEnvironment();
    direct.remove("DBUS_SESSION_BUS_ADDRESS");
    direct.insert("XDG_RUNTIME_DIR", runtime.path());
    for (int round = 0; round < kRounds; ++round) {
        const double ms = timed({"--virtual-mouse", "--data-dir", plain.path(), "apply"}, direct);
        if (ms < 0) return 1;
        applies.push_back(ms);
    }
    configurator.terminate();
    configurator.waitForFinished(10000);
    bus.terminate();
    bus.waitForFinished(5000);

    const double s = median(switches), a = median(applies);
    std::printf("profile switch through the configurator (DPI only): %.1f ms (median of %d)\n", s,
                kRounds);
    std::printf("full apply on the virtual mouse:                    %.1f ms (median of %d)\n", a,
                kRounds);
    std::printf("ratio: %.3f (goal: at most 0.2)\n", s / a);
    return 0;
}
