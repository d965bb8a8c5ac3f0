/*
 * Lets the keyboard and assistive technology reach controls that are drawn into a skin picture,
 * and draws the focus mark round them. ControlsAccessible serves a host window. Its children are
 * the host's painted controls, its real child widgets and any extra children, and it creates one
 * ControlAccessible per painted control id when that id is first asked for. ControlAccessible
 * stores no control state: each query asks the ControlHost for its current controls and finds its
 * id again. Every announcement goes through announce(), which feeds the optional process-wide
 * listener and then Qt's accessibility update. announceChanges compares the host's controls with
 * the snapshot taken on the previous call.
 */
#include "ui/dialogs/painted_controls.h"

#include <QAccessible>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <utility>

namespace rx {

namespace {

// The three widths must add up to kFocusMarkOutset. The static_assert enforces this, so
// focusMarkArea covers exactly the pixels drawFocusMark paints.
constexpr int kMarkGap = 1;   // between the control and the mark's core
constexpr int kMarkCore = 2;  // the core in the text colour
constexpr int kMarkHalo = 1;  // its opposite on either side
static_assert(kMarkGap + kMarkCore + kMarkHalo == kFocusMarkOutset);

// A function-local static is built on first use, so the listener exists before any announcement
// whatever the order of static initialisation.
AccessibleListener& listener() {
    static AccessibleListener instance;
    return instance;
}

// A key box is reported as editable text and is marked read-only in state(). Widget falls back to
// Client.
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
        case ControlRole::KeyBox:
            return QAccessible::EditableText;
        case ControlRole::Widget:
            break;
    }
    return QAccessible::Client;
}

// One painted control, found again by its id each time it is asked: the controls change under
// it.
class ControlAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public QAccessibleValueInterface {
  public:
    // The host widget is held in a QPointer. Once the window is destroyed, control() finds nothing
    // and the interface reports itself invalid instead of reaching the host.
    ControlAccessible(ControlHost& host, QString id)
        : widget_(host.hostWidget()), host_(&host), id_(std::move(id)) {}

    bool isValid() const override { return control().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_ ? widget_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    // Only the name is given, plus a value for sliders (the number) and key boxes (the key name).
    // Every other kind of text is empty.
    QString text(QAccessible::Text t) const override {
        const auto c = control();
        if (!c) return {};
        if (t == QAccessible::Name) return c->name;
        if (t == QAccessible::Value && c->role == ControlRole::Slider)
            return QString::number(c->value);
        if (t == QAccessible::Value && c->role == ControlRole::KeyBox) return c->text;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    // Control boxes are in client coordinates. The top-left corner is mapped to screen coordinates
    // because assistive technology expects global rectangles; the size is kept.
    QRect rect() const override {
        const auto c = control();
        if (!c || !widget_) return {};
        return QRect(widget_->mapToGlobal(c->box.topLeft()), c->box.rect().size());
    }

    QAccessible::Role role() const override {
        const auto c = control();
        return c ? roleOf(c->role) : QAccessible::NoRole;
    }

    // An id that is no longer among the host's controls gets only the invalid flag. A control
    // counts as focused only while its window is active and the host names this id, so a painted
    // control in an inactive window is never reported as focused.
    QAccessible::State state() const override {
        QAccessible::State s;
        const auto c = control();
        if (!c) {
            s.invalid = true;
            return s;
        }
        s.invisible = !widget_->isVisible();
        s.disabled = c->disabled;
        s.focusable = !c->disabled;
        s.focused = widget_->isActiveWindow() && host_->focusedControl() == id_;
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
        if (c->role == ControlRole::KeyBox) s.readOnly = true;
        return s;
    }

    // The value interface is offered only while the control's current role is slider. The role is
    // looked up afresh on each call.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::ValueInterface && role() == QAccessible::Slider)
            return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }

    // The first action is the one a screen reader calls the default.
    QStringList actionNames() const override {
        // A vanished or disabled control offers no actions. Key boxes can only be focused, and any
        // role not listed gets press.
        const auto c = control();
        if (!c || c->disabled) return {};
        switch (c->role) {
            case ControlRole::CheckBox:
                return {toggleAction(), setFocusAction()};
            case ControlRole::ComboBox:
                return {showMenuAction(), setFocusAction()};
            case ControlRole::Slider:
                return {increaseAction(), decreaseAction(), setFocusAction()};
            case ControlRole::KeyBox:
                return {setFocusAction()};
            default:
                return {pressAction(), setFocusAction()};
        }
    }

    // Increase and decrease move one step from the current value, so 5 becomes 6 or 4. No clamping
    // to minimum and maximum is done here. Press, toggle and show-menu all activate the control as
    // Space does.
    void doAction(const QString& name) override {
        const auto c = control();
        if (!c) return;
        if (name == setFocusAction())
            host_->focusControl(id_);
        else if (name == increaseAction() || name == decreaseAction())
            host_->setControlValue(id_, c->value + (name == increaseAction() ? 1 : -1));
        else if (name == pressAction() || name == toggleAction() || name == showMenuAction())
            host_->activateControl(id_);
    }

    // Reports Space for the activating actions and the arrow keys for stepping a slider. Nothing
    // here installs those keys.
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
        if (control()) host_->setControlValue(id_, value.toInt());
    }
    QVariant maximumValue() const override {
        const auto c = control();
        return c ? QVariant(c->maximum) : QVariant();
    }
    QVariant minimumValue() const override {
        const auto c = control();
        return c ? QVariant(c->minimum) : QVariant();
    }
    // Whole-unit steps, the same as the plus or minus one used by doAction.
    QVariant minimumStepSize() const override { return 1; }

