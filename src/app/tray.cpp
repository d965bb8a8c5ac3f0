/*
 * Shows the program's one tray icon, either as a StatusNotifierItem exported on the session bus
 * with its menu in the dbusmenu form, or as Qt's XEmbed QSystemTrayIcon on X11, and keeps watching
 * so that an area that comes later can still be used. TrayIcon owns the single QMenu.
 * StatusNotifierItem and MenuExport read that menu over D-Bus, while XEmbedWatch filters raw X
 * events and calls back into TrayIcon when a tray may have started or the icon's window has been
 * placed. Notices go to the desktop's notification service first. Only in an XEmbed tray where
 * that fails does TrayBalloon draw its own tipped balloon, anchored on the icon's geometry.
 * registerDBusTypes must run before any of the struct types below crosses the bus.
 */
#include "app/tray.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QHash>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWindow>
#include <QtEndian>
#include <algorithm>

#include "app/autostart.h"

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
// Set only when the XCB headers exist; without it XEmbedWatch sees no events, so it never reports
// a tray or a placed icon.
#define RX_TRAY_XCB 1
#endif

namespace rx {

namespace {

// The notification service's expire timeout that means "the desktop's own default".
constexpr int kDesktopDefaultTimeout = -1;
// How long the blocking calls (the host check and Notify) wait; a peer that does not answer within
// a second is treated as absent.
constexpr int kCallTimeoutMs = 1000;

constexpr char kAppTitle[] = "RX-240";
constexpr char kAppIconName[] = "rx240";
constexpr char kToolTip[] = "Gaming mouse setting";

// The item and menu are always exported at these fixed paths; what tells one export from another
// is the service name built in showStatusNotifierItem.
constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kMenuPath[] = "/MenuBar";
constexpr char kNotifications[] = "org.freedesktop.Notifications";

}  // namespace

// The D-Bus forms of the StatusNotifierItem, the menu protocol and the notification image.
// Named, not anonymous: QtDBus finds a method's parameter types by their spelled names.
struct SniPixmap {  // (iiay), ARGB32 in network byte order
    int width = 0;
    int height = 0;
    // width*height*4 bytes, one big-endian ARGB word per pixel, row after row, as filled by
    // iconPixmaps.
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;
struct SniToolTip {  // (sa(iiay)ss)
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};
// Recursive on the wire: each child is a variant wrapping another MenuLayout, so the operators
// below write and read the children by hand.
struct MenuLayout {  // (ia{sv}av), the children as variants of the same
    int id = 0;
    QVariantMap properties;
    QList<MenuLayout> children;
};
struct MenuItem {  // (ia{sv})
    int id = 0;
    QVariantMap properties;
};
using MenuItems = QList<MenuItem>;
// One entry of an EventGroup call; Event is passed data and timestamp but acts only on id and
// eventId.
struct MenuEvent {  // (isvu)
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEvents = QList<MenuEvent>;
// The field order follows the image-data hint's signature. The defaults describe 8-bit samples,
// four channels and alpha, which matches the Format_RGBA8888 that notificationImage converts to.
struct NotificationImage {  // (iiibiiay), RGBA
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

}  // namespace rx

// Lets QVariant carry these types, which the properties, the image-data hint and the wrapped menu
// children all need.
Q_DECLARE_METATYPE(rx::SniPixmap)
Q_DECLARE_METATYPE(rx::SniToolTip)
Q_DECLARE_METATYPE(rx::MenuLayout)
Q_DECLARE_METATYPE(rx::MenuItem)
Q_DECLARE_METATYPE(rx::MenuEvent)
Q_DECLARE_METATYPE(rx::NotificationImage)

namespace rx {

// Each pair below streams the fields in the exact order of the signature noted at its struct;
// changing the order on only one side would break the wire form.
QDBusArgument& operator<<(QDBusArgument& a, const SniPixmap& p) {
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
QDBusArgument& operator<<(QDBusArgument& a, const MenuLayout& item) {
    a.beginStructure();
    a << item.id << item.properties;
    // The element type is declared as variant, so an empty children list still goes out with the
    // signature av.
    a.beginArray(qMetaTypeId<QDBusVariant>());
    for (const MenuLayout& child : item.children) a << QDBusVariant(QVariant::fromValue(child));
    a.endArray();
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MenuLayout& item) {
    a.beginStructure();
    a >> item.id >> item.properties;
    a.beginArray();
    item.children.clear();
    while (!a.atEnd()) {
        QDBusVariant child;
        a >> child;
        // A child variant read off the bus holds a QDBusArgument; qdbus_cast turns it back into a
        // MenuLayout by recursing through this same operator.
        item.children.append(qdbus_cast<MenuLayout>(child.variant()));
    }
    a.endArray();
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const MenuItem& item) {
    a.beginStructure();
    a << item.id << item.properties;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MenuItem& item) {
    a.beginStructure();
    a >> item.id >> item.properties;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const MenuEvent& e) {
    a.beginStructure();
    a << e.id << e.eventId << e.data << e.timestamp;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MenuEvent& e) {
    a.beginStructure();
    a >> e.id >> e.eventId >> e.data >> e.timestamp;
    a.endStructure();
    return a;
}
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

// The function-local static makes the registration run once, on the first call, whichever comes
// first: exporting the item or sending a notice.
void registerDBusTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<MenuLayout>();
        qDBusRegisterMetaType<MenuItem>();
        qDBusRegisterMetaType<MenuItems>();
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<MenuEvents>();
        qDBusRegisterMetaType<NotificationImage>();
        return true;
    }();
    (void)registered;
}

// One picture per listed size, so the host can pick the one nearest its slot. A size whose image
// comes out null is skipped, which means a null icon gives an empty list.
SniPixmaps iconPixmaps(const QIcon& icon) {
    SniPixmaps list;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        const QImage image =
            icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) continue;
        SniPixmap p{image.width(), image.height(),
                    QByteArray(image.width() * image.height() * 4, 0)};
        auto* out = reinterpret_cast<uchar*>(p.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            // A QRgb is 0xAARRGGBB in host order, so writing it big-endian puts the bytes in A, R,
            // G, B order. For example, half-transparent red 0x80FF0000 becomes 80 FF 00 00.
            for (int x = 0; x < image.width(); ++x, out += 4) qToBigEndian<quint32>(line[x], out);
        }
        list.append(p);
    }
    return list;
}

// The picture a notice carries, so that it shows our icon also where the icon theme has none.
NotificationImage notificationImage(const QIcon& icon) {
    constexpr int kSize = 64;
    const QImage image =
        icon.pixmap(QSize(kSize, kSize), 1.0).toImage().convertToFormat(QImage::Format_RGBA8888);
    NotificationImage n;
    n.width = image.width();
    n.height = image.height();
    // The row stride comes from the image, not from width*4, because the data below copies whole
    // padded rows. At 64 RGBA pixels a row is 256 bytes.
    n.rowStride = int(image.bytesPerLine());
    n.data = QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return n;
}

// '&' marks a mnemonic in Qt's menus, '_' in the menu protocol.
QString menuLabel(const QString& text) {
    // For example, "&Exit" becomes "_Exit", "A&&B" becomes "A&B", and "a_b" becomes "a__b", so
    // that a literal underscore is not read as a mnemonic.
    QString label;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'_') {
            label += QStringLiteral("__");
        } else if (c == u'&') {
            // A doubled '&' is a literal ampersand in Qt: one '&' goes out, and the second is
            // skipped.
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                label += c;
                ++i;
            } else {
                label += u'_';
            }
        } else {
            label += c;
        }
    }
    return label;
}

