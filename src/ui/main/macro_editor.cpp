#include "ui/main/macro_editor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QWindow>
#include <array>
#include <functional>
#include <memory>

#include "macros/macro_recorder.h"
#include "macros/macro_store.h"
#include "platform/messages.h"
#include "skin/skin_files.h"
#include "skin/skin_image.h"
#include "ui/dialogs/delay_time_dialog.h"
#include "ui/dialogs/key_capture.h"
#include "ui/main/main_canvas.h"
#include "ui/main/temp_list.h"
#include "ui/main/window_accessible.h"

namespace rx {

namespace {

constexpr char kAppName[] = "RX-240";
constexpr char kWarning[] = "Warning";

// The macro lists' own background, under the skin's text colour.
const QColor kListBackground(2, 4, 5);
const char* const kSelectionColours = "color: #ffffff; background: #0a64c8;";

QString colourName(const QColor& c) {
    return c.name(QColor::HexRgb);
}

// What an item keeps free beside its text: its left padding and the style's margins.
constexpr int kRowTextRoom = 3 + 2 * 3;

// rowHeight: every row is as tall, whichever faces its text needs (a Chinese name's face is
// taller than the Latin one).
QString listStyle(const QColor& text, int rowHeight) {
    return QStringLiteral(
               "QListWidget { background: %1; color: %2; border: none; outline: 0; padding: 0;"
               " margin: 0; }"
               "QListWidget::item { color: %2; background: transparent; border: none;"
               " padding: 0 0 0 3px; height: %4px; }"
               "QListWidget::item:selected { %3 }"
               "QScrollBar:vertical { background: #101010; width: 7px; margin: 0; border: none; }"
               "QScrollBar::handle:vertical { background: #6a6a6a; min-height: 16px;"
               " border-radius: 3px; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0;"
               " border: none; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(colourName(kListBackground), colourName(text), QLatin1String(kSelectionColours))
        .arg(rowHeight);
}

// The height of a row of text in font, for Latin and Chinese names alike.
int rowHeightFor(const QFont& font) {
    return QFontMetrics(font).boundingRect(QStringLiteral("Ag宏圖")).height() + 2;
}

QString editStyle(const QColor& text) {
    return QStringLiteral(
               "QLineEdit { background: #000000; color: %1; border: none; padding: 0; margin: 0;"
               " selection-background-color: #0a64c8; selection-color: #ffffff; }")
        .arg(colourName(text));
}

const char* const kMenuStyle =
    "QMenu { background: #000000; color: #ffffff; border: 1px solid #3c3c3c; padding: 1px; }"
    "QMenu::item { padding: 3px 18px 3px 12px; background: transparent; }"
    "QMenu::item:selected { color: #ffffff; background: #0a64c8; }";

// A list of the macro half: the row under the pointer may follow it, a double-click and a
// right press are handed on, and any press closes the open drop list first.
class MacroListWidget : public QListWidget {
  public:
    MacroListWidget(QWidget* parent, int id) : QListWidget(parent) {
        setObjectName(QStringLiteral("list%1").arg(id));
        setFocusPolicy(Qt::ClickFocus);
        setFrameShape(QFrame::NoFrame);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setTextElideMode(Qt::ElideRight);
        setUniformItemSizes(true);
        // The right press opens the entry menu itself; no second menu from the window system.
        setContextMenuPolicy(Qt::PreventContextMenu);
    }

    std::function<void()> pressed;
    std::function<void(int row)> doubleClicked;
    // The entry menu at a row: from a right press, or from the keyboard (keyboard true).
    std::function<void(int row, QPoint global, bool keyboard)> rightPressed;
    std::function<void(int row)> deletePressed;
    bool followPointer = false;

    void setRows(const QStringList& rows, int current) {
        const QSignalBlocker block(this);
        clear();
        addItems(rows);
        // A row shortened with "..." is read whole in its tooltip.
        const int room = viewport()->width() - kRowTextRoom;
        for (int r = 0; r < count(); ++r)
            if (fontMetrics().horizontalAdvance(rows[r]) > room) item(r)->setToolTip(rows[r]);
        if (current >= 0 && current < count()) {
            pick(current);
            scrollToItem(item(current));
        } else {
            setCurrentRow(-1);
            keptRow_ = -1;
        }
    }
    int selectedRow() const {
        const QModelIndexList rows = selectionModel()->selectedIndexes();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

  protected:
    // From the keyboard as with the mouse: Enter or F2 does what a double click does, Delete
    // what the menu's Delete does, the Menu key or Shift+F10 opens that menu at the row.
    // None of them reaches the window, where Enter would hide it.
    void keyPressEvent(QKeyEvent* event) override {
        const int row = selectedRow();
        const auto key = event->key();
        const bool menuKey =
            key == Qt::Key_Menu || (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) {
            if (doubleClicked && row >= 0) doubleClicked(row);
        } else if (key == Qt::Key_Delete) {
            if (deletePressed && row >= 0) deletePressed(row);
        } else if (menuKey) {
            if (rightPressed && row >= 0)
                rightPressed(row, viewport()->mapToGlobal(visualItemRect(item(row)).center()),
                             true);
        } else {
            QListWidget::keyPressEvent(event);
            return;
        }
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (pressed) pressed();
        if (event->button() == Qt::RightButton) {
            const int row = indexAt(event->position().toPoint()).row();
            if (row >= 0) setCurrentRow(row);
            if (rightPressed) rightPressed(row, event->globalPosition().toPoint(), false);
            return;
        }
        QListWidget::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        QListWidget::mouseMoveEvent(event);
        if (!followPointer) return;
        const int row = indexAt(event->position().toPoint()).row();
        if (row >= 0 && row != selectedRow()) pick(row);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const int row = indexAt(event->position().toPoint()).row();
        if (row >= 0) setCurrentRow(row);
        if (doubleClicked) doubleClicked(row);
    }
    // The list's current row is the keyboard's place in it, and assistive technology says an
    // item has the focus when it is its list's current one: the current row is there only
    // while the list has the keyboard, or two lists (a list and the window's control) would
    // both claim the focus. The row picked meanwhile stays selected and is the current one
    // again when the keyboard comes back.
    void focusInEvent(QFocusEvent* event) override {
        if (!currentIndex().isValid() && keptRow_ >= 0 && keptRow_ < count()) {
            const QSignalBlocker block(this);
            selectionModel()->setCurrentIndex(model()->index(keptRow_, 0),
                                              QItemSelectionModel::NoUpdate);
        }
        QListWidget::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QListWidget::focusOutEvent(event);
        // A menu of the list's own keeps its place.
        if (event->reason() == Qt::PopupFocusReason) return;
        keptRow_ = selectedRow();
        const QSignalBlocker block(this);
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }

  private:
    // A row picked: the current one while the list has the keyboard, else only selected.
    void pick(int row) {
        if (hasFocus()) {
            setCurrentRow(row);
            return;
        }
        selectionModel()->select(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
        keptRow_ = row;
    }

    int keptRow_ = -1;
};

// Closes the drop list when the user presses into one of the boxes.
class PressWatcher : public QObject {
  public:
    explicit PressWatcher(std::function<void()> onPress) : onPress_(std::move(onPress)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && onPress_) onPress_();
        return false;
    }

  private:
    std::function<void()> onPress_;
};

bool isCtrlBreak(const CapturedKey& key) {
    return key.pressed && key.name == QLatin1String("Break");
}

// Hidden at once, deleted once the event in progress is done.
void retire(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    widget->blockSignals(true);
    widget->deleteLater();
}

}  // namespace

struct MacroEditor::Impl {
    Impl(const PageContext& c, const QString& path)
        : context(c), store(path, *c.record, *c.texts, *c.messages) {
        store.setApplicationName(kAppName);
    }

    PageContext context;
    MacroStore store;
    MacroRecorder recorder;
    bool built = false;
    bool recording = false;
    QString titleBefore;
    QPointer<KeyCapture> capture;
    QPointer<KeyCapture> endingCapture;  // ended from its own filter, deleted later
    // A filter still waiting for its deletion asks this before it calls back.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    QPointer<MacroListWidget> macroList;
    QPointer<MacroListWidget> eventList;
    QPointer<QLineEdit> nameBox;
    QPointer<QLineEdit> loopBox;
    QPointer<TempList> dropList;
    std::unique_ptr<PressWatcher> pressWatcher;
    QString mouseEventText;
    std::array<bool, 3> hot{};

    const UiTexts& texts() const { return *context.texts; }
    const MainCanvas& canvas() const { return *context.canvas; }
    QString text(int entry) const { return texts().qtext(entry); }
    void message(const QString& text, const char* caption) {
        context.messages->show(text.toStdString(), caption);
    }

    // --- The child controls.
    void createControls();
    void destroyControls();
    void showMacros();
    void showName();
    void fitName();
    void showEntries(int current);
    void showLoopTimes();
    void macroPicked(int row);
    void nameEdited(const QString& text);
    void loopTimesEdited(const QString& text);
    void loopTimesFinished();

    // --- New, Delete, Confirm.
    void addNew();
    void deleteSelected();
    void confirm();

    // --- Recording.
    void startRecording();
    void stopRecording();
    bool keyCaptured(const CapturedKey& key);
    bool keyIsForPage() const;
    // leaving: the page goes, nothing of it is drawn again.
    void endRecording(bool ctrlBreak, bool leaving = false);

    // --- Event list editing.
    void editDelay(int row);
    void entryMenu(int row, QPoint global, bool keyboard);
    void removeEntry(int row);
    void toggleDropList();
    void closeDropList();
    void mouseEventPicked(int row);

    // --- Painting.
    void paint(QPainter& p) const;
    void drawTextButton(QPainter& p, int target) const;
    void drawMouseEventBox(QPainter& p) const;
    void drawRecordingHint(QPainter& p) const;
    void redrawRecordingHint();
    void redrawTextButton(int target);
    void redrawMouseEventBox();
};

namespace {

const layout::Box kTextButtons[3] = {layout::kNewMacro, layout::kDeleteMacro,
                                     layout::kConfirmMacro};
constexpr int kTextButtonTexts[3] = {ui_text::kNew, ui_text::kDelete, ui_text::kConfirm};

}  // namespace

// ------------------------------------------------------------------------------------------
// The child controls.

void MacroEditor::Impl::createControls() {
    QWidget* window = context.window;
    const QFont& font = canvas().fonts().font(FontUse::Text);
    const QColor textColour = canvas().skin().textColour;
    pressWatcher = std::make_unique<PressWatcher>([this] { closeDropList(); });

    auto makeList = [&](const layout::Box& box, int id) {
        auto* list = new MacroListWidget(window, id);
        list->setFont(font);
        list->setStyleSheet(listStyle(textColour, rowHeightFor(font)));
        list->setGeometry(box.rect());
        list->pressed = [this] { closeDropList(); };
        list->show();
        return list;
    };
    macroList = makeList(layout::kMacroList, kMacroListId);
    eventList = makeList(layout::kEventList, kEventListId);
    macroList->setAccessibleName(text(ui_text::kSelectMacro));
    eventList->setAccessibleName(text(ui_text::kKeyPressSequence));
    eventList->followPointer = true;
    eventList->setMouseTracking(true);
    eventList->viewport()->setMouseTracking(true);
    eventList->doubleClicked = [this](int row) { editDelay(row); };
    eventList->rightPressed = [this](int row, QPoint global, bool keyboard) {
        entryMenu(row, global, keyboard);
    };
    eventList->deletePressed = [this](int row) { removeEntry(row); };
    QObject::connect(macroList, &QListWidget::currentRowChanged, macroList,
                     [this](int row) { macroPicked(row); });

    auto makeEdit = [&](const layout::Box& box, int id) {
        auto* edit = new QLineEdit(window);
        edit->setObjectName(QStringLiteral("edit%1").arg(id));
        edit->setFont(font);
        edit->setStyleSheet(editStyle(textColour));
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->setGeometry(box.rect());
        edit->installEventFilter(pressWatcher.get());
        edit->show();
        return edit;
    };
    nameBox = makeEdit(layout::kMacroNameBox, kMacroNameBoxId);
    nameBox->setAccessibleName(text(ui_text::kMacroName));
    nameBox->setMaxLength(kMacroNameMaxLength);
    QObject::connect(nameBox, &QLineEdit::textEdited, nameBox,
                     [this](const QString& t) { nameEdited(t); });
    // Typing done, the box goes back to showing the name from its start.
    QObject::connect(nameBox, &QLineEdit::editingFinished, nameBox, [this] { fitName(); });
    loopBox = makeEdit(layout::kLoopTimesBox, kLoopTimesBoxId);
    loopBox->setAccessibleName(text(ui_text::kLoopTimes));
    loopBox->setMaxLength(5);
    loopBox->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), loopBox));
    QObject::connect(loopBox, &QLineEdit::textEdited, loopBox,
                     [this](const QString& t) { loopTimesEdited(t); });
    QObject::connect(loopBox, &QLineEdit::editingFinished, loopBox,
                     [this] { loopTimesFinished(); });
}

