/*
 * Gives the main window keyboard use over its painted controls, rebuilt on every call from the
 * shared buttons and the page's own. So the focus is kept as a control id rather than an index,
 * along with the control the pointer last pressed and the member last left in each group. Tab
 * moves between stops, a group counting as one; activation, radio arrows, slider steps and set
 * values click the window at the control's point, so the record changes as with the mouse. The
 * focus mark shows only after keyboard moves and hides at the next pointer press.
 */
#include "ui/main/window_keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "ui/main/murex_dlg.h"
#include "ui/main/temp_list.h"

namespace rx {

namespace {

// Sets only id, box, role and name; every other field keeps PaintedControl's default.
PaintedControl shared(const char* id, const layout::Box& box, ControlRole role,
                      const QString& name) {
    PaintedControl c;
    c.id = QLatin1String(id);
    c.box = box;
    c.role = role;
    c.name = name;
    return c;
}

bool isActivation(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
           key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End;
}

int indexOf(const PaintedControls& controls, const QString& id) {
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].id == id) return int(i);
    return -1;
}

}  // namespace

WindowKeyboard::WindowKeyboard(CMurexDlg& window) : w_(window) {
    // The mark follows the keyboard into and out of the real child controls.
    focusWatch_ = QObject::connect(qApp, &QApplication::focusChanged, &w_, [this] {
        // Repaints only while the mark shows, as it may move to or from a real child control.
        if (shown_) w_.update();
    });
}

WindowKeyboard::~WindowKeyboard() {
    // The window outlives its members a little: its child controls go after them.
    QObject::disconnect(focusWatch_);
}

// Built anew on each call, so states such as the selected tab and a disabled OK are current, and
// indexes hold only for this list.
PaintedControls WindowKeyboard::controls() const {
    const UiTexts& texts = w_.texts();
    PaintedControls out;
    // In the picture's order, top to bottom and left to right: the title bar's buttons, the
    // page tabs and the profiles button beside them, the page, then OK, Apply and Cancel.
    out.push_back(
        shared("skins", layout::kSkinsButton, ControlRole::Button, texts.qtext(AccessText::Skins)));
    out.push_back(
        shared("hide", layout::kHideButton, ControlRole::Button, texts.qtext(AccessText::Hide)));
    out.push_back(
        shared("exit", layout::kExitButton, ControlRole::Button, texts.qtext(ui_text::kExit)));
    for (int page = 1; page <= 2; ++page) {
        PaintedControl tab =
            shared(page == 1 ? "page1" : "page2",
                   page == 1 ? layout::kPage1Button : layout::kPage2Button, ControlRole::PageTab,
                   texts.qtext(page == 1 ? ui_text::kBasicSettings : ui_text::kAdvancedSettings));
        tab.selected = w_.pageState() == page;
        out.push_back(tab);
    }
    // Named with the profile it shows.
    const QString profiles = languageText(texts.language(), kProfilesHeading);
    const QString current = w_.canvas().profileName();
    out.push_back(shared("profiles", layout::kProfilesButton, ControlRole::Button,
                         current.isEmpty() ? profiles : labelWithValue(texts, profiles, current)));
    // With no page, only the window's own controls are listed.
    if (const Page* page = w_.page()) {
        const PaintedControls own = page->controls();
        out.insert(out.end(), own.begin(), own.end());
    }
    // OK and Apply do nothing without the mouse.
    const bool connected = w_.session().connected();
    PaintedControl ok = shared("ok", layout::kOk, ControlRole::Button, texts.qtext(ui_text::kOk));
    ok.disabled = !connected;
    out.push_back(ok);
    PaintedControl apply =
        shared("apply", layout::kApply, ControlRole::Button, texts.qtext(ui_text::kApply));
    apply.disabled = !connected;
    out.push_back(apply);
    out.push_back(
        shared("cancel", layout::kCancel, ControlRole::Button, texts.qtext(ui_text::kCancel)));
    out.push_back(
        shared("web", layout::kWebLink, ControlRole::Link, texts.qtext(ui_text::kWebSite)));
    return out;
}

int WindowKeyboard::focusIndex(const PaintedControls& controls) const {
    // One of the real child controls has the keyboard: it is the one focused.
    QWidget* focused = QApplication::focusWidget();
    // When a real child under the window holds Qt's focus, the control whose widget is it or its
    // ancestor is the answer, or -1 if none is; focus_ counts only otherwise.
    if (focused && focused != &w_ && w_.isAncestorOf(focused)) {
        for (size_t i = 0; i < controls.size(); ++i) {
            QWidget* widget = controls[i].widget;
            if (widget && (widget == focused || widget->isAncestorOf(focused))) return int(i);
        }
        return -1;
    }
    return focus_.isEmpty() ? -1 : indexOf(controls, focus_);
}

QWidget* WindowKeyboard::hostWidget() const {
    return &w_;
}

QString WindowKeyboard::focusedControl() const {
    const PaintedControls all = controls();
    const int i = focusIndex(all);
    // Empty when the focus is on a real child control or nowhere.
    return i >= 0 && !all[size_t(i)].widget ? all[size_t(i)].id : QString();
}