// Whether a StatusNotifierItem would be shown: the watcher is there and a host has told it so.
bool statusNotifierHostPresent(const QDBusConnection& bus) {
    // The cheap registration check comes first, so that no blocking call is made to a name that is
    // not on the bus.
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(QLatin1String(kWatcherService)))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QLatin1String(kWatcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    // An error, a timeout or a reply that is not true all count as no host.
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, kCallTimeoutMs);
    return reply.isValid() && reply.value().variant().toBool();
}

// "xcb" is Qt's X11 platform plugin; the XEmbed tray and XEmbedWatch are used only there.
bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

}  // namespace

// The icon as a StatusNotifierItem: what the host shows and the clicks it passes on. It is
// ours rather than Qt's, whose item takes the program's name as its title and whose D-Bus tray
// is looked for once per process, so that a host that comes later is never used.
class StatusNotifierItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ noName)
    Q_PROPERTY(QList<rx::SniPixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(QList<rx::SniPixmap> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(QList<rx::SniPixmap> AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(rx::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

  public:
    // The pixmaps are computed once here, and every later read of IconPixmap returns this same
    // list.
    StatusNotifierItem(QMenu& menu, std::function<void()> activated, QObject* parent)
        : QObject(parent),
          menu_(menu),
          activated_(std::move(activated)),
          pixmaps_(iconPixmaps(applicationIcon())) {}

    QString category() const { return QStringLiteral("Hardware"); }
    QString id() const { return QLatin1String(kAppIconName); }
    QString title() const { return QLatin1String(kAppTitle); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    // noName and noPixmaps answer every name, overlay and attention property; with IconName empty,
    // IconPixmap is the only picture offered.
    QString noName() const { return {}; }
    SniPixmaps iconPixmap() const { return pixmaps_; }
    SniPixmaps noPixmaps() const { return {}; }
    // The tooltip has no icon or body: its title is the kToolTip text.
    SniToolTip toolTip() const { return {QString(), {}, QLatin1String(kToolTip), QString()}; }
    // False means a primary click arrives as Activate, while the menu is offered separately at the
    // Menu path.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(kMenuPath); }

  public slots:
    void Activate(int, int) {
        // After the answer: the click may open the window or a balloon.
        QTimer::singleShot(0, this, [this] { activated_(); });
    }
    void SecondaryActivate(int, int) {}
    // Only hosts that do not read the menu over D-Bus ask for it this way.
    void ContextMenu(int x, int y) {
        // x and y are the screen position the host passes. As with Activate, the popup is queued
        // so that the call returns first.
        QTimer::singleShot(0, this, [this, x, y] { menu_.popup(QPoint(x, y)); });
    }
    void Scroll(int, const QString&) {}

  signals:
    // Exported by ExportAllSignals under the names the protocol uses for its change notices.
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

  private:
    // The QMenu belongs to TrayIcon, and TrayIcon's destructor deletes this item before its own
    // menu_ member is destroyed, so the reference stays valid.
    QMenu& menu_;
    std::function<void()> activated_;
    SniPixmaps pixmaps_;
};

// The icon's menu for the StatusNotifierItem host (com.canonical.dbusmenu): the entries of the
// same QMenu that an XEmbed tray pops up, kept in step as entries come, go and change.
class MenuExport : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

  public:
    // The filter on the menu turns entry changes into LayoutUpdated signals. The destructor takes
    // it off again.
    MenuExport(QMenu& menu, QObject* parent) : QObject(parent), menu_(menu) {
        menu_.installEventFilter(this);
    }
    ~MenuExport() override { menu_.removeEventFilter(this); }

    // The dbusmenu protocol version this object reports.
    uint version() const { return 3; }
    QString textDirection() const {
        return QGuiApplication::isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr");
    }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

  public slots:
    // The menu is flat: id 0 is the root, shown as a submenu, with one level of entries whose
    // child lists are empty. A recursionDepth of 0 asks for the root alone; any other value, -1
    // included, adds the entries. For an unknown id, layout is left untouched. The revision
    // returned lets the host match the answer with LayoutUpdated.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   rx::MenuLayout& layout) {
        if (parentId == 0) {
            layout = MenuLayout{
                0, {{QStringLiteral("children-display"), QStringLiteral("submenu")}}, {}};
            if (recursionDepth != 0)
                for (QAction* a : menu_.actions())
                    layout.children.append(MenuLayout{idOf(a), properties(a, propertyNames), {}});
        } else if (QAction* a = actionOf(parentId)) {
            layout = MenuLayout{parentId, properties(a, propertyNames), {}};
        }
        return revision_;
    }
    QList<rx::MenuItem> GetGroupProperties(const QList<int>& ids,
                                           const QStringList& propertyNames) {
        // Ids that are unknown, or whose action is no longer in the menu, are skipped without
        // error.
        MenuItems items;
        for (int id : ids)
            if (QAction* a = actionOf(id)) items.append(MenuItem{id, properties(a, propertyNames)});
        return items;
    }
    QDBusVariant GetProperty(int id, const QString& name) {
        QAction* a = actionOf(id);
        // An unknown id gives an empty variant, and so does a property the entry does not carry,
        // such as toggle-state on a plain entry.
        return QDBusVariant(a ? properties(a, {name}).value(name) : QVariant());
    }
    void Event(int id, const QString& eventId, const QDBusVariant&, uint) {
        // Only clicks act; hover, open and close events, and the data and timestamp, are ignored.
        if (eventId != QLatin1String("clicked")) return;
        // After the answer: an entry may open a message box or end the program.
        if (QAction* a = actionOf(id)) QTimer::singleShot(0, a, &QAction::trigger);
    }
    // Returns the ids that match no entry, as the protocol's error list. Known ids go through
    // Event, so only their clicks trigger anything.
    QList<int> EventGroup(const QList<rx::MenuEvent>& events) {
        QList<int> unknown;
        for (const MenuEvent& e : events) {
            if (actionOf(e.id))
                Event(e.id, e.eventId, e.data, e.timestamp);
            else
                unknown.append(e.id);
        }
        return unknown;
    }
    // False means no layout refresh is needed before showing, since changes are already announced
    // through LayoutUpdated.
    bool AboutToShow(int) { return false; }
    QList<int> AboutToShowGroup(const QList<int>&, QList<int>& idErrors) {
        idErrors.clear();
        return {};
    }

  signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        // A tick taken back under a signal blocker still comes as ActionChanged.
        if (watched == &menu_ &&
            (t == QEvent::ActionAdded || t == QEvent::ActionRemoved || t == QEvent::ActionChanged))
            layoutChanged();
        // The event is always passed on, so the menu still handles it.
        return QObject::eventFilter(watched, event);
    }

  private:
    // Coalesces changes. For example, three entries added in one pass of the event loop, with
    // revision_ at 1, give a single LayoutUpdated carrying 2.
    void layoutChanged() {
        if (updateQueued_) return;
        updateQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            updateQueued_ = false;
            emit LayoutUpdated(++revision_, 0);
        });
    }
    // Ids start at 1, because 0 is the root, and are never reused. When the action is destroyed,
    // both maps drop it; the connection's context is this object, so it ends with it.
    int idOf(QAction* a) {
        auto it = ids_.find(a);
        if (it != ids_.end()) return *it;
        const int id = nextId_++;
        ids_.insert(a, id);
        actions_.insert(id, a);
        connect(a, &QObject::destroyed, this, [this, a, id] {
            ids_.remove(a);
            actions_.remove(id);
        });
        return id;
    }
    // Also requires that the action still be in the menu, so an entry removed but not destroyed no
    // longer answers to its old id.
    QAction* actionOf(int id) const {
        QAction* a = actions_.value(id);
        return a && menu_.actions().contains(a) ? a : nullptr;
    }
    // A separator carries only type and visible. An empty names list means all properties. For
    // example, a checked checkable "&Fast" gives label "_Fast", enabled true, toggle-type
    // checkmark, toggle-state 1 and visible true.
    static QVariantMap properties(QAction* a, const QStringList& names) {
        QVariantMap p;
        if (a->isSeparator()) {
            p.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            p.insert(QStringLiteral("label"), menuLabel(a->text()));
            p.insert(QStringLiteral("enabled"), a->isEnabled());
            if (a->isCheckable()) {
                p.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
                p.insert(QStringLiteral("toggle-state"), a->isChecked() ? 1 : 0);
            }
        }
        p.insert(QStringLiteral("visible"), a->isVisible());
        if (names.isEmpty()) return p;
        QVariantMap asked;
        for (const QString& n : names)
            if (p.contains(n)) asked.insert(n, p.value(n));
        return asked;
    }

    QMenu& menu_;
    // Starts at 1 and is raised just before each LayoutUpdated.
    uint revision_ = 1;
    // ids_ and actions_ are inverse maps, filled together by idOf and emptied together by the
    // destroyed handler.
    QHash<QAction*, int> ids_;
    QHash<int, QAction*> actions_;
    int nextId_ = 1;
    bool updateQueued_ = false;
};

