// An X server under Xvfb with openbox, for tests of the configurator as an X client: windows
// of other programs (xmessage, told apart by their instance names) and an XEmbed tray (trayer).
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace rx::test {

// An X server under Xvfb with openbox, and xmessage windows told apart by their instance names.
struct XDesktop {
    QProcess xvfb, wm, tray;
    std::vector<std::unique_ptr<QProcess>> windows;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString display;

    bool start() {
        xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
        if (!xvfb.waitForReadyRead(10000)) return false;
        display = ":" + QString::fromUtf8(xvfb.readLine()).trimmed();
        env.insert("DISPLAY", display);
        wm.setProcessEnvironment(env);
        wm.start("openbox", {"--sm-disable"});
        return true;
    }
    // An XEmbed notification area, trayer, along the top of the screen at its right.
    bool startTray() {
        tray.setProcessEnvironment(env);
        tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel",
                              "--width", "100", "--height", "24"});
        return tray.waitForStarted();
    }
    void open(const char* instance) {
        auto& p = windows.emplace_back(std::make_unique<QProcess>());
        p->setProcessEnvironment(env);
        p->start("xmessage", {"-name", instance, instance});
    }
    // xdotool on this display; what it printed.
    QString xdotool(const QStringList& args) const {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start("xdotool", args);
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    // Each in turn, one right after the other: one xdotool run.
    void activate(const QStringList& instances) {
        QStringList args;
        for (const QString& instance : instances)
            args << "search"
                 << "--sync"
                 << "--classname" << instance << "windowactivate"
                 << "--sync";
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start("xdotool", args);
        tool.waitForFinished(10000);
    }
    ~XDesktop() {
        for (auto& p : windows) {
            p->terminate();
            p->waitForFinished(3000);
        }
        for (QProcess* p : {&tray, &wm, &xvfb}) {
            p->terminate();
            p->waitForFinished(3000);
        }
    }
};

}  // namespace rx::test
