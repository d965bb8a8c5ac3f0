// Shared by the skin and dialog tests: an application object, a message recorder, small
// skins written as PNG files at run time, and mouse input sent straight to widgets. The skin
// tests build without widgets: they get a plain GUI application and no mouse input.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#else
#include <QGuiApplication>
#endif

#include "platform/messages.h"
#include "skin/skin_image.h"
#include "support/recorded_messages.h"

namespace rx::test {

#ifdef QT_WIDGETS_LIB
using TestApplication = QApplication;
#else
using TestApplication = QGuiApplication;
#endif

inline TestApplication& app() {
    static int argc = 1;
    static char name[] = "rx-tests";
    static char* argv[] = {name, nullptr};
    static TestApplication* instance = [] {
        // One per process: the window's tests may have made it already.
        if (auto* made = qobject_cast<TestApplication*>(QCoreApplication::instance())) return made;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new TestApplication(argc, argv);
    }();
    return *instance;
}

inline QString loadFailed() {
    return QStringLiteral("LoadPng---Load image failed.");
}

// A picture of one colour (alpha kept) saved as a 32-bit PNG, or 24-bit when it is opaque and
// withoutAlpha is set.
inline bool writePng(const QString& path, QSize size, QColor colour, bool withoutAlpha = false) {
    QImage image(size, withoutAlpha ? QImage::Format_RGB888 : QImage::Format_ARGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

// Fixture colours: every picture of the skin is one colour, so a pixel tells which is shown.
inline const QColor kBackground{0x20, 0x30, 0x40};
inline const QColor kButtonNormal{200, 0, 0};
inline const QColor kButtonOver{0, 0, 200};
inline const QColor kCloseNormal{200, 200, 0};
inline const QColor kCloseOver{0, 200, 200};

// The popup pictures and buttons, at the sizes their areas need.
inline void writePopupSkin(const QString& folder, const QString& picture = "skins.png") {
    QDir().mkpath(folder);
    writePng(folder + "/" + picture, QSize(390, 290), kBackground);
    writePng(folder + "/button-normal.png", QSize(105, 21), kButtonNormal);
    writePng(folder + "/button-over.png", QSize(105, 21), kButtonOver);
    writePng(folder + "/button-close-normal.png", QSize(18, 18), kCloseNormal);
    writePng(folder + "/button-close-over.png", QSize(18, 18), kCloseOver);
}

// A skin that can be chosen: the popup's pictures, and the main picture and the pages' at the
// window's size.
inline void writeUsableSkin(const QString& folder) {
    writePopupSkin(folder);
    for (const char* page : {"/main.png", "/BasicSet2.png", "/AdvancedSet2.png"})
        writePng(folder + page, QSize(880, 660), kBackground);
}

// Bytes in a picture's place that are no PNG at all.
inline bool writeNotPng(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write("not a picture") == 13;
}

// A PNG cut short in its pixel data: its size can be read, its pixels cannot be decoded.
inline bool writeCutPng(const QString& path, QSize size) {
    if (!writePng(path, size, Qt::gray)) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qsizetype data = file.readAll().indexOf("IDAT");
    file.close();
    return data > 0 && QFile::resize(path, data + 8);
}

#ifdef QT_WIDGETS_LIB
inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos,
                      Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}
inline void click(QWidget* widget, QPoint pos) {
    sendMouse(widget, QEvent::MouseButtonPress, pos);
    sendMouse(widget, QEvent::MouseButtonRelease, pos);
}
inline void moveTo(QWidget* widget, QPoint pos) {
    sendMouse(widget, QEvent::MouseMove, pos);
}
#endif

// Runs the event loop until done() holds or the time is up; returns done().
inline bool waitFor(const std::function<bool()>& done, int ms = 1000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}
inline void settle(int ms = 40) {
    waitFor([] { return false; }, ms);
}

inline QColor pixelAt(const QImage& image, QPoint pos) {
    return image.pixelColor(pos);
}

// Runs the current test once more for each scale factor, in a child process of this test
// program with QT_SCALE_FACTOR set: its application's screens then have that many device pixels
// to a logical one, as a high-resolution screen has. Returns the factor in a child, which goes
// on with the test; in the test program itself each child's outcome is checked and 0 returned.
inline double inChildAtScaleFactors(std::initializer_list<double> factors) {
    const QByteArray own = qgetenv("RX_TEST_SCALE_FACTOR");
    if (!own.isEmpty()) return own.toDouble();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2")
            .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    for (const double factor : factors) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_SCALE_FACTOR", QString::number(factor));
        env.insert("RX_TEST_SCALE_FACTOR", QString::number(factor));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {filter});
        const bool finished = child.waitForFinished(120000);
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_TRUE(finished && child.exitStatus() == QProcess::NormalExit &&
                    child.exitCode() == 0 && output.contains("[  PASSED  ] 1 test"))
            << "at scale factor " << factor << ":\n"
            << output.toStdString();
    }
    return 0;
}

#ifdef QT_WIDGETS_LIB
// Whether a popup's focus mark runs on either side of a client rectangle: the mark's colour
// two pixels left of it and three right of it, halfway down.
inline bool focusMarked(QWidget& popup, const QRect& rect, const QColor& mark) {
    const QImage image = popup.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const auto at = [&](int x) {
        return image.pixelColor(QPointF(x * ratio, rect.center().y() * ratio).toPoint());
    };
    return at(rect.left() - 2) == mark && at(rect.right() + 3) == mark;
}
#endif

}  // namespace rx::test