// The X server's side of an XEmbed tray: a tray that starts announces itself with a MANAGER
// message to the root window, and the icon's window is placed once the tray has taken it in and
// shown it. Only the event's layout is read here; which selection it was is left to Qt's own
// look at the tray selection, so no X library needs linking.
class XEmbedWatch : public QAbstractNativeEventFilter {
  public:
    // Set by TrayIcon::watchForArea; a callback left empty is simply skipped.
    std::function<void()> trayMayHaveCome;
    std::function<void()> iconShown;  // drawn in its place: exposed once taken in
    std::function<void()> iconMoved;
    // The native window of Qt's tray icon, set by showXEmbedIcon. While it is 0, the reparent,
    // expose and configure cases do nothing.
    WId iconWindow = 0;
    // Set by the first ReparentNotify for iconWindow, meaning the tray has moved the window into
    // its own.
    bool takenIn = false;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
#ifdef RX_TRAY_XCB
        // Only XCB events are looked at, and returning false leaves every event for Qt as well.
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // Masking with 0x7f drops the top bit that X sets on events sent by another client, so a
        // ClientMessage sent that way still matches.
        switch (event->response_type & 0x7f) {
            case XCB_CLIENT_MESSAGE: {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
                // Any client message not addressed to one of our own windows counts as a possible
                // new tray; checkXEmbedTray then asks Qt whether one is really there.
                if (!ourWindow(m->window) && trayMayHaveCome) trayMayHaveCome();
                break;
            }
            case XCB_REPARENT_NOTIFY: {
                const auto* r = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
                if (iconWindow && r->window == iconWindow) takenIn = true;
                break;
            }
            case XCB_EXPOSE: {
                const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
                // An Expose after the reparent means the icon now sits in the tray, so its
                // geometry is valid.
                if (iconWindow && e->window == iconWindow && takenIn && iconShown) iconShown();
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
                if (iconWindow && c->window == iconWindow && takenIn && iconMoved) iconMoved();
                break;
            }
            default:
                break;
        }
#else
        (void)type;
        (void)message;
#endif
        return false;
    }

  private:
    // Windows without a native handle are skipped, because calling winId() on them would create
    // one.
    static bool ourWindow(WId id) {
        const auto windows = QGuiApplication::allWindows();
        return std::any_of(windows.begin(), windows.end(),
                           [id](QWindow* w) { return w->handle() && w->winId() == id; });
    }
};