void MacroEditor::Impl::destroyControls() {
    closeDropList();
    for (MacroListWidget* list : {macroList.data(), eventList.data()}) {
        if (!list) continue;
        list->pressed = nullptr;
        list->doubleClicked = nullptr;
        list->rightPressed = nullptr;
        list->deletePressed = nullptr;
        retire(list);
    }
    retire(nameBox);
    retire(loopBox);
    macroList = nullptr;
    eventList = nullptr;
    nameBox = nullptr;
    loopBox = nullptr;
}

// Every control from the store, after an operation that may have changed any of it.
void MacroEditor::Impl::showMacros() {
    if (!macroList) return;
    macroList->setRows(store.macroNames(), store.selectedIndex());
    showName();
    showEntries(-1);
    showLoopTimes();
}

void MacroEditor::Impl::showName() {
    if (nameBox->text() != store.nameText()) nameBox->setText(store.nameText());
    fitName();
}

void MacroEditor::Impl::fitName() {
    // A name longer than its box shows from its start, and whole in the tooltip.
    const QString& name = nameBox->text();
    const bool longer = nameBox->fontMetrics().horizontalAdvance(name) > nameBox->width() - 4;
    nameBox->setToolTip(longer ? name : QString());
    if (!nameBox->hasFocus()) nameBox->setCursorPosition(0);
}

