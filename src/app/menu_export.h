// MenuExport: the notification icon's menu over D-Bus for a StatusNotifierItem host, with the
// D-Bus forms of the menu protocol.
#pragma once

#include <QDBusVariant>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QAction;
class QEvent;
class QMenu;

namespace rx {

// The D-Bus forms of the menu protocol.
// Named, not anonymous: QtDBus finds a method's parameter types by their spelled names.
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
struct MenuEvent {  // (isvu)
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEvents = QList<MenuEvent>;

}  // namespace rx

Q_DECLARE_METATYPE(rx::MenuLayout)
Q_DECLARE_METATYPE(rx::MenuItem)
Q_DECLARE_METATYPE(rx::MenuEvent)

namespace rx {

// Makes the forms above known to QtDBus, once per process; before the first menu is exported.
void registerMenuExportTypes();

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
    MenuExport(QMenu& menu, QObject* parent);
    ~MenuExport() override;

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

  public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   rx::MenuLayout& layout);
    QList<rx::MenuItem> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant&, uint);
    QList<int> EventGroup(const QList<rx::MenuEvent>& events);
    bool AboutToShow(int) { return false; }
    QList<int> AboutToShowGroup(const QList<int>&, QList<int>& idErrors);

  signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void layoutChanged();
    int idOf(QAction* a);
    QAction* actionOf(int id) const;
    static QVariantMap properties(QAction* a, const QStringList& names);

    QMenu& menu_;
    uint revision_ = 1;
    QHash<QAction*, int> ids_;
    QHash<int, QAction*> actions_;
    int nextId_ = 1;
    bool updateQueued_ = false;
};

}  // namespace rx