// A painted control is focusable unless disabled; a real one must also be visible and enabled.
bool WindowKeyboard::focusable(const PaintedControl& c) const {
    if (c.disabled) return false;
    if (c.role == ControlRole::Widget)
        return c.widget && c.widget->isVisible() && c.widget->isEnabled();
    return true;
}

// Entering a group picks a stop inside it: with Mode B checked, Tab onto Mode A lands on Mode B;
// with no checked radio, the member left last; else the control reached.
int WindowKeyboard::stopOf(const PaintedControls& controls, int index) const {
    const int group = controls[size_t(index)].group;
    if (group == 0) return index;
    // A radio group is entered at its chosen button, any other at the one left last.
    for (size_t i = 0; i < controls.size(); ++i) {
        const PaintedControl& c = controls[i];
        if (c.group == group && c.role == ControlRole::RadioButton && c.checked && focusable(c))
            return int(i);
    }
    const auto last = lastInGroup_.find(group);
    if (last != lastInGroup_.end()) {
        const int i = indexOf(controls, last->second);
        if (i >= 0 && focusable(controls[size_t(i)])) return i;
    }
    return index;
}

int WindowKeyboard::nextStop(const PaintedControls& controls, int from, bool forward) const {
    const int n = int(controls.size());
    if (n == 0) return -1;
    const int group = from >= 0 ? controls[size_t(from)].group : 0;
    // Nothing focused yet: the first control (Tab) or the last (Shift+Tab).
    const int origin = from >= 0 ? from : (forward ? -1 : n);
    for (int step = 1; step <= n; ++step) {
        // Wraps both ways: from 9 forward, (9 + 1) % 10 = 0; from 0 back, (-1 % 10 + 10) % 10 = 9.
        const int i = ((origin + (forward ? step : -step)) % n + n) % n;
        const PaintedControl& c = controls[size_t(i)];
        // Skipping the current group's members makes a group one stop; -1 when nothing is
        // focusable.
        if (!focusable(c) || (group != 0 && c.group == group)) continue;
        return stopOf(controls, i);
    }
    return -1;
}

void WindowKeyboard::moveFocus(const PaintedControls& controls, int index) {
    // An index of -1 from nextStop moves nothing.
    if (index < 0 || index >= int(controls.size())) return;
    const PaintedControl& c = controls[size_t(index)];
    focus_ = c.id;
    // Once the keyboard moves, the last pressed control no longer sets where Tab starts.
    start_.clear();
    shown_ = true;
    if (c.group != 0) lastInGroup_[c.group] = c.id;
    // A real control takes Qt's focus; for a painted one the window itself takes it, so its keys
    // come to the window.
    if (c.widget)
        c.widget->setFocus(Qt::TabFocusReason);
    else
        w_.setFocus(Qt::TabFocusReason);
    w_.update();
}

void WindowKeyboard::tab(bool forward) {
    // Tab leaves an open list as a click elsewhere does.
    if (Page* page = w_.page(); page && page->openList()) page->closeLists();
    const PaintedControls c = controls();
    int from = focusIndex(c);
    // After a click, Tab goes on from the control pressed.
    if (from < 0 && !start_.isEmpty()) from = indexOf(c, start_);
    moveFocus(c, nextStop(c, from, forward));
}

void WindowKeyboard::pointerPressed(QPoint point) {
    const PaintedControls c = controls();
    start_.clear();
    // Where boxes overlap, the last control in the list that holds the point wins.
    for (const PaintedControl& control : c)
        if (control.box.contains(point)) start_ = control.id;
    // A pointer press ends the keyboard focus and hides the mark until the next keyboard move.
    focus_.clear();
    if (shown_) {
        shown_ = false;
        w_.update();
    }
}

void WindowKeyboard::pageReplaced() {
    const PaintedControls c = controls();
    // Ids the new page lacks are dropped.
    if (indexOf(c, focus_) < 0) focus_.clear();
    if (indexOf(c, start_) < 0) start_.clear();
    w_.update();
}

void WindowKeyboard::paintMark(QPainter& painter) const {
    if (!shown_) return;
    const PaintedControls c = controls();
    const int i = focusIndex(c);
    if (i < 0) return;
    drawFocusMark(painter, c[size_t(i)].box.rect(), w_.skin().textColour);
}

void WindowKeyboard::activateIndex(const PaintedControls& controls, int index) {
    const PaintedControl c = controls[size_t(index)];
    const TempList* before = w_.page() ? w_.page()->openList() : nullptr;
    w_.clickAt(c.box.centre());
    // A list opened from the keyboard shows the box's setting highlighted.
    Page* page = w_.page();
    TempList* after = page ? page->openList() : nullptr;
    // Comparing the open list before and after the click tells whether this click opened a new
    // one; only then, and only for a combo box, is its listRow preselected.
    if (c.role == ControlRole::ComboBox && after && after != before) after->preselect(c.listRow);
}

// Clicks the tab as the mouse would, then rebuilds the list to put the focus on that tab.
void WindowKeyboard::switchPage(int page) {
    w_.clickAt((page == 1 ? layout::kPage1Button : layout::kPage2Button).centre());
    const PaintedControls c = controls();
    moveFocus(c, indexOf(c, page == 1 ? QStringLiteral("page1") : QStringLiteral("page2")));
}