// The resource icon is used if it loads with at least one size; otherwise a 64x64 picture is
// drawn. Each call builds a fresh QIcon, and the icon is requested in several places.
QIcon applicationIcon() {
    QIcon icon(QStringLiteral(":/rx240/rx240.png"));
    if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
    // A mouse outline in the maker's red, so the tray never shows an empty square.
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(230, 40, 50), 5));
    p.setBrush(QColor(30, 30, 34));
    // A 36x56 body with an 18-pixel radius gives fully rounded ends; the line at x=32 from y 6 to
    // 26 splits off the two buttons.
    p.drawRoundedRect(QRectF(14, 4, 36, 56), 18, 18);
    p.drawLine(QPointF(32, 6), QPointF(32, 26));
    return QIcon(pm);
}

// Uses the session bus; the other constructor takes any connection.
TrayIcon::TrayIcon(const QString& exitText, QObject* parent)
    : TrayIcon(exitText, QDBusConnection::sessionBus(), parent) {}

// The menu and its exit entry come first, since every entry added later is inserted above exit_.
TrayIcon::TrayIcon(const QString& exitText, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
    menu_ = std::make_unique<QMenu>();
    exit_ = menu_->addAction(exitText);
    connect(exit_, &QAction::triggered, this, &TrayIcon::exitChosen);
    // Watching starts first, so that an area that comes while we look is not missed.
    watchForArea();
    // A StatusNotifierItem is preferred. XEmbed is tried only on X11 when Qt sees a tray. If
    // neither is available, area_ stays None and the watchers set up above may show the icon
    // later.
    if (statusNotifierHostPresent(bus_))
        showStatusNotifierItem();
    else if (onX11() && QSystemTrayIcon::isSystemTrayAvailable())
        showXEmbedIcon();
}

