// The main window on a data folder with a small skin of solid pictures and the virtual mouse,
// and recorders for what the window says.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "device/notifier.h"
#include "profile/factory_profile.h"
#include "support/recorded_messages.h"
#include "ui/main/murex_dlg.h"
#include "vmouse/virtual_mouse.h"

namespace rx::test {

inline QApplication& widgetsApp() {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    // One per process: another test's helper may have made it already.
    static QApplication* app = [] {
        if (auto* made = qobject_cast<QApplication*>(QCoreApplication::instance())) return made;
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct RecordedNotifier : Notifier {
    std::vector<Balloon> balloons;
    void notify(const Balloon& b) override { balloons.push_back(b); }
};

// Colours of the test skin's pictures, each one different so the pixels tell which is shown.
inline const QColor kMain(10, 10, 10);
inline const QColor kBasic(20, 40, 200);
inline const QColor kAdvanced(20, 160, 40);
inline const QColor kButton(90, 90, 90);
inline const QColor kButtonOver(230, 230, 230);
inline const QColor kSmall(120, 0, 0);
inline const QColor kSmallOver(250, 80, 80);
inline const QColor kPane(0, 0, 70);  // the tick boxes of both pages
inline const QColor kTick(0, 200, 200);

inline void writePicture(const QString& path, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "png");
}

// A skin with every picture the shared controls use.
inline void writeTestSkin(const QString& folder, QColor basic = kBasic) {
    QDir().mkpath(folder);
    writePicture(folder + "/main.png", {880, 660}, kMain);
    writePicture(folder + "/BasicSet2.png", {880, 660}, basic);
    writePicture(folder + "/AdvancedSet2.png", {880, 660}, kAdvanced);
    writePicture(folder + "/skins.png", {400, 300}, kMain);
    writePicture(folder + "/button-normal.png", {105, 21}, kButton);
    writePicture(folder + "/button-over.png", {105, 21}, kButtonOver);
    writePicture(folder + "/Pane.png", {16, 16}, kPane);
    writePicture(folder + "/PaneMakingTick.png", {16, 16}, kTick);
    for (const char* name : {"button-Skins", "button-min", "button-close"}) {
        writePicture(folder + "/" + name + "-normal.png", {18, 18}, kSmall);
        writePicture(folder + "/" + name + "-over.png", {18, 18}, kSmallOver);
    }
    for (const char* name : {"button-PrePage", "button-NextPage"}) {
        writePicture(folder + "/" + name + "-normal.png", {40, 40}, kSmall);
        writePicture(folder + "/" + name + "-over.png", {40, 40}, kSmallOver);
    }
}

// The row picked in a list of the macro page: selected, and its current row only while the
// list has the keyboard.
inline int pickedRow(const QListWidget& list) {
    const QModelIndexList rows = list.selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// What lies at a client point of a window (the window itself or one of its controls and open
// lists) gets the press and release, the pointer move or the double click, as from the user.
inline QWidget* widgetAt(QWidget& window, QPoint p) {
    QWidget* target = window.childAt(p);
    return target ? target : &window;
}
inline void clickAt(QWidget& window, QPoint p) {
    QWidget* t = widgetAt(window, p);
    QTest::mouseClick(t, Qt::LeftButton, {}, t->mapFrom(&window, p));
}
inline void doubleClickAt(QWidget& window, QPoint p) {
    QWidget* t = widgetAt(window, p);
    QTest::mouseDClick(t, Qt::LeftButton, {}, t->mapFrom(&window, p));
}
inline void moveTo(QWidget& window, QPoint p) {
    QWidget* t = widgetAt(window, p);
    QTest::mouseMove(t, t->mapFrom(&window, p));
}

struct WindowFixture {
    QTemporaryDir dir;
    VirtualMouse mouse;
    RecordedMessages messages;
    RecordedNotifier notifier;
    std::unique_ptr<CMurexDlg> window;

    // sensorType: the sensor the virtual mouse reports.
    explicit WindowFixture(uint8_t sensorType = 0) : mouse(sensorType) {
        widgetsApp();
        QFile config(dir.filePath("config.bin"));
        config.open(QIODevice::WriteOnly);
        config.write(factoryConfigBin());
        config.close();
        QFile str(dir.filePath("str.ini"));
        str.open(QIODevice::WriteOnly);
        str.write("[Skins]\nPath=Test\nRColor=255\nGColor=200\nBColor=0\n");
        str.close();
        writeTestSkin(dir.filePath("Skins/Test"));
    }

    // str.ini naming another skin (the fixture's is "Test").
    void setSkinPath(const QString& path) {
        QFile str(dir.filePath("str.ini"));
        str.open(QIODevice::WriteOnly | QIODevice::Truncate);
        str.write("[Skins]\nPath=" + path.toUtf8() + "\nRColor=255\nGColor=200\nBColor=0\n");
        str.close();
    }

    CMurexDlg& start(bool trayAvailable = true) {
        MainWindowServices services{DataPaths(dir.path()), &mouse,           &messages, &notifier,
                                    trayAvailable,         Language::English};
        window = std::make_unique<CMurexDlg>(services);
        window->initialise();
        return *window;
    }

    QRgb pixel(QPoint p) { return window->canvas().image().pixel(p); }

    // Lets the listener's notices and the hover timer reach the window.
    static void pump(int ms = 30) {
        QTest::qWait(ms);
        QApplication::processEvents();
    }
};

}  // namespace rx::test
