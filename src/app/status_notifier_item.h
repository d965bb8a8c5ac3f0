// StatusNotifierItem: the notification icon as a StatusNotifierItem host sees it over D-Bus,
// with the D-Bus forms of its pictures and tooltip.
#pragma once

#include <QByteArray>
#include <QDBusObjectPath>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <functional>

class QMenu;

namespace rx {

// The D-Bus forms of the StatusNotifierItem.
// Named, not anonymous: QtDBus finds a method's parameter types by their spelled names.
struct SniPixmap {  // (iiay), ARGB32 in network byte order
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;
struct SniToolTip {  // (sa(iiay)ss)
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

}  // namespace rx

Q_DECLARE_METATYPE(rx::SniPixmap)
Q_DECLARE_METATYPE(rx::SniToolTip)

namespace rx {

// Makes the forms above known to QtDBus, once per process; before the first item is exported.
void registerStatusNotifierItemTypes();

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
    StatusNotifierItem(QMenu& menu, std::function<void()> activated, QObject* parent);

    QString category() const { return QStringLiteral("Hardware"); }
    QString id() const;
    QString title() const;
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString noName() const { return {}; }
    SniPixmaps iconPixmap() const { return pixmaps_; }
    SniPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;

  public slots:
    void Activate(int, int);
    void SecondaryActivate(int, int) {}
    // Only hosts that do not read the menu over D-Bus ask for it this way.
    void ContextMenu(int x, int y);
    void Scroll(int, const QString&) {}

  signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

  private:
    QMenu& menu_;
    std::function<void()> activated_;
    SniPixmaps pixmaps_;
};

}  // namespace rx
