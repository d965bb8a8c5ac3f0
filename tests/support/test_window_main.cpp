// A window of an application named on the command line, for tests of the focus on real
// desktops: its Wayland app id (and X11 class) is the name given. It stays until killed.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace {

class Plain : public QRasterWindow {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const QString app = QString::fromLocal8Bit(argv[1]);
    QGuiApplication::setApplicationName(app);
    QGuiApplication::setDesktopFileName(app);
    QGuiApplication application(argc, argv);
    Plain window;
    window.setTitle(app);
    window.resize(320, 200);
    window.show();
    return application.exec();
}