  private:
    // Returns a copy of the control with this id, looked up on every call. Real widgets are
    // skipped because they speak for themselves, and the first painted match wins.
    std::optional<PaintedControl> control() const {
        // The host lives as long as its window.
        if (!widget_) return std::nullopt;
        for (PaintedControl& c : host_->controls())
            if (c.id == id_ && !c.widget) return std::move(c);
        return std::nullopt;
    }

    QPointer<QWidget> widget_;
    ControlHost* host_;
    QString id_;
};

QRect boxRect(const layout::Box& box) {
    return box.rect();
}

}  // namespace

// Fills the placeholders with one QString::arg call per argument, so each argument replaces the
// lowest-numbered marker still left. For example, a text "%1: %2" with {"Volume", "5"} gives
// "Volume: 5".
QString accessText(const UiTexts& texts, AccessText id, const QStringList& args) {
    QString text = texts.qtext(id);
    for (const QString& arg : args) text = text.arg(arg);
    return text;
}

// An empty value drops the LabelValue text completely, so no separator is left hanging after the
// label.
QString labelWithValue(const UiTexts& texts, const QString& label, const QString& value) {
    if (value.isEmpty()) return label;
    return accessText(texts, AccessText::LabelValue, {label, value});
}

// HexRgb leaves out alpha, and upper-casing gives #1A2B3C rather than #1a2b3c.
QString colourName(const QColor& colour) {
    return colour.name(QColor::HexRgb).toUpper();
}

// Grows the rectangle by the outset on all four sides. A 10x10 box at (20,20) becomes 18x18 at
// (16,16).
QRect focusMarkArea(const QRect& rect) {
    const int out = kFocusMarkOutset;
    return rect.adjusted(-out, -out, out, out);
}