void MacroEditor::Impl::showEntries(int current) {
    if (eventList) eventList->setRows(store.entries(), current);
}

void MacroEditor::Impl::showLoopTimes() {
    if (loopBox && loopBox->text() != store.loopTimesText())
        loopBox->setText(store.loopTimesText());
}

void MacroEditor::Impl::macroPicked(int row) {
    if (row < 0 || row == store.selectedIndex()) return;
    store.select(row);
    showName();
    showEntries(-1);
    showLoopTimes();
}

void MacroEditor::Impl::nameEdited(const QString& text) {
    store.setNameText(text);
    nameBox->setToolTip(QString());
}

void MacroEditor::Impl::loopTimesEdited(const QString& text) {
    store.setLoopTimesText(text);
    // An emptied box stays empty while the user types the new count (the slot holds 1
    // meanwhile); any other text out of range shows as "1" at once.
    if (!text.isEmpty()) showLoopTimes();
}

void MacroEditor::Impl::loopTimesFinished() {
    if (loopBox && loopBox->text().isEmpty() && store.selectedIndex() >= 0) showLoopTimes();
}

// ------------------------------------------------------------------------------------------
// New, Delete, Confirm.

void MacroEditor::Impl::addNew() {
    store.setNameText(nameBox ? nameBox->text() : store.nameText());
    if (!store.addNew()) return;
    // A new macro starts with one run, not with whatever its slot held before.
    store.setLoopTimesText(QStringLiteral("1"));
    showMacros();
}