// The native filter is removed before xembed_ is freed, and the bus signal is disconnected so it
// no longer calls into this object. The icon is hidden before it is deleted.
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

// Two bus triggers lead to checkStatusNotifierHost: the watcher's name appearing, and its
// StatusNotifierHostRegistered signal. The string-based connect needs checkStatusNotifierHost to
// be a slot.
void TrayIcon::watchForArea() {
    // A desktop started with the program (autostart) often brings its panel up after it.
    if (bus_.isConnected()) {
        auto* watcher = new QDBusServiceWatcher(QLatin1String(kWatcherService), bus_,
                                                QDBusServiceWatcher::WatchForRegistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this,
                &TrayIcon::checkStatusNotifierHost);
        bus_.connect(kWatcherService, kWatcherPath, kWatcherService, "StatusNotifierHostRegistered",
                     this, SLOT(checkStatusNotifierHost()));
    }
    if (!onX11()) return;
    xembed_ = std::make_unique<XEmbedWatch>();
    // xembedCheckQueued_ folds a burst of client messages in one pass of the event loop into a
    // single check.
    xembed_->trayMayHaveCome = [this] {
        if (xembedCheckQueued_) return;
        xembedCheckQueued_ = true;
        // Out of the event filter: Qt reads the message itself before it looks at the tray.
        QTimer::singleShot(0, this, [this] {
            xembedCheckQueued_ = false;
            checkXEmbedTray();
        });
    };
    // iconShown always places the icon. iconMoved does so only after the icon has been placed
    // once, so a move before the first Expose does not anchor the balloon at a stale geometry.
    xembed_->iconShown = [this] { QTimer::singleShot(0, this, &TrayIcon::iconPlaced); };
    xembed_->iconMoved = [this] {
        QTimer::singleShot(0, this, [this] {
            if (iconPlaced_) iconPlaced();
        });
    };
    QCoreApplication::instance()->installNativeEventFilter(xembed_.get());
}

