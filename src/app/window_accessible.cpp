/*
 * Exposes the dialog's custom-painted controls to assistive technology through Qt's accessibility
 * API. A factory installed once gives each CMurexDlg a WindowAccessible. Its children are the
 * painted controls, each a ControlAccessible, the visible real widgets and any visible TempList
 * popups, all rebuilt from the WindowKeyboard's control list on every query. ControlAccessible
 * holds only the window and a control id and looks the control up each time, so a removed control
 * turns invalid instead of stale. announceWindowChanges compares the current controls with the
 * last snapshot and sends reorder, focus, name, state and value events, but only while
 * accessibility is listening.
 */
#include "app/window_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "app/murex_dlg.h"
#include "app/window_keyboard.h"
#include "ui/main/temp_list.h"

namespace rx {

namespace {

// Widget, and any value the switch does not list, become Client.
QAccessible::Role roleOf(ControlRole role) {
    switch (role) {
        case ControlRole::Button:
            return QAccessible::Button;
        case ControlRole::CheckBox:
            return QAccessible::CheckBox;
        case ControlRole::RadioButton:
            return QAccessible::RadioButton;
        case ControlRole::ComboBox:
            return QAccessible::ComboBox;
        case ControlRole::Slider:
            return QAccessible::Slider;
        case ControlRole::PageTab:
            return QAccessible::PageTab;
        case ControlRole::Link:
            return QAccessible::Link;
        case ControlRole::Widget:
            break;
    }
    return QAccessible::Client;
}

// One painted control, found again by its id each time it is asked: the page changes under it.
class ControlAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public QAccessibleValueInterface {
  public:
    // window_ is a QPointer, so each method below checks it and returns empty results once the
    // dialog is gone.
    ControlAccessible(CMurexDlg* window, QString id) : window_(window), id_(std::move(id)) {}

    // Valid exactly while the keyboard still lists a painted control with this id.
    bool isValid() const override { return control().has_value(); }
    // No backing QObject: the control exists only as painting inside the dialog.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        const auto c = control();
        if (!c) return {};
        if (t == QAccessible::Name) return c->name;
        // Only sliders report a Value text, their integer value written as a number.
        if (t == QAccessible::Value && c->role == ControlRole::Slider)
            return QString::number(c->value);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const auto c = control();
        if (!c || !window_) return {};
        // box is in dialog coordinates, so its top-left is mapped to the screen while its size
        // carries over.
        return QRect(window_->mapToGlobal(c->box.topLeft()), c->box.rect().size());
    }

    QAccessible::Role role() const override {
        const auto c = control();
        return c ? roleOf(c->role) : QAccessible::NoRole;
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        const auto c = control();
        if (!c) {
            s.invalid = true;
            return s;
        }
        // control() only succeeds with a live window, so window_ is not null from here on.
        s.invisible = !window_->isVisible();
        s.disabled = c->disabled;
        s.focusable = !c->disabled;
        const WindowKeyboard& keyboard = window_->keyboard();
        const PaintedControls all = keyboard.controls();
        const int focused = keyboard.focusIndex(all);
        // Focused only while the dialog is the active window and the keyboard's focus index points
        // at this id.
        s.focused = window_->isActiveWindow() && focused >= 0 && all[size_t(focused)].id == id_;
        if (c->checkable()) {
            s.checkable = true;
            s.checked = c->checked;
        }
        if (c->role == ControlRole::PageTab) {
            s.selectable = true;
            s.selected = c->selected;
        }
        if (c->role == ControlRole::ComboBox) {
            s.expandable = true;
            s.expanded = c->expanded;
            s.hasPopup = true;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        // Every control offers actions, but only sliders offer the value interface.
        if (type == QAccessible::ValueInterface && role() == QAccessible::Slider)
            return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }

    // The first action is the one a screen reader calls the default.
    QStringList actionNames() const override {
        const auto c = control();
        // A disabled or vanished control lists no actions.
        if (!c || c->disabled) return {};
        switch (c->role) {
            case ControlRole::CheckBox:
                return {toggleAction(), setFocusAction()};
            case ControlRole::ComboBox:
                return {showMenuAction(), setFocusAction()};
            case ControlRole::Slider:
                return {increaseAction(), decreaseAction(), setFocusAction()};
            default:
                return {pressAction(), setFocusAction()};
        }
    }

    void doAction(const QString& name) override {
        const auto c = control();
        if (!c || !window_) return;
        WindowKeyboard& keyboard = window_->keyboard();
        if (name == setFocusAction())
            keyboard.focus(id_);
        else if (name == increaseAction() || name == decreaseAction())
            keyboard.setValue(id_, c->value + (name == increaseAction() ? 1 : -1));
        else if (name == pressAction() || name == toggleAction() || name == showMenuAction())
            keyboard.activate(id_);
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction() || name == toggleAction() || name == showMenuAction())
            return {QStringLiteral("Space")};
        if (name == increaseAction()) return {QStringLiteral("Right")};
        if (name == decreaseAction()) return {QStringLiteral("Left")};
        return {};
    }

