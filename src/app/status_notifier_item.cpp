/*
 * Serves a tray entry over D-Bus in the StatusNotifierItem form. The pixmap and tool-tip
 * structures get their marshalling here, and registerStatusNotifierItemTypes makes them known to
 * Qt's D-Bus type system. The item renders the tray icon once, at construction, into pixmaps at
 * six sizes and answers its identity properties from fixed names. Clicks are handed to the event
 * loop, where an activation runs the given callback and a context-menu request pops up the shared
 * menu.
 */
#include "app/status_notifier_item.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <QtEndian>

#include "app/tray_names.h"
#include "skin/app_icon.h"

namespace rx {

QDBusArgument& operator<<(QDBusArgument& a, const SniPixmap& p) {
    // Writer and reader must keep the same fields in the same order, or a peer misreads the
    // structure.
    a.beginStructure();
    a << p.width << p.height << p.argb;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, SniPixmap& p) {
    a.beginStructure();
    a >> p.width >> p.height >> p.argb;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const SniToolTip& t) {
    a.beginStructure();
    a << t.iconName << t.pixmaps << t.title << t.text;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, SniToolTip& t) {
    a.beginStructure();
    a >> t.iconName >> t.pixmaps >> t.title >> t.text;
    a.endStructure();
    return a;
}

void registerStatusNotifierItemTypes() {
    // A function-local static, so the types are registered once however often this is called.
    static const bool registered = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        return true;
    }();
    (void)registered;
}

namespace {

SniPixmaps iconPixmaps(const QIcon& icon) {
    SniPixmaps list;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        // Rendered at scale 1.0 and converted to ARGB32 so each pixel is one QRgb word; a size
        // that yields no image is skipped.
        const QImage image =
            icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) continue;
        SniPixmap p{image.width(), image.height(),
                    QByteArray(image.width() * image.height() * 4, 0)};
        auto* out = reinterpret_cast<uchar*>(p.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            // Each pixel goes out as four big-endian bytes, alpha then red, green, blue; a 16×16
            // image gives 1024 bytes.
            for (int x = 0; x < image.width(); ++x, out += 4) qToBigEndian<quint32>(line[x], out);
        }
        list.append(p);
    }
    return list;
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(QMenu& menu, std::function<void()> activated,
                                       QObject* parent)
    : QObject(parent),
      menu_(menu),
      activated_(std::move(activated)),
      pixmaps_(iconPixmaps(trayIcon())) {}

QString StatusNotifierItem::id() const {
    return QLatin1String(kAppIconName);
}

QString StatusNotifierItem::title() const {
    return QLatin1String(kAppTitle);
}

SniToolTip StatusNotifierItem::toolTip() const {
    return {QString(), {}, QLatin1String(kToolTip), QString()};
}

QDBusObjectPath StatusNotifierItem::menu() const {
    return QDBusObjectPath(kMenuPath);
}

void StatusNotifierItem::Activate(int, int) {
    // After the answer: the click may open the window or a balloon.
    QTimer::singleShot(0, this, [this] { activated_(); });
}

void StatusNotifierItem::ContextMenu(int x, int y) {
    // The popup runs from the event loop rather than inside the D-Bus call's handler.
    QTimer::singleShot(0, this, [this, x, y] { menu_.popup(QPoint(x, y)); });
}

}  // namespace rx