void MacroEditor::Impl::deleteSelected() {
    if (store.deleteSelected()) showMacros();
}

void MacroEditor::Impl::confirm() {
    const int current = eventList ? eventList->selectedRow() : -1;
    if (!store.confirm()) return;
    macroList->setRows(store.macroNames(), store.selectedIndex());
    showEntries(current);
}

// ------------------------------------------------------------------------------------------
// Recording.

void MacroEditor::Impl::startRecording() {
    // Nothing selected (also after Delete, which empties the name box) has nowhere to record.
    if (store.macroNames().isEmpty() || store.selectedIndex() < 0) {
        message(text(ui_text::kMacroNameBlank), kWarning);
        return;
    }
    message(text(ui_text::kStartRecording), kAppName);
    if (!built) return;  // the page went while the message was open
    closeDropList();
    delete capture;
    store.setEntries({});
    showEntries(-1);
    recorder.begin();
    capture = new KeyCapture([this, token = std::weak_ptr<int>(alive)](const CapturedKey& key) {
        return !token.expired() && keyCaptured(key);
    });
    if (!recording) titleBefore = context.window->windowTitle();
    recording = true;
    context.window->setWindowTitle(text(ui_text::kPressCtrlBreak));
    redrawRecordingHint();
}

void MacroEditor::Impl::stopRecording() {
    if (!recording) {
        message(text(ui_text::kNotRecording), kWarning);
        return;
    }
    // Ended before the message shows, so the key that closes it is not recorded.
    endRecording(false);
    message(text(ui_text::kStopRecording), kAppName);
}

