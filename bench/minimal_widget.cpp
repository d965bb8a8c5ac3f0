// The yardstick for the configurator's figures: the least a Qt widget program with an icon in
// the notification area does.
#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QWidget window;
    window.resize(880, 660);
    QSystemTrayIcon tray;
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray.show();
    else
        window.show();
    QTimer::singleShot(0, [] { std::fputs("ready\n", stdout), std::fflush(stdout); });
    return app.exec();
}