// The halo is near-black for light text colours (lightness 128 and up) and near-white for dark
// ones, at alpha 220, so the core stands out against whatever lies beneath.
void drawFocusMark(QPainter& painter, const QRect& rect, const QColor& textColour) {
    const QColor halo =
        textColour.lightness() >= 128 ? QColor(0, 0, 0, 220) : QColor(255, 255, 255, 220);
    // Rings one pixel wide from the inside out: halo in the gap, the core, halo outside.
    auto ring = [&](int outset, const QColor& colour) {
        // Each ring is four one-pixel strips. The side strips leave out the top and bottom rows so
        // the corners are not painted twice, which would show with the translucent halo.
        const QRect r = rect.adjusted(-outset, -outset, outset, outset);
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), colour);
        painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), colour);
    };
    // With the current widths the rings sit at outset 1 (halo), outsets 2 and 3 (core) and outset
    // 4 (halo).
    for (int i = 1; i <= kMarkGap; ++i) ring(i, halo);
    for (int i = 1; i <= kMarkCore; ++i) ring(kMarkGap + i, textColour);
    for (int i = 1; i <= kMarkHalo; ++i) ring(kMarkGap + kMarkCore + i, halo);
}

// Replaces any earlier listener; an empty function turns listening off.
void setAccessibleListener(AccessibleListener l) {
    listener() = std::move(l);
}

// A set listener counts even while the platform bridge is inactive, so announcements are still
// built for it.
bool accessibleListening() {
    return QAccessible::isActive() || listener();
}

// The listener sees the event first, then Qt passes it to the platform bridge; both happen on
// every call.
void announce(QAccessibleEvent& event) {
    if (listener()) listener()(&event);
    QAccessible::updateAccessibility(&event);
}

// ---- ControlsAccessible --------------------------------------------------------------------

ControlsAccessible::ControlsAccessible(QWidget* widget, ControlHost& host, QAccessible::Role role)
    : QAccessibleWidget(widget, role), host_(host) {}

// Unregisters every painted-control interface this window created, so none outlives the host it
// points to.
ControlsAccessible::~ControlsAccessible() {
    for (const auto& [id, unique] : painted_) QAccessible::deleteAccessibleInterface(unique);
}

// The child list is rebuilt on every call, so counts and indexes follow the host's current
// controls and visibility.
int ControlsAccessible::childCount() const {
    return int(children().size());
}

QAccessibleInterface* ControlsAccessible::child(int index) const {
    const std::vector<Child> all = children();
    if (index < 0 || index >= int(all.size())) return nullptr;
    return interfaceOf(all[size_t(index)]);
}

int ControlsAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const std::vector<Child> all = children();
    for (size_t i = 0; i < all.size(); ++i)
        if (interfaceOf(all[i]) == child) return int(i);
    return -1;
}

QAccessibleInterface* ControlsAccessible::childAt(int x, int y) const {
    // Incoming coordinates are global and are mapped into the window's client coordinates before
    // testing.
    const QPoint point = widget()->mapFromGlobal(QPoint(x, y));
    // The extra ones (open lists) lie over the controls.
    for (QWidget* w : extraChildren())
        if (w && w->isVisible() && w->geometry().contains(point))
            return QAccessible::queryAccessibleInterface(w);
    for (const Child& c : children())
        if (c.rect.contains(point)) return interfaceOf(c);
    return nullptr;
}

// A painted control with the keyboard is the focus child; otherwise Qt's default lookup among real
// widgets applies.
QAccessibleInterface* ControlsAccessible::focusChild() const {
    const QString focused = host_.focusedControl();
    if (!focused.isEmpty()) return paintedInterface(focused);
    return QAccessibleWidget::focusChild();
}

QAccessible::State ControlsAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    if (!host_.focusedControl().isEmpty()) s.focused = false;
    return s;
}

// Children follow the host's Tab order with hidden real widgets left out, then visible extra
// children are appended. Painted entries carry only an id, and widget entries carry no id.
std::vector<ControlsAccessible::Child> ControlsAccessible::children() const {
    std::vector<Child> all;
    for (const PaintedControl& c : host_.controls()) {
        if (!c.widget)
            all.push_back({c.id, nullptr, boxRect(c.box)});
        else if (c.widget->isVisible())
            all.push_back({QString(), c.widget, c.widget->geometry()});
    }
    for (QWidget* w : extraChildren())
        if (w && w->isVisible()) all.push_back({QString(), w, w->geometry()});
    return all;
}