// Keys typed into the main window while it has the focus; not those of a message, a menu or
// a dialog of the program, which are meant for it, nor those of any other window.
bool MacroEditor::Impl::keyIsForPage() const {
    QWindow* window = context.window->windowHandle();
    return window && QGuiApplication::focusWindow() == window &&
           !QApplication::activePopupWidget() && !QApplication::activeModalWidget();
}

bool MacroEditor::Impl::keyCaptured(const CapturedKey& key) {
    if (!recording || !keyIsForPage()) return false;
    if (isCtrlBreak(key)) {
        endRecording(true);
        QTimer::singleShot(0, context.window,
                           [messages = context.messages, t = text(ui_text::kStopRecording)] {
                               messages->show(t.toStdString(), kAppName);
                           });
        return true;
    }
    if (store.selectedIndex() >= 0) {
        QStringList entries = store.entries();
        if (recorder.key(key.name, key.pressed, key.autoRepeat, entries, key.timestamp)) {
            store.setEntries(entries);
            showEntries(int(entries.size()) - 1);
        }
    }
    // Swallowed, Enter and Esc too: a recorded key neither types into a box nor hides the
    // window.
    return true;
}

void MacroEditor::Impl::endRecording(bool ctrlBreak, bool leaving) {
    if (!recording) return;
    recording = false;
    QStringList entries = store.entries();
    if (recorder.finish(entries, ctrlBreak)) {
        store.setEntries(entries);
        showEntries(int(entries.size()) - 1);
    }
    // The filter may be running this very call: it goes once the key is done with.
    if (capture) {
        endingCapture = capture;
        capture = nullptr;
        endingCapture->deleteLater();
    }
    context.window->setWindowTitle(titleBefore);
    if (!leaving) redrawRecordingHint();
}

// ------------------------------------------------------------------------------------------
// Event list editing.

void MacroEditor::Impl::editDelay(int row) {
    closeDropList();
    if (row < 0 || row >= store.entries().size() || !isDelayEntry(store.entries()[row])) return;
    CDelayTimeDialog dialog(canvas().skin(), *context.messages, texts().language(), context.window);
    const int result = dialog.exec();
    // The page may have gone while the dialog was open.
    if (result != QDialog::Accepted || !built || row >= store.entries().size()) return;
    QStringList entries = store.entries();
    entries[row] = dialog.entryText();
    store.setEntries(entries);
    showEntries(row);
}

void MacroEditor::Impl::entryMenu(int row, QPoint global, bool keyboard) {
    closeDropList();
    if (row < 0) return;
    QMenu menu(context.window);
    menu.setStyleSheet(QString::fromLatin1(kMenuStyle));
    menu.setFont(canvas().fonts().font(FontUse::Text));
    QAction* remove = menu.addAction(text(ui_text::kDelete));
    // Opened from the keyboard, it starts on its entry: a screen reader says it at once.
    if (keyboard) firstEntryWhenShown(menu);
    if (menu.exec(global) != remove || !built) return;
    removeEntry(eventList ? eventList->selectedRow() : -1);
}

void MacroEditor::Impl::removeEntry(int row) {
    if (!built || row < 0 || row >= store.entries().size()) return;
    // Only the line itself goes; the delay after an event stays.
    QStringList entries = store.entries();
    entries.removeAt(row);
    store.setEntries(entries);
    showEntries(std::min(row, int(entries.size()) - 1));
}

void MacroEditor::Impl::toggleDropList() {
    if (dropList) {
        closeDropList();
        return;
    }
    dropList = new TempList(context.window, layout::kMouseEventList, mouseEventChoices(),
                            canvas().fonts().font(FontUse::Text), kMouseEventListId);
    dropList->setAccessibleName(text(ui_text::kInsertMouseEvent));
    QObject::connect(dropList, &TempList::picked, dropList,
                     [this](int row) { mouseEventPicked(row); });
}

void MacroEditor::Impl::closeDropList() {
    if (dropList) dropList->destroy();
    dropList = nullptr;
}