// For example, when the panel restarts, its watcher registers again, and the existing item is
// announced again under the same service name. An XEmbed icon is never switched over, and appeared
// is emitted only when the area goes from None to StatusNotifier.
void TrayIcon::checkStatusNotifierHost() {
    // A watcher that comes again (the panel restarted) learns of the icon again.
    if (area_ == Area::StatusNotifier) {
        registerWithWatcher();
        return;
    }
    if (area_ != Area::None || !statusNotifierHostPresent(bus_)) return;
    showStatusNotifierItem();
    if (area_ == Area::StatusNotifier) emit appeared();
}

void TrayIcon::showStatusNotifierItem() {
    // The counter gives each export in the process a fresh name. For example, the second export in
    // process 4242 is org.kde.StatusNotifierItem-4242-2.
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
    // Both objects are registered before the service name, so a watcher told of the name can read
    // both. If any step fails, everything is undone and area_ keeps its value.
    if (!bus_.registerObject(kItemPath, item_, exported) ||
        !bus_.registerObject(kMenuPath, menuExport_, exported) ||
        !bus_.registerService(itemService_)) {
        removeStatusNotifierItem();
        return;
    }
    area_ = Area::StatusNotifier;
    registerWithWatcher();
}

// Sent without waiting for a reply; a failed registration goes unnoticed here.
void TrayIcon::registerWithWatcher() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, kWatcherService, "RegisterStatusNotifierItem");
    call << itemService_;
    bus_.send(call);
}

// item_ is the flag for the whole export, since menuExport_ is created together with it. Deleting
// MenuExport also takes its filter off the menu.
void TrayIcon::removeStatusNotifierItem() {
    if (!item_) return;
    bus_.unregisterObject(kItemPath);
    bus_.unregisterObject(kMenuPath);
    if (!itemService_.isEmpty()) bus_.unregisterService(itemService_);
    delete item_;
    delete menuExport_;
    item_ = nullptr;
    menuExport_ = nullptr;
}

// Only from None, and only when Qt's own look at the tray selection finds a tray.
void TrayIcon::checkXEmbedTray() {
    if (area_ != Area::None || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    showXEmbedIcon();
    emit appeared();
}

void TrayIcon::showXEmbedIcon() {
    // Parented to this object, which also frees it; the destructor deletes it explicitly.
    icon_ = new QSystemTrayIcon(applicationIcon(), this);
    icon_->setToolTip(QLatin1String(kToolTip));
    icon_->setContextMenu(menu_.get());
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
    // Qt's tray icon window is found by its object name among the top-level widgets. internalWinId
    // is 0 when that widget has no native window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("QSystemTrayIconSys"))
            xembed_->iconWindow = w->internalWinId();
    // A found window must wait for its Expose before it counts as placed; with none found, no such
    // event will come, so the geometry is taken as it is.
    iconPlaced_ = xembed_->iconWindow == 0;
}

// Moves a balloon that is waiting or showing to the icon's current geometry.
void TrayIcon::iconPlaced() {
    if (!icon_) return;
    iconPlaced_ = true;
    if (balloon_ && (balloon_->waiting() || balloon_->isVisible()))
        balloon_->setAnchor(icon_->geometry());
}

// Takes the icon out of both kinds of area and hides the balloon; area_ keeps its value.
void TrayIcon::hide() {
    if (icon_) icon_->hide();
    removeStatusNotifierItem();
    if (balloon_) balloon_->hide();
}

// toggled reports whether the change took. For example, the user ticks the entry, toggled(true)
// returns false, and the tick is removed with signals blocked, so toggled does not fire again.
// MenuExport still sees the ActionChanged and tells the host.
QAction* TrayIcon::addCheckableEntry(const QString& text, bool checked,
                                     std::function<bool(bool)> toggled) {
    QAction* a = new QAction(text, menu_.get());
    a->setCheckable(true);
    a->setChecked(checked);
    connect(a, &QAction::toggled, this, [a, toggled](bool on) {
        // What could not be done shows as it is.
        if (!toggled(on)) {
            const QSignalBlocker block(a);
            a->setChecked(!on);
        }
    });
    menu_->insertAction(exit_, a);
    return a;
}

void TrayIcon::addMenuEntry(const QString& text, std::function<void()> action) {
    // Parented to the menu, so the entry lives as long as the menu does.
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
    // Returns false when there is no bus connection, or when no valid reply comes within
    // kCallTimeoutMs, such as when no notification service is running.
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
    // Passing lastDesktopId_ as the replaces id makes each notice replace the previous one; the id
    // returned is kept for the next call.
    const QDBusReply<unsigned> reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid()) return false;
    lastDesktopId_ = reply.value();
    return true;
}