QAccessibleInterface* ControlsAccessible::interfaceOf(const Child& c) const {
    return c.widget ? QAccessible::queryAccessibleInterface(c.widget) : paintedInterface(c.id);
}

// Interfaces are created when first asked for and registered with Qt. Only their registered id is
// kept, and later lookups return the registered object. The map is mutable because const queries
// reach this.
QAccessibleInterface* ControlsAccessible::paintedInterface(const QString& id) const {
    const auto found = painted_.find(id);
    if (found != painted_.end()) return QAccessible::accessibleInterface(found->second);
    auto* iface = new ControlAccessible(host_, id);
    painted_[id] = QAccessible::registerAccessibleInterface(iface);
    return iface;
}

// Takes a snapshot of each painted control's announced properties and of the focus, and swaps it
// in as the new baseline before comparing. The first call only records that baseline and announces
// nothing, so a newly shown window does not flood assistive technology.
void ControlsAccessible::announceChanges() {
    const PaintedControls all = host_.controls();
    const QString focus = host_.focusedControl();
    std::map<QString, Shown> now;
    for (const PaintedControl& c : all)
        if (!c.widget) now[c.id] = {c.name, c.value, c.checked, c.disabled, c.expanded, c.selected};
    const std::map<QString, Shown> before = std::exchange(shown_, now);
    const QString focusBefore = std::exchange(shownFocus_, focus);
    if (!std::exchange(shownOnce_, true)) return;

    // A changed count or any new id means controls came or went. If one control is removed and
    // another added, the size stays the same, but the new id still sets the flag.
    bool reordered = before.size() != now.size();
    for (const auto& [id, s] : now)
        if (!before.count(id)) reordered = true;
    if (reordered) {
        QAccessibleEvent event(widget(), QAccessible::ObjectReorder);
        announce(event);
    }
    // Focus is announced before changes to single controls, and only when it has moved to a
    // non-empty id.
    if (!focus.isEmpty() && focus != focusBefore) {
        QAccessibleEvent event(paintedInterface(focus), QAccessible::Focus);
        announce(event);
    }
    // Controls that are new since the last call are covered by the reorder event and skipped
    // below.
    for (const auto& [id, s] : now) {
        const auto was = before.find(id);
        if (was == before.end()) continue;
        const Shown& w = was->second;
        if (s.name != w.name) {
            QAccessibleEvent event(paintedInterface(id), QAccessible::NameChanged);
            announce(event);
        }
        // Only the flags that differ are set. A check box toggled while it stays enabled sets just
        // checked.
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
            QAccessibleValueChangeEvent event(paintedInterface(id), s.value);
            announce(event);
        }
    }
}

// Always repeats the focus event, unlike announceChanges, which reports only a focus that moved.
void ControlsAccessible::announceFocus() {
    const QString focus = host_.focusedControl();
    if (focus.isEmpty()) return;
    QAccessibleEvent event(paintedInterface(focus), QAccessible::Focus);
    announce(event);
}

void announceControlFocus(QWidget& host) {
    if (!accessibleListening()) return;
    // After the window's own focus event, which Qt sends once the focus is in: the last one
    // said is where the keyboard is.
    QTimer::singleShot(0, &host, [host = QPointer<QWidget>(&host)] {
        // The timer is parented to the host, and the QPointer and focus checks skip the
        // announcement if the window is gone or lost the keyboard before the timer fired.
        if (!host || !host->hasFocus()) return;
        if (auto* iface =
                dynamic_cast<ControlsAccessible*>(QAccessible::queryAccessibleInterface(host)))
            iface->announceFocus();
    });
}

void announceControlChanges(QWidget& host) {
    if (!accessibleListening()) return;
    // Runs at once, unlike announceControlFocus. A host whose accessible interface is not a
    // ControlsAccessible is ignored.
    if (auto* iface =
            dynamic_cast<ControlsAccessible*>(QAccessible::queryAccessibleInterface(&host)))
        iface->announceChanges();
}

}  // namespace rx