void MacroEditor::Impl::mouseEventPicked(int row) {
    const QStringList choices = mouseEventChoices();
    if (row < 0 || row >= choices.size()) return;
    const QString& choice = choices[row];
    QStringList entries = store.entries();
    const int selected = eventList ? eventList->selectedRow() : -1;
    const auto current = insertMouseEvent(entries, selected, store.selectedIndex() >= 0, choice);
    if (current) {
        store.setEntries(entries);
        showEntries(*current);
    }
    mouseEventText = choice;
    closeDropList();
    redrawMouseEventBox();
}

// ------------------------------------------------------------------------------------------
// Painting.

void MacroEditor::Impl::paint(QPainter& p) const {
    const MainCanvas& c = canvas();
    c.drawTitle(p, layout::kMacroSettingTitle.rect(), text(ui_text::kMacroSetting));
    struct Caption {
        const layout::Box& box;
        int entry;
        int alignment;
    };
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const Caption captions[] = {
        {layout::kSelectMacroCaption, ui_text::kSelectMacro, Qt::AlignCenter},
        {layout::kKeyPressSequenceCaption, ui_text::kKeyPressSequence, Qt::AlignCenter},
        {layout::kRecordOptionCaption, ui_text::kRecordOption, left},
        {layout::kStartRecordingCaption, ui_text::kStartRecording, left},
        {layout::kStopRecordingCaption, ui_text::kStopRecording, left},
        {layout::kMacroNameCaption, ui_text::kMacroName, left},
        {layout::kLoopTimesCaption, ui_text::kLoopTimes, left},
        {layout::kRecordMouseEventCaption, ui_text::kRecordMouseEvent, left},
        {layout::kInsertMouseEventCaption, ui_text::kInsertMouseEvent, left},
    };
    for (const Caption& caption : captions)
        c.drawFittedText(p, caption.box.rect(), text(caption.entry), caption.alignment);
    for (int t = 0; t < 3; ++t) drawTextButton(p, t);
    drawMouseEventBox(p);
    drawRecordingHint(p);
}

// How recording ends, before it starts too: Tab and Esc are keys of the macro then, and a
// keyboard user must know the way out beforehand.
void MacroEditor::Impl::drawRecordingHint(QPainter& p) const {
    p.setFont(canvas().fonts().font(FontUse::Text));
    p.setPen(canvas().skin().textColour);
    p.drawText(layout::kRecordingHint.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               text(ui_text::kPressCtrlBreak));
}

void MacroEditor::Impl::redrawRecordingHint() {
    context.canvas->redraw(context.window, layout::kRecordingHint.rect(),
                           [&](QPainter& p) { drawRecordingHint(p); });
}

void MacroEditor::Impl::drawTextButton(QPainter& p, int target) const {
    const layout::Box& box = kTextButtons[target];
    DrawSkinImage(p, canvas().skin().folder,
                  hot[target] ? skin_file::kButtonOver : skin_file::kButtonNormal, box.left,
                  box.top);
    canvas().drawFittedText(p, box.rect(), text(kTextButtonTexts[target]), Qt::AlignCenter);
}

void MacroEditor::Impl::drawMouseEventBox(QPainter& p) const {
    p.fillRect(layout::kMouseEventBox.rect(), Qt::black);
    canvas().drawFittedText(p, layout::kMouseEventBox.rect(), mouseEventText, Qt::AlignCenter);
}

void MacroEditor::Impl::redrawTextButton(int target) {
    context.canvas->redraw(context.window, kTextButtons[target].rect(),
                           [&](QPainter& p) { drawTextButton(p, target); });
}

void MacroEditor::Impl::redrawMouseEventBox() {
    context.canvas->redraw(context.window, layout::kMouseEventBox.rect(),
                           [&](QPainter& p) { drawMouseEventBox(p); });
}

// ------------------------------------------------------------------------------------------
// MacroEditor.

MacroEditor::MacroEditor(const PageContext& context, const QString& recordIniPath)
    : d_(std::make_unique<Impl>(context, recordIniPath)) {}

MacroEditor::~MacroEditor() {
    teardown();
    delete d_->endingCapture;
}

void MacroEditor::build() {
    if (d_->built) return;
    d_->built = true;
    d_->hot = {};
    d_->mouseEventText.clear();
    d_->createControls();
    d_->store.load();
    d_->showMacros();
}

void MacroEditor::paint(QPainter& painter) const {
    d_->paint(painter);
}