void TrayIcon::showBalloon(const Balloon& balloon) {
    // The balloon is created on first use and then reused. Its anchor is set only once the icon is
    // placed, so until then showNotice waits instead of showing in a corner.
    if (!balloon_) balloon_ = std::make_unique<TrayBalloon>();
    if (iconPlaced_ && icon_) balloon_->setAnchor(icon_->geometry());
    // A notice titled exactly "Warning" gets the style's warning icon; any other title gets the
    // application icon.
    const QIcon icon = balloon.title == "Warning"
                           ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)
                           : applicationIcon();
    balloon_->showNotice(QString::fromStdString(balloon.title),
                         QString::fromStdString(balloon.text), icon, balloonShowMs(balloon));
}

namespace {
constexpr int kBalloonMargin = 10;
constexpr int kBalloonRadius = 7;
constexpr int kTipHeight = 12;
constexpr int kTipHalfWidth = 8;
// With the balloon 220 wide, for example, the tip sits 24 pixels from the end nearest the icon.
constexpr int kTipInset = 24;  // from the balloon's near end to its tip
constexpr int kBalloonTextWidth = 320;
constexpr int kBalloonIconSize = 22;
constexpr int kTitleGap = 8;

// All rectangles are in widget coordinates; body leaves out the kTipHeight strip that holds the
// tip.
struct BalloonLayout {
    QSize size;
    QRect body;
    QRect icon;
    QRect title;
    QRect text;
};

// For example, with a 17-pixel title font, a title 60 wide and text wrapped to 200x34: the header
// is 22, the width is max(22+8+61, 200)+20 = 220, the height is 22+8+34+20 = 84, and the size is
// 220x96. The body starts at y 12 when the tip is on top.
BalloonLayout balloonLayout(const QFont& font, const QString& title, const QString& text,
                            bool above) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics titleMetrics(bold);
    const QFontMetrics textMetrics(font);
    const QRect textBox =
        textMetrics.boundingRect(QRect(0, 0, kBalloonTextWidth, 4096), Qt::TextWordWrap, text);
    const int headerHeight = std::max(kBalloonIconSize, titleMetrics.height());
    const int titleWidth = titleMetrics.horizontalAdvance(title) + 1;
    const int width =
        std::max(kBalloonIconSize + kTitleGap + titleWidth, textBox.width()) + 2 * kBalloonMargin;
    const int height = headerHeight + kTitleGap + textBox.height() + 2 * kBalloonMargin;
    BalloonLayout l;
    // At least 48 wide, so the tip has room between the two ends.
    l.size = QSize(std::max(width, 2 * kTipInset), height + kTipHeight);
    l.body = QRect(0, above ? 0 : kTipHeight, l.size.width(), height);
    const QPoint origin = l.body.topLeft() + QPoint(kBalloonMargin, kBalloonMargin);
    l.icon = QRect(origin + QPoint(0, (headerHeight - kBalloonIconSize) / 2),
                   QSize(kBalloonIconSize, kBalloonIconSize));
    l.title =
        QRect(origin + QPoint(kBalloonIconSize + kTitleGap, 0), QSize(titleWidth, headerHeight));
    l.text = QRect(origin + QPoint(0, headerHeight + kTitleGap),
                   QSize(l.size.width() - 2 * kBalloonMargin, textBox.height()));
    return l;
}