    QVariant currentValue() const override {
        const auto c = control();
        return c ? QVariant(c->value) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        if (window_) window_->keyboard().setValue(id_, value.toInt());
    }
    QVariant maximumValue() const override {
        const auto c = control();
        return c ? QVariant(c->maximum) : QVariant();
    }
    QVariant minimumValue() const override {
        const auto c = control();
        return c ? QVariant(c->minimum) : QVariant();
    }
    // One, matching the single steps doAction takes.
    QVariant minimumStepSize() const override { return 1; }

  private:
    // Found by id on each call, so a control that moved or changed is seen as it is now; entries
    // backed by a real widget are skipped, as that widget has its own interface.
    std::optional<PaintedControl> control() const {
        if (!window_) return std::nullopt;
        for (PaintedControl& c : window_->keyboard().controls())
            if (c.id == id_ && !c.widget) return std::move(c);
        return std::nullopt;
    }

    QPointer<CMurexDlg> window_;
    QString id_;
};

// What a painted control showed when it was last announced.
struct Shown {
    // Only the fields whose change leads to an event in announceChanges.
    QString name;
    int value = 0;
    bool checked = false, disabled = false, expanded = false, selected = false;
};

class WindowAccessible : public QAccessibleWidget {
  public:
    explicit WindowAccessible(CMurexDlg* window) : QAccessibleWidget(window, QAccessible::Window) {}
    // Unregisters every control interface this window registered with Qt.
    ~WindowAccessible() override {
        for (const auto& [id, unique] : painted_) QAccessible::deleteAccessibleInterface(unique);
    }

    // Rebuilt from children() on each call, so indices shift as the page changes.
    int childCount() const override { return int(children().size()); }