bool MacroEditor::click(QPoint point) {
    if (!d_->built) return false;
    if (d_->dropList && !layout::kMouseEventList.contains(point) &&
        !layout::kMouseEventArea.contains(point))
        d_->closeDropList();
    if (layout::kStartRecording.contains(point)) {
        d_->startRecording();
        return true;
    }
    if (layout::kStopRecording.contains(point)) {
        d_->stopRecording();
        return true;
    }
    if (layout::kNewMacro.contains(point)) {
        d_->addNew();
        return true;
    }
    if (layout::kDeleteMacro.contains(point)) {
        d_->deleteSelected();
        return true;
    }
    if (layout::kConfirmMacro.contains(point)) {
        d_->confirm();
        return true;
    }
    if (layout::kMouseEventArea.contains(point)) {
        d_->toggleDropList();
        return true;
    }
    return false;
}

int MacroEditor::hoverTarget(QPoint point) const {
    if (!d_->built) return -1;
    for (int t = 0; t < 3; ++t)
        if (kTextButtons[t].contains(point)) return t;
    return -1;
}

void MacroEditor::setHot(int target) {
    if (target < 0 || target >= 3) return;
    // The three are one group: one hot at a time.
    for (int t = 0; t < 3; ++t) {
        if (t != target && d_->hot[t]) {
            d_->hot[t] = false;
            d_->redrawTextButton(t);
        }
    }
    if (d_->hot[target]) return;
    d_->hot[target] = true;
    d_->redrawTextButton(target);
}

bool MacroEditor::clearHot() {
    bool any = false;
    for (int t = 0; t < 3; ++t) {
        if (!d_->hot[t]) continue;
        d_->hot[t] = false;
        any = true;
        d_->redrawTextButton(t);
    }
    return any;
}

void MacroEditor::teardown() {
    if (d_->recording) d_->endRecording(false, true);
    d_->destroyControls();
    d_->hot = {};
    d_->built = false;
}

void MacroEditor::appendControls(PaintedControls& out) const {
    if (!d_->built) return;
    const UiTexts& texts = d_->texts();
    auto widget = [&](const char* id, const layout::Box& box, QWidget* w) {
        PaintedControl c;
        c.id = QLatin1String(id);
        c.box = box;
        c.role = ControlRole::Widget;
        c.name = w ? w->accessibleName() : QString();
        c.widget = w;
        out.push_back(c);
    };
    auto button = [&](const char* id, const layout::Box& box, int entry) {
        PaintedControl c;
        c.id = QLatin1String(id);
        c.box = box;
        c.name = texts.qtext(entry);
        out.push_back(c);
    };
    widget("macroList", layout::kMacroList, d_->macroList);
    widget("eventList", layout::kEventList, d_->eventList);
    button("startRecording", layout::kStartRecording, ui_text::kStartRecording);
    button("stopRecording", layout::kStopRecording, ui_text::kStopRecording);
    widget("macroName", layout::kMacroNameBox, d_->nameBox);
    widget("loopTimes", layout::kLoopTimesBox, d_->loopBox);
    {
        PaintedControl c;
        c.id = QStringLiteral("mouseEvent");
        c.box = layout::kMouseEventArea;
        c.role = ControlRole::ComboBox;
        c.name = labelWithValue(texts, texts.qtext(ui_text::kInsertMouseEvent), d_->mouseEventText);
        c.expanded = d_->dropList != nullptr;
        c.listRow = int(mouseEventChoices().indexOf(d_->mouseEventText));
        out.push_back(c);
    }
    for (int t = 0; t < 3; ++t) {
        static const char* const kIds[3] = {"newMacro", "deleteMacro", "confirmMacro"};
        button(kIds[t], kTextButtons[t], kTextButtonTexts[t]);
    }
}

void MacroEditor::closeDropList() {
    d_->closeDropList();
}

bool MacroEditor::recording() const {
    return d_->recording;
}

MacroStore& MacroEditor::store() {
    return d_->store;
}

QListWidget* MacroEditor::macroList() const {
    return d_->macroList;
}

QListWidget* MacroEditor::eventList() const {
    return d_->eventList;
}

QLineEdit* MacroEditor::macroNameBox() const {
    return d_->nameBox;
}

QLineEdit* MacroEditor::loopTimesBox() const {
    return d_->loopBox;
}

TempList* MacroEditor::mouseEventList() const {
    return d_->dropList;
}

QString MacroEditor::mouseEventText() const {
    return d_->mouseEventText;
}

}  // namespace rx
