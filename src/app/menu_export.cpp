/*
 * Serves a QMenu over the com.canonical.dbusmenu protocol. Each action gets an integer id when
 * idOf first sees it, kept in two hashes and dropped when the action is destroyed; actionOf maps
 * an id back only while the action is still in the menu. GetLayout and the property calls build
 * property maps from the actions as they are now, and Event triggers an action on a later turn of
 * the event loop. An event filter on the menu bumps the revision and announces LayoutUpdated after
 * an entry is added, removed or changed.
 */
#include "app/menu_export.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

namespace rx {

// Children go out as an array of variants, each holding a MenuLayout, so the nesting matches
// (ia{sv}av).
QDBusArgument& operator<<(QDBusArgument& a, const MenuLayout& item) {
    a.beginStructure();
    a << item.id << item.properties;
    // The element type is given explicitly so that an empty child list still carries the av
    // signature.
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
        // Each child variant is decoded recursively through this same operator.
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

void registerMenuExportTypes() {
    // The static initialiser runs the registrations only once, however often this is called.
    static const bool registered = [] {
        qDBusRegisterMetaType<MenuLayout>();
        qDBusRegisterMetaType<MenuItem>();
        qDBusRegisterMetaType<MenuItems>();
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<MenuEvents>();
        return true;
    }();
    (void)registered;
}

namespace {

// '&' marks a mnemonic in Qt's menus, '_' in the menu protocol.
QString menuLabel(const QString& text) {
    // Example: "&Open a_b && c" becomes "_Open a__b & c".
    QString label;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'_') {
            label += QStringLiteral("__");
        } else if (c == u'&') {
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

}  // namespace

MenuExport::MenuExport(QMenu& menu, QObject* parent) : QObject(parent), menu_(menu) {
    menu_.installEventFilter(this);
}

MenuExport::~MenuExport() {
    menu_.removeEventFilter(this);
}

QString MenuExport::textDirection() const {
    return QGuiApplication::isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

uint MenuExport::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                           rx::MenuLayout& layout) {
    // Id 0 is the root; its children are the menu's top-level actions, listed without children of
    // their own, and a recursionDepth of 0 leaves them out.
    if (parentId == 0) {
        layout =
            MenuLayout{0, {{QStringLiteral("children-display"), QStringLiteral("submenu")}}, {}};
        if (recursionDepth != 0)
            for (QAction* a : menu_.actions())
                layout.children.append(MenuLayout{idOf(a), properties(a, propertyNames), {}});
    } else if (QAction* a = actionOf(parentId)) {
        layout = MenuLayout{parentId, properties(a, propertyNames), {}};
    }
    // The revision tells the host which LayoutUpdated this answer belongs to.
    return revision_;
}

QList<rx::MenuItem> MenuExport::GetGroupProperties(const QList<int>& ids,
                                                   const QStringList& propertyNames) {
    MenuItems items;
    for (int id : ids)
        if (QAction* a = actionOf(id)) items.append(MenuItem{id, properties(a, propertyNames)});
    return items;
}

QDBusVariant MenuExport::GetProperty(int id, const QString& name) {
    QAction* a = actionOf(id);
    // An unknown id or property answers with an empty variant.
    return QDBusVariant(a ? properties(a, {name}).value(name) : QVariant());
}

void MenuExport::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    // Events other than clicked are ignored.
    if (eventId != QLatin1String("clicked")) return;
    // After the answer: an entry may open a message box or end the program.
    if (QAction* a = actionOf(id)) QTimer::singleShot(0, a, &QAction::trigger);
}

QList<int> MenuExport::EventGroup(const QList<rx::MenuEvent>& events) {
    QList<int> unknown;
    for (const MenuEvent& e : events) {
        // Ids no longer in the menu are returned, so the host knows which events were dropped.
        if (actionOf(e.id))
            Event(e.id, e.eventId, e.data, e.timestamp);
        else
            unknown.append(e.id);
    }
    return unknown;
}

// Nothing needs updating before showing, so no id is returned and none is reported as an error.
QList<int> MenuExport::AboutToShowGroup(const QList<int>&, QList<int>& idErrors) {
    idErrors.clear();
    return {};
}

bool MenuExport::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    // A tick taken back under a signal blocker still comes as ActionChanged.
    if (watched == &menu_ &&
        (t == QEvent::ActionAdded || t == QEvent::ActionRemoved || t == QEvent::ActionChanged))
        layoutChanged();
    // Events pass on unchanged; the filter only watches.
    return QObject::eventFilter(watched, event);
}

void MenuExport::layoutChanged() {
    // Several changes in one turn of the event loop collapse into one LayoutUpdated with a single
    // revision increment.
    if (updateQueued_) return;
    updateQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        updateQueued_ = false;
        // Parent 0: the host is to fetch the whole menu again.
        emit LayoutUpdated(++revision_, 0);
    });
}

int MenuExport::idOf(QAction* a) {
    auto it = ids_.find(a);
    if (it != ids_.end()) return *it;
    // Ids start at 1, leaving 0 to the root, and only ever increase.
    const int id = nextId_++;
    ids_.insert(a, id);
    actions_.insert(id, a);
    // Both hashes lose the entry when the action is destroyed, so a stale pointer is never handed
    // out.
    connect(a, &QObject::destroyed, this, [this, a, id] {
        ids_.remove(a);
        actions_.remove(id);
    });
    return id;
}

QAction* MenuExport::actionOf(int id) const {
    QAction* a = actions_.value(id);
    // An action removed from the menu but still alive keeps its id, yet counts as unknown until it
    // is added back.
    return a && menu_.actions().contains(a) ? a : nullptr;
}

QVariantMap MenuExport::properties(QAction* a, const QStringList& names) {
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
    // visible is set for every entry, separators included.
    p.insert(QStringLiteral("visible"), a->isVisible());
    // An empty name list asks for all properties; otherwise only the named ones that exist are
    // returned, so asking for "label" and "icon-name" yields just label.
    if (names.isEmpty()) return p;
    QVariantMap asked;
    for (const QString& n : names)
        if (p.contains(n)) asked.insert(n, p.value(n));
    return asked;
}

}  // namespace rx