QPainterPath balloonShape(const QRect& body, int tipX, bool above) {
    // Inset by half a pixel, so the 1-pixel antialiased outline falls on pixel centres.
    const QRectF edge = QRectF(body).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(edge, kBalloonRadius, kBalloonRadius);
    // A tip close to an end (an icon at the screen's edge) leaves from a square corner.
    const qreal cornerY = above ? edge.bottom() - kBalloonRadius : edge.top();
    QPainterPath corners;
    // For example, with the body from 0 to 219 and tipX 12: 12-8 = 4 is less than 0+7, so the left
    // corner on the tip's side is squared off.
    if (tipX - kTipHalfWidth < body.left() + kBalloonRadius)
        corners.addRect(QRectF(edge.left(), cornerY, kBalloonRadius, kBalloonRadius));
    if (tipX + kTipHalfWidth > body.right() - kBalloonRadius)
        corners.addRect(
            QRectF(edge.right() - kBalloonRadius, cornerY, kBalloonRadius, kBalloonRadius));
    shape = shape.united(corners);
    // The tip's base lies on the body's edge row, so the arrow and the body join without a gap.
    const qreal base = above ? body.bottom() : body.top() + 1;
    const qreal tip = above ? body.bottom() + kTipHeight : body.top() - kTipHeight + 1;
    QPainterPath arrow;
    arrow.moveTo(tipX - kTipHalfWidth, base);
    arrow.lineTo(tipX, tip);
    arrow.lineTo(tipX + kTipHalfWidth, base);
    arrow.closeSubpath();
    return shape.united(arrow);
}
}  // namespace

TrayBalloon::TrayBalloon()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    timer_.setSingleShot(true);
    // Its time is its time, under the pointer too: a balloon from the tray menu opens right
    // under the pointer, and one that waited for the pointer to leave would stay for good.
    connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
}

// The content is stored first, so a later setAnchor can show it. While waiting for an anchor, the
// countdown does not run.
void TrayBalloon::showNotice(const QString& title, const QString& text, const QIcon& icon, int ms) {
    title_ = title;
    text_ = text;
    icon_ = icon;
    ms_ = ms;
    if (anchor_.isEmpty()) {
        // Shown now it would sit in a corner of the screen.
        waiting_ = true;
        timer_.stop();
        hide();
        return;
    }
    showNow();
}

// An empty rectangle is still stored, which makes the next showNotice wait, but it changes nothing
// on screen now.
void TrayBalloon::setAnchor(const QRect& icon) {
    anchor_ = icon;
    if (anchor_.isEmpty()) return;
    if (waiting_)
        showNow();
    else if (isVisible())
        place();
}

// Restarting the timer gives a replacing notice its own full time in the same widget.
void TrayBalloon::showNow() {
    waiting_ = false;
    place();
    show();
    raise();
    update();
    timer_.start(ms_);
}

// For example, on a 1920x1080 screen with the icon centred at (1900, 1070) and a balloon 220x96:
// the balloon goes above, x = 1900-196 = 1704, which is clamped to 1700; tipX = 200, and y is the
// anchor's top minus 96.
void TrayBalloon::place() {
    QScreen* screen = QGuiApplication::screenAt(anchor_.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(anchor_.center(), QSize(1, 1));
    const QPoint at = anchor_.center();
    // Into the screen from the icon: above one low on the screen, left of one on its right.
    above_ = at.y() > area.center().y();
    const BalloonLayout l = balloonLayout(font(), title_, text_, above_);
    const int width = l.size.width();
    int x = at.x() > area.center().x() ? at.x() - (width - kTipInset) : at.x() - kTipInset;
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - width));
    // The tip stays between 9 and width-10, clear of both ends of the body.
    tipX_ = std::clamp(at.x() - x, kTipHalfWidth + 1, width - kTipHalfWidth - 2);
    const int y = above_ ? anchor_.top() - l.size.height() : anchor_.bottom() + 1;
    setFixedSize(l.size);
    move(x, y);
    // The mask gives the window the balloon's outline, so nothing outside the shape is drawn or
    // clickable.
    setMask(QRegion(balloonShape(l.body, tipX_, above_).toFillPolygon().toPolygon()));
}

void TrayBalloon::paintEvent(QPaintEvent*) {
    // The layout is rebuilt from the same inputs as in place, so the painting matches the mask;
    // colours come from the palette's tooltip roles.
    const BalloonLayout l = balloonLayout(font(), title_, text_, above_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    p.setPen(QPen(pal.color(QPalette::ToolTipText), 1));
    p.setBrush(pal.color(QPalette::ToolTipBase));
    p.drawPath(balloonShape(l.body, tipX_, above_));
    icon_.paint(&p, l.icon);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter, title_);
    p.setFont(font());
    p.drawText(l.text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
}

// A press anywhere on the balloon dismisses it early.
void TrayBalloon::mousePressEvent(QMouseEvent*) {
    timer_.stop();
    hide();
}

}  // namespace rx

#include "tray.moc"
