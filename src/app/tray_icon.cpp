/*
 * Puts the program's icon into whichever notification area the session has and routes notices to
 * the desktop's notification service. The constructor sets up watchers first, then prefers a
 * StatusNotifierItem host on D-Bus, exporting the item and the shared QMenu. Failing that, on X11
 * it falls back to a QSystemTrayIcon in an XEmbed tray. area_ records which path took hold; while
 * it is None, the watchers take the first area that comes later and emit appeared. notify always
 * tries the Notify call first and, only for an XEmbed icon when that fails, shows a TrayBalloon
 * anchored to the icon's geometry, which XEmbedWatch callbacks keep current.
 */
#include "app/tray_icon.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/autostart.h"
#include "app/menu_export.h"
#include "app/status_notifier_item.h"
#include "app/tray_balloon.h"
#include "app/tray_names.h"
#include "app/xembed_watch.h"
#include "skin/app_icon.h"

namespace rx {

namespace {

// The notification service's expire timeout that means "the desktop's own default".
constexpr int kDesktopDefaultTimeout = -1;
// Each blocking D-Bus call below waits at most this long, so an unresponsive service delays the
// caller by at most a second per call.
constexpr int kCallTimeoutMs = 1000;

constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kNotifications[] = "org.freedesktop.Notifications";

}  // namespace

// The D-Bus form of the notification image.
struct NotificationImage {  // (iiibiiay), RGBA
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    // Raw pixel bytes, rowStride bytes for each of height rows, filled by notificationImage from a
    // Format_RGBA8888 image to match the 8-bit, 4-channel, alpha defaults above.
    QByteArray data;
};

}  // namespace rx

// Lets the struct travel inside a QVariant, which the image-data hint needs.
Q_DECLARE_METATYPE(rx::NotificationImage)