bool WindowKeyboard::listKey(int key) {
    Page* page = w_.page();
    if (!page || !page->openList()) return false;
    if (key == Qt::Key_Escape) {
        page->closeLists();
        return true;
    }
    if (page->listKey(key)) return true;
    // Nothing highlighted to pick: the list closes, as a click on its box closes it.
    if (isActivation(key)) {
        page->closeLists();
        return true;
    }
    // The arrows stay with the list.
    return isArrow(key);
}

bool WindowKeyboard::keyPress(QKeyEvent* event) {
    const int key = event->key();
    // Only Ctrl, Shift and Alt count; any other modifier is masked off.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // Ctrl+Tab and Ctrl+Backtab both toggle the page; other Ctrl keys go unhandled.
    if (mods & Qt::ControlModifier) {
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            switchPage(w_.pageState() == 2 ? 1 : 2);
            return true;
        }
        if (key == Qt::Key_1 || key == Qt::Key_2) {
            switchPage(key == Qt::Key_1 ? 1 : 2);
            return true;
        }
        return false;
    }
    // An open list takes its keys before any control.
    if (listKey(key)) return true;
    const PaintedControls c = controls();
    const int index = focusIndex(c);
    // No control has the focus, or a real one has it and keeps its own keys.
    if (index < 0 || c[size_t(index)].widget) return false;
    const PaintedControl& focused = c[size_t(index)];
    // Alt+Down opens a focused combo box, as Space does.
    if (isActivation(key) ||
        (key == Qt::Key_Down && mods == Qt::AltModifier && focused.role == ControlRole::ComboBox)) {
        activateIndex(c, index);
        return true;
    }
    // Arrows with any modifier are left to the window.
    if (isArrow(key) && mods == Qt::NoModifier) return arrow(c, index, key);
    return false;
}

bool WindowKeyboard::arrow(const PaintedControls& controls, int index, int key) {
    const PaintedControl& c = controls[size_t(index)];
    // Left and Down lower a slider, Right and Up raise it, and Home and End override both.
    const bool back = key == Qt::Key_Left || key == Qt::Key_Down;
    if (c.role == ControlRole::Slider) {
        int target = c.value + (back ? -1 : 1);
        if (key == Qt::Key_Home) target = c.minimum;
        if (key == Qt::Key_End) target = c.maximum;
        // Only a value in range and different from the current one is clicked: at 5 of 1..5, Right
        // gives 6 and nothing happens, but the key is still taken.
        if (target != c.value && target >= c.minimum && target <= c.maximum && c.valuePoint)
            w_.clickAt(c.valuePoint(target));
        return true;
    }
    // Outside a group, arrows are not handled.
    if (c.group == 0) return false;
    std::vector<int> members;
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].group == c.group && focusable(controls[i])) members.push_back(int(i));
    const auto at = std::find(members.begin(), members.end(), index);
    // A focused control that is no longer focusable takes the key without moving.
    if (at == members.end()) return true;
    // Up goes back in a row: the rows run left to right, and the groups have no columns.
    const bool previous = key == Qt::Key_Left || key == Qt::Key_Up;
    // Up counts as previous and Down as next here, unlike for sliders; Home and End go to the
    // ends.
    int pos = int(at - members.begin()) + (previous ? -1 : 1);
    if (key == Qt::Key_Home) pos = 0;
    if (key == Qt::Key_End) pos = int(members.size()) - 1;
    // The ends do not wrap: at the last member, Right keeps the key and moves nothing.
    if (pos < 0 || pos >= int(members.size()) || members[size_t(pos)] == index) return true;
    const int target = members[size_t(pos)];
    moveFocus(controls, target);
    // A radio button is chosen as the focus comes to it.
    if (controls[size_t(target)].role == ControlRole::RadioButton) activateIndex(controls, target);
    return true;
}

// Only a focusable control takes the focus; unknown ids are ignored.
void WindowKeyboard::focus(const QString& id) {
    const PaintedControls c = controls();
    const int i = indexOf(c, id);
    if (i >= 0 && focusable(c[size_t(i)])) moveFocus(c, i);
}

void WindowKeyboard::activate(const QString& id) {
    const PaintedControls c = controls();
    const int i = indexOf(c, id);
    if (i < 0 || !focusable(c[size_t(i)])) return;
    // A real control is focused rather than clicked, leaving its own keys to work it.
    if (c[size_t(i)].widget) {
        moveFocus(c, i);
        return;
    }
    activateIndex(c, i);
}

void WindowKeyboard::setValue(const QString& id, int value) {
    const PaintedControls c = controls();
    const int i = indexOf(c, id);
    if (i < 0) return;
    const PaintedControl& s = c[size_t(i)];
    // A value outside minimum..maximum, equal to the current one, or with no valuePoint changes
    // nothing.
    if (s.disabled || !s.valuePoint || value < s.minimum || value > s.maximum || value == s.value)
        return;
    w_.clickAt(s.valuePoint(value));
}

}  // namespace rx