    QAccessibleInterface* child(int index) const override {
        const std::vector<Child> all = children();
        if (index < 0 || index >= int(all.size())) return nullptr;
        return interfaceOf(all[size_t(index)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<Child> all = children();
        for (size_t i = 0; i < all.size(); ++i)
            if (interfaceOf(all[i]) == child) return int(i);
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // x and y are screen coordinates.
        const QPoint point = dlg()->mapFromGlobal(QPoint(x, y));
        // The open lists lie over the page.
        for (TempList* list : dlg()->findChildren<TempList*>(Qt::FindDirectChildrenOnly))
            if (list->isVisible() && list->geometry().contains(point))
                return QAccessible::queryAccessibleInterface(list);
        // The boxes are tested in list order, so the first one containing the point wins.
        for (const Child& c : children())
            if (c.box.contains(point)) return interfaceOf(c);
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const WindowKeyboard& keyboard = dlg()->keyboard();
        const PaintedControls all = keyboard.controls();
        const int focused = keyboard.focusIndex(all);
        // A focused real widget falls through to the base class's own focus handling.
        if (focused >= 0 && !all[size_t(focused)].widget)
            return paintedInterface(all[size_t(focused)].id);
        return QAccessibleWidget::focusChild();
    }

    void announceChanges();

  private:
    struct Child {
        // Exactly one of id and widget is set: id for a painted control, widget for a real one.
        QString id;  // a painted control, or
        QWidget* widget = nullptr;
        layout::Box box;
    };

    // widget() is the CMurexDlg the factory built this for, so the cast holds.
    CMurexDlg* dlg() const { return static_cast<CMurexDlg*>(widget()); }

    std::vector<Child> children() const {
        std::vector<Child> all;
        for (const PaintedControl& c : dlg()->keyboard().controls()) {
            // Painted controls are listed whatever the window's visibility; real widgets only
            // while visible.
            if (!c.widget)
                all.push_back({c.id, nullptr, c.box});
            else if (c.widget->isVisible())
                all.push_back({QString(), c.widget, c.box});
        }
        for (TempList* list : dlg()->findChildren<TempList*>(Qt::FindDirectChildrenOnly)) {
            if (!list->isVisible()) continue;
            const QRect g = list->geometry();
            // Built as left, top, right + 1, bottom + 1 from the QRect, whose right and bottom are
            // inclusive: a list at x 10 that is 100 wide has right() 109 and is given 110.
            all.push_back({QString(), list, {g.left(), g.top(), g.right() + 1, g.bottom() + 1}});
        }
        return all;
    }

    QAccessibleInterface* interfaceOf(const Child& c) const {
        return c.widget ? QAccessible::queryAccessibleInterface(c.widget) : paintedInterface(c.id);
    }

    // One interface per control for the window's life, so that the same control is always the
    // same object to assistive technology.
    QAccessibleInterface* paintedInterface(const QString& id) const {
        // A known id returns its cached interface; a new id gets an interface registered with Qt,
        // and its Qt id is kept until this window interface is destroyed.
        const auto found = painted_.find(id);
        if (found != painted_.end()) return QAccessible::accessibleInterface(found->second);
        auto* iface = new ControlAccessible(dlg(), id);
        painted_[id] = QAccessible::registerAccessibleInterface(iface);
        return iface;
    }

    // mutable because const queries such as child() and focusChild() add entries as they go.
    mutable std::map<QString, QAccessible::Id> painted_;
    std::map<QString, Shown> shown_;
    QString shownFocus_;
    // False until the first announceChanges, which only records the snapshot.
    bool shownOnce_ = false;
};

void WindowAccessible::announceChanges() {
    const WindowKeyboard& keyboard = dlg()->keyboard();
    const PaintedControls all = keyboard.controls();
    const int focused = keyboard.focusIndex(all);
    // Focus on a real widget counts as no painted focus, an empty id.
    const QString focus =
        focused >= 0 && !all[size_t(focused)].widget ? all[size_t(focused)].id : QString();
    std::map<QString, Shown> now;
    for (const PaintedControl& c : all)
        if (!c.widget) now[c.id] = {c.name, c.value, c.checked, c.disabled, c.expanded, c.selected};
    // The snapshot and focus are swapped in before any event is built, so the next call compares
    // against this state.
    const std::map<QString, Shown> before = std::exchange(shown_, now);
    const QString focusBefore = std::exchange(shownFocus_, focus);
    // The first call only records; with nothing to compare it would announce every control as
    // changed.
    if (!std::exchange(shownOnce_, true)) return;

    // A changed count or any id not seen before counts as a reorder, so one control vanishing
    // while another appears still counts.
    bool reordered = before.size() != now.size();
    for (const auto& [id, s] : now) {
        if (!before.count(id)) reordered = true;
    }
    if (reordered) {
        QAccessibleEvent event(dlg(), QAccessible::ObjectReorder);
        announce(event);
    }
    // Focus is announced only for a painted control and only when it moved; focus going to a real
    // widget sends nothing here.
    if (!focus.isEmpty() && focus != focusBefore) {
        QAccessibleEvent event(paintedInterface(focus), QAccessible::Focus);
        announce(event);
    }
    for (const auto& [id, s] : now) {
        const auto was = before.find(id);
        // New controls get no change events; the reorder event covers them.
        if (was == before.end()) continue;
        const Shown& w = was->second;
        if (s.name != w.name) {
            QAccessibleEvent event(paintedInterface(id), QAccessible::NameChanged);
            announce(event);
        }
        // Only the flags that changed are set, which is what the state-change event carries.
        QAccessible::State changed;
        changed.checked = s.checked != w.checked;
        changed.disabled = s.disabled != w.disabled;
        changed.expanded = s.expanded != w.expanded;
        changed.selected = s.selected != w.selected;
        if (changed.checked || changed.disabled || changed.expanded || changed.selected) {
            QAccessibleStateChangeEvent event(paintedInterface(id), changed);
            announce(event);
        }
        if (s.value != w.value) {
            // Sent for any change of value, whatever the control's role.
            QAccessibleValueChangeEvent event(paintedInterface(id), s.value);
            announce(event);
        }
    }
}

QAccessibleInterface* windowInterface(const QString& key, QObject* object) {
    // Qt passes the object's class name as the key; qobject_cast then confirms the type.
    if (key != QLatin1String("rx::CMurexDlg")) return nullptr;
    auto* window = qobject_cast<CMurexDlg*>(object);
    return window ? new WindowAccessible(window) : nullptr;
}

}  // namespace

void installWindowAccessibility() {
    // Installs the factory once per process however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    (void)installed;
}

void announceWindowChanges(CMurexDlg& window) {
    // Returns early when accessibleListening() says no one listens, so no snapshot is taken and
    // the next comparison runs against an older one.
    if (!accessibleListening()) return;
    // The dynamic_cast fails for an interface not built by windowInterface, and then nothing is
    // announced.
    if (auto* iface =
            dynamic_cast<WindowAccessible*>(QAccessible::queryAccessibleInterface(&window)))
        iface->announceChanges();
}

}  // namespace rx