namespace rx {

// The field order must match the (iiibiiay) signature and the >> operator below.
QDBusArgument& operator<<(QDBusArgument& a, const NotificationImage& i) {
    a.beginStructure();
    a << i.width << i.height << i.rowStride << i.hasAlpha << i.bitsPerSample << i.channels
      << i.data;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, NotificationImage& i) {
    a.beginStructure();
    a >> i.width >> i.height >> i.rowStride >> i.hasAlpha >> i.bitsPerSample >> i.channels >>
        i.data;
    a.endStructure();
    return a;
}

namespace {

void registerDBusTypes() {
    registerStatusNotifierItemTypes();
    registerMenuExportTypes();
    // The function-local static registers the image type once per process, though every
    // notifyDesktop and showStatusNotifierItem comes here; the two calls above it run each time.
    static const bool registered = [] {
        qDBusRegisterMetaType<NotificationImage>();
        return true;
    }();
    (void)registered;
}

// The picture a notice carries, so that it shows our icon also where the icon theme has none.
NotificationImage notificationImage(const QIcon& icon) {
    constexpr int kSize = 64;
    // Device pixel ratio 1.0 asks for 64x64 real pixels whatever the screen scaling; the image's
    // actual width and height are what gets sent.
    const QImage image =
        icon.pixmap(QSize(kSize, kSize), 1.0).toImage().convertToFormat(QImage::Format_RGBA8888);
    NotificationImage n;
    n.width = image.width();
    n.height = image.height();
    n.rowStride = int(image.bytesPerLine());
    // sizeInBytes includes any row padding, which rowStride accounts for.
    n.data = QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return n;
}

// Whether a StatusNotifierItem would be shown: the watcher is there and a host has told it so.
bool statusNotifierHostPresent(const QDBusConnection& bus) {
    // No connection, no bus interface or no watcher service means no host, with no call made.
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(QLatin1String(kWatcherService)))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QLatin1String(kWatcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks up to kCallTimeoutMs; an error reply or a value that is not true counts as no host.
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, kCallTimeoutMs);
    return reply.isValid() && reply.value().variant().toBool();
}

bool onX11() {
    // The XEmbed path is only tried under the xcb platform, so elsewhere only a StatusNotifierItem
    // can give the program an area.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

}  // namespace

// Delegates with the session bus; the other constructor takes any connection.
TrayIcon::TrayIcon(const QString& exitText, QObject* parent)
    : TrayIcon(exitText, QDBusConnection::sessionBus(), parent) {}

TrayIcon::TrayIcon(const QString& exitText, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
    // The menu exists before either area, so the D-Bus export and the tray icon share this one
    // QMenu, with Exit as the entry others are inserted before.
    menu_ = std::make_unique<QMenu>();
    exit_ = menu_->addAction(exitText);
    connect(exit_, &QAction::triggered, this, &TrayIcon::exitChosen);
    // Watching starts first, so that an area that comes while we look is not missed.
    watchForArea();
    if (statusNotifierHostPresent(bus_))
        showStatusNotifierItem();
    else if (onX11() && QSystemTrayIcon::isSystemTrayAvailable())
        showXEmbedIcon();
}

// The native event filter is removed before xembed_ is destroyed, so Qt never calls a freed
// filter; the disconnect undoes the bus_.connect in watchForArea.
TrayIcon::~TrayIcon() {
    if (xembed_) QCoreApplication::instance()->removeNativeEventFilter(xembed_.get());
    if (bus_.isConnected())
        bus_.disconnect(kWatcherService, kWatcherPath, kWatcherService,
                        "StatusNotifierHostRegistered", this, SLOT(checkStatusNotifierHost()));
    if (icon_) icon_->hide();
    removeStatusNotifierItem();
    delete icon_;
    icon_ = nullptr;
}

void TrayIcon::watchForArea() {
    // A desktop started with the program (autostart) often brings its panel up after it.
    if (bus_.isConnected()) {
        // Parented to this, so the watcher goes with the icon object.
        auto* watcher = new QDBusServiceWatcher(QLatin1String(kWatcherService), bus_,
                                                QDBusServiceWatcher::WatchForRegistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this,
                &TrayIcon::checkStatusNotifierHost);
        // The host signal catches a watcher that was already registered but had no host when the
        // constructor looked.
        bus_.connect(kWatcherService, kWatcherPath, kWatcherService, "StatusNotifierHostRegistered",
                     this, SLOT(checkStatusNotifierHost()));
    }
    if (!onX11()) return;
    xembed_ = std::make_unique<XEmbedWatch>();
    // Several native events can come together; the flag folds them into one queued check.
    xembed_->trayMayHaveCome = [this] {
        if (xembedCheckQueued_) return;
        xembedCheckQueued_ = true;
        // Out of the event filter: Qt reads the message itself before it looks at the tray.
        QTimer::singleShot(0, this, [this] {
            xembedCheckQueued_ = false;
            checkXEmbedTray();
        });
    };
    // Deferred to the event loop too, out of the native event filter.
    xembed_->iconShown = [this] { QTimer::singleShot(0, this, &TrayIcon::iconPlaced); };
    xembed_->iconMoved = [this] {
        QTimer::singleShot(0, this, [this] {
            // A move reported before the first placement is ignored; placement itself arrives
            // through iconShown.
            if (iconPlaced_) iconPlaced();
        });
    };
    QCoreApplication::instance()->installNativeEventFilter(xembed_.get());
}

void TrayIcon::checkStatusNotifierHost() {
    // A watcher that comes again (the panel restarted) learns of the icon again.
    if (area_ == Area::StatusNotifier) {
        registerWithWatcher();
        return;
    }
    // An area already held, XEmbed included, is kept; a StatusNotifierItem is only taken while no
    // area holds.
    if (area_ != Area::None || !statusNotifierHostPresent(bus_)) return;
    showStatusNotifierItem();
    // showStatusNotifierItem can fail on registration and leave area_ None, and then appeared is
    // not emitted.
    if (area_ == Area::StatusNotifier) emit appeared();
}

void TrayIcon::showStatusNotifierItem() {
    // The counter gives each item created in the process its own service name, e.g. pid 1234 gives
    // names ending -1234-1, then -1234-2.
    static int items = 0;
    registerDBusTypes();
    item_ = new StatusNotifierItem(
        *menu_, [this] { emit leftClicked(); }, this);
    menuExport_ = new MenuExport(*menu_, this);
    itemService_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(++items);
    const auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                          QDBusConnection::ExportAllProperties;
    // Any failed registration undoes all of them through removeStatusNotifierItem; area_ stays
    // None, so a later check may still take an area.
    if (!bus_.registerObject(kItemPath, item_, exported) ||
        !bus_.registerObject(kMenuPath, menuExport_, exported) ||
        !bus_.registerService(itemService_)) {
        removeStatusNotifierItem();
        return;
    }
    area_ = Area::StatusNotifier;
    registerWithWatcher();
}

void TrayIcon::registerWithWatcher() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, kWatcherService, "RegisterStatusNotifierItem");
    call << itemService_;
    // send does not wait for a reply, so a refusal by the watcher is not seen here.
    bus_.send(call);
}

void TrayIcon::removeStatusNotifierItem() {
    // Returns at once when no item exists, so later calls from hide and the destructor do nothing.
    if (!item_) return;
    bus_.unregisterObject(kItemPath);
    bus_.unregisterObject(kMenuPath);
    if (!itemService_.isEmpty()) bus_.unregisterService(itemService_);
    delete item_;
    delete menuExport_;
    item_ = nullptr;
    menuExport_ = nullptr;
}

void TrayIcon::checkXEmbedTray() {
    // An area already held, or a tray Qt does not yet report, leaves everything as it is.
    if (area_ != Area::None || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    showXEmbedIcon();
    emit appeared();
}

void TrayIcon::showXEmbedIcon() {
    icon_ = new QSystemTrayIcon(trayIcon(), this);
    icon_->setToolTip(QLatin1String(kToolTip));
    icon_->setContextMenu(menu_.get());
    // Other activation reasons, such as the context menu, only close the balloon.
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // A click on the icon answers its balloon too.
        if (balloon_) balloon_->hide();
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) emit leftClicked();
    });
    icon_->show();
    area_ = Area::XEmbed;
    // Until the tray has taken the icon's window in, its geometry is the corner of the screen.
    iconPlaced_ = true;
    if (!xembed_) return;
    // The top-level widget with this object name is taken as the icon's window; its native id lets
    // XEmbedWatch match events to the icon.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("QSystemTrayIconSys"))
            xembed_->iconWindow = w->internalWinId();
    // Placement is only pending when that window was found; when none matched, the icon counts as
    // placed at once.
    iconPlaced_ = xembed_->iconWindow == 0;
}

void TrayIcon::iconPlaced() {
    // Reached only from deferred callbacks, so this checks the icon is still there.
    if (!icon_) return;
    iconPlaced_ = true;
    // Only a balloon that is showing or waiting is moved; a hidden one gets its anchor in
    // showBalloon.
    if (balloon_ && (balloon_->waiting() || balloon_->isVisible()))
        balloon_->setAnchor(icon_->geometry());
}

// area_ is left as it was, so available() and area() still report the area after hiding.
void TrayIcon::hide() {
    if (icon_) icon_->hide();
    removeStatusNotifierItem();
    if (balloon_) balloon_->hide();
}

QAction* TrayIcon::addCheckableEntry(const QString& text, bool checked,
                                     std::function<bool(bool)> toggled) {
    QAction* a = new QAction(text, menu_.get());
    a->setCheckable(true);
    a->setChecked(checked);
    connect(a, &QAction::toggled, this, [a, toggled](bool on) {
        // What could not be done shows as it is.
        if (!toggled(on)) {
            // Blocking signals keeps the revert from calling toggled again with the old state.
            const QSignalBlocker block(a);
            a->setChecked(!on);
        }
    });
    // Inserted before Exit, so entries appear in the order added and Exit stays last.
    menu_->insertAction(exit_, a);
    return a;
}

void TrayIcon::addMenuEntry(const QString& text, std::function<void()> action) {
    QAction* a = new QAction(text, menu_.get());
    connect(a, &QAction::triggered, this, [action] { action(); });
    menu_->insertAction(exit_, a);
}

void TrayIcon::addMenuSeparator() {
    menu_->insertSeparator(exit_);
}

void TrayIcon::notify(const Balloon& balloon) {
    // One way for every area: the desktop's notices look and stay as the desktop keeps them,
    // and each replaces the last. Only an XEmbed tray without them gets a balloon of its own.
    if (notifyDesktop(balloon) || area_ != Area::XEmbed) return;
    showBalloon(balloon);
}

bool TrayIcon::notifyDesktop(const Balloon& balloon) {
    // Without a bus this reports failure, and notify then shows a balloon if the icon is in an
    // XEmbed tray.
    if (!bus_.isConnected()) return false;
    registerDBusTypes();
    QDBusMessage call = QDBusMessage::createMethodCall(
        kNotifications, "/org/freedesktop/Notifications", kNotifications, "Notify");
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QLatin1String(kDesktopFileId));
    hints.insert(QStringLiteral("image-data"),
                 QVariant::fromValue(notificationImage(applicationIcon())));
    // It stays as long as the desktop keeps its notices: the time a notice asks for may be too
    // short to read.
    call << QLatin1String(kAppTitle) << lastDesktopId_ << QLatin1String(kAppIconName)
         << QString::fromStdString(balloon.title) << QString::fromStdString(balloon.text)
         << QStringList() << hints << kDesktopDefaultTimeout;
    // lastDesktopId_ goes as the replaces id, so each notice replaces the previous one; the first
    // sends 0, which asks for a new notice.
    const QDBusReply<unsigned> reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    // Without a valid reply lastDesktopId_ keeps its old value.
    if (!reply.isValid()) return false;
    lastDesktopId_ = reply.value();
    return true;
}

void TrayIcon::showBalloon(const Balloon& balloon) {
    // Created on the first balloon and reused after that.
    if (!balloon_) balloon_ = std::make_unique<TrayBalloon>();
    // Before placement the anchor is left alone, so a new balloon with an empty anchor waits for
    // iconPlaced.
    if (iconPlaced_ && icon_) balloon_->setAnchor(icon_->geometry());
    // A title of exactly "Warning" picks the style's warning icon; any other title shows the
    // program icon.
    const QIcon icon = balloon.title == "Warning"
                           ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)
                           : applicationIcon();
    balloon_->showNotice(QString::fromStdString(balloon.title),
                         QString::fromStdString(balloon.text), icon, balloonShowMs(balloon));
}

}  // namespace rx
