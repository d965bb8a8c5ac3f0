#include "ui/dialogs/popup_frame.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "platform/messages.h"
#include "skin/mem_dc.h"
#include "skin/skin_files.h"

namespace rx {

namespace {

QRect areaRect(PopupFrame::Area area) {
    switch (area) {
        case PopupFrame::Area::Close:
            return PopupFrame::kCloseArea;
        case PopupFrame::Area::Ok:
            return PopupFrame::kOkArea;
        case PopupFrame::Area::Cancel:
            return PopupFrame::kCancelArea;
        case PopupFrame::Area::None:
            break;
    }
    return {};
}

// The keys an open list leaves to its popup: picking, closing.
class ListKeys : public QObject {
  public:
    ListKeys(PopupFrame& popup, QObject* parent) : QObject(parent), popup_(popup) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                return popup_.controlKey(key->key(), key->modifiers());
            default:
                return false;
        }
    }

  private:
    PopupFrame& popup_;
};

// The popup's painted controls, and its open list over them.
class PopupAccessible : public ControlsAccessible {
  public:
    explicit PopupAccessible(PopupFrame* popup)
        : ControlsAccessible(popup, *popup, QAccessible::Dialog) {}

  protected:
    std::vector<QWidget*> extraChildren() const override {
        PopupDropDown* open = static_cast<PopupFrame*>(widget())->openDropDown();
        if (open && open->list()) return {open->list()};
        return {};
    }
};

QAccessibleInterface* popupInterface(const QString& key, QObject* object) {
    if (key != QLatin1String("rx::PopupFrame")) return nullptr;
    auto* popup = qobject_cast<PopupFrame*>(object);
    return popup ? new PopupAccessible(popup) : nullptr;
}

void installPopupAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(popupInterface);
        return true;
    }();
    (void)installed;
}

bool isArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

int indexOf(const PaintedControls& controls, const QString& id) {
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].id == id) return int(i);
    return -1;
}

PaintedControl buttonControl(const char* id, const QRect& rect, const QString& name) {
    PaintedControl c;
    c.id = QLatin1String(id);
    c.box = layout::Box{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    c.role = ControlRole::Button;
    c.name = name;
    return c;
}

QString buttonImage(PopupFrame::Area area, bool over) {
    if (area == PopupFrame::Area::Close)
        return QString::fromLatin1(over ? skin_file::kCloseOver : skin_file::kCloseNormal);
    return QString::fromLatin1(over ? skin_file::kButtonOver : skin_file::kButtonNormal);
}

}  // namespace

// ---- PopupDropDown -------------------------------------------------------------------------

PopupDropDown::PopupDropDown(PopupFrame& owner, const QRect& opener, const QRect& listArea,
                             int listId, Entries entries, Picked picked)
    : owner_(owner),
      opener_(opener),
      listArea_(listArea),
      listId_(listId),
      entries_(std::move(entries)),
      picked_(std::move(picked)) {
    owner_.registerDropDown(this);
}

PopupDropDown::~PopupDropDown() {
    owner_.unregisterDropDown(this);
    delete list_;
}

void PopupDropDown::open() {
    if (list_) return;
    list_ = new QListWidget(&owner_);
    list_->setObjectName(QStringLiteral("list%1").arg(listId_));
    list_->setGeometry(listArea_);
    list_->setFrameShape(QFrame::Box);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    owner_.styleControl(list_, PopupFrame::ControlKind::List);
    // Filled anew at every opening, so folders added meanwhile show up.
    list_->addItems(entries_ ? entries_() : QStringList());
    list_->setMouseTracking(true);
    list_->viewport()->setMouseTracking(true);
    QListWidget* list = list_;
    QObject::connect(list, &QListWidget::itemEntered, list,
                     [list](QListWidgetItem* item) { list->setCurrentItem(item); });
    QObject::connect(list, &QListWidget::itemClicked, list,
                     [this, list](QListWidgetItem* item) { pick(list->row(item)); });
    QObject::connect(list, &QListWidget::itemActivated, list,
                     [this, list](QListWidgetItem* item) { pick(list->row(item)); });
    list_->installEventFilter(new ListKeys(owner_, list_));
    for (const PaintedControl& c : owner_.controls())
        if (c.id == controlId()) list_->setAccessibleName(c.name);
    list_->show();
    owner_.dropDownOpened(this);
}

void PopupDropDown::close() {
    if (!list_) return;
    // Taken first: hiding the list moves the keyboard on, which may come back here.
    QListWidget* list = std::exchange(list_, nullptr);
    // The list may be the sender of the signal that closes it. A list with the keyboard hands
    // it on as Qt always does; the popup's own Tab order is for the keys.
    owner_.closingList_ = true;
    list->hide();
    owner_.closingList_ = false;
    list->deleteLater();
    owner_.dropDownClosed(this);
}

void PopupDropDown::pick(int row) {
    if (!list_ || row < 0 || row >= list_->count()) return;
    const QString text = list_->item(row)->text();
    pickedRow_ = row;
    close();
    if (picked_) picked_(row, text);
}

void PopupDropDown::scrollLines(int lines) {
    if (!list_) return;
    QScrollBar* bar = list_->verticalScrollBar();
    bar->setValue(bar->value() + lines);
}

bool PopupDropDown::covers(const QPoint& pos) const {
    return opener_.contains(pos) || (list_ && listArea_.contains(pos));
}

// ---- PopupFrame ----------------------------------------------------------------------------

PopupFrame::PopupFrame(const SkinState& skin, Messages& messages, Language language,
                       QString picture, QString failureTitle, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      skin_(skin),
      messages_(messages),
      texts_(language),
      fonts_(language),
      picture_(std::move(picture)),
      failureTitle_(std::move(failureTitle)) {
    installPopupAccessibility();
    setModal(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    hoverTimer_.setSingleShot(true);
    hoverTimer_.setInterval(kHoverDelayMs);
    connect(&hoverTimer_, &QTimer::timeout, this, [this] { hoverAt(hoverPos_); });
    // The mark round an input box follows the keyboard from box to box.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
        if ((before && isAncestorOf(before)) || (now && isAncestorOf(now))) update();
    });

    ratio_ = devicePixelRatio();
    if (!makeBackground()) {
        // A zero-sized modal window could be neither seen nor closed: give it room for the
        // buttons so Cancel and close still work.
        setFixedSize(kFallbackSize);
        messages_.show(texts_.text(PopupText::LoadFailed), failureTitle_.toStdString());
        return;
    }
    setFixedSize(logicalSize(background_));
}

PopupFrame::~PopupFrame() = default;

bool PopupFrame::makeBackground() {
    const QImage picture = loadSkinImageAt(skin_.folder, picture_, ratio_);
    if (picture.isNull()) return false;
    // The window's pixels: pictures and texts are drawn at the screen's own resolution.
    background_ =
        QImage(devicePixelSize(logicalSize(picture), ratio_), QImage::Format_ARGB32_Premultiplied);
    background_.setDevicePixelRatio(ratio_);
    background_.fill(QColor(kControlBackground));
    QPainter painter(&background_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(0, 0, picture);
    return true;
}

const QImage& PopupFrame::canvas() {
    // Shown on a screen of another ratio than the one it was made for: made again for it.
    if (!composed_ || devicePixelRatio() != ratio_) recompose();
    return canvas_;
}

void PopupFrame::recompose() {
    composed_ = true;
    if (devicePixelRatio() != ratio_) {
        ratio_ = devicePixelRatio();
        // Kept as it was when the picture cannot be loaded again.
        if (hasPicture()) makeBackground();
    }
    if (!hasPicture()) {
        composeFallback();
        return;
    }
    base_ = background_;
    textTips_.clear();
    {
        QPainter painter(&base_);
        painter.setFont(popupFont());
        painter.setPen(QColor(0xFFFFFF));
        drawContent(painter);
    }
    canvas_ = base_;
    update();
    if (okCancel_) {
        drawButton(Area::Ok, okOver_);
        drawButton(Area::Cancel, cancelOver_);
    }
    drawButton(Area::Close, closeOver_);
}

void PopupFrame::composeFallback() {
    canvas_ = QImage(devicePixelSize(kFallbackSize, ratio_), QImage::Format_ARGB32_Premultiplied);
    canvas_.setDevicePixelRatio(ratio_);
    canvas_.fill(QColor(kControlBackground));
    CMemDC dc(this, canvas_);
    QPainter& painter = dc.painter();
    painter.setFont(popupFont());
    painter.setPen(Qt::white);
    painter.drawRect(QRect(QPoint(), kFallbackSize).adjusted(0, 0, -1, -1));
    painter.drawText(QRect(12, 40, kFallbackSize.width() - 24, 180),
                     Qt::AlignCenter | Qt::TextWordWrap, failureTitle_);
    painter.drawRect(kCancelArea.adjusted(0, 0, -1, -1));
    painter.drawText(kCancelArea, Qt::AlignCenter | Qt::TextSingleLine,
                     texts_.qtext(ui_text::kCancel));
    painter.drawText(kCloseArea, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("×"));
}

bool PopupFrame::drawButton(Area area, bool over) {
    const QRect rect = areaRect(area);
    const QString file = buttonImage(area, over);
    const qreal ratio = canvas_.devicePixelRatio();
    const QImage image = loadSkinImageAt(skin_.folder, file, ratio);
    QRect patchRect = rect;
    if (!image.isNull()) patchRect |= QRect(rect.topLeft(), logicalSize(image));
    patchRect &= QRect(QPoint(), logicalSize(canvas_));
    if (patchRect.isEmpty()) return false;

    // Built apart from the canvas from what lies under the button, so a picture that cannot be
    // drawn leaves the button as it was and half-transparent edges do not pile up. Whole device
    // pixels, drawn in the canvas's own coordinates.
    const QRect pixels = devicePixelRect(patchRect, ratio) & base_.rect();
    const QPointF origin(pixels.x() / ratio, pixels.y() / ratio);
    QImage patch = base_.copy(pixels);
    patch.setDevicePixelRatio(ratio);
    {
        QPainter painter(&patch);
        painter.translate(-origin);
        if (!DrawSkinImage(painter, skin_.folder, file, rect.x(), rect.y(), messages_))
            return false;
        if (area != Area::Close) {
            painter.setFont(popupFont());
            painter.setPen(skin_.textColour);
            painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine,
                             texts_.qtext(area == Area::Ok ? ui_text::kOk : ui_text::kCancel));
        }
    }
    CMemDC dc(this, canvas_, patchRect);
    dc->setCompositionMode(QPainter::CompositionMode_Source);
    dc->drawImage(origin, patch);
    return true;
}

PopupFrame::Area PopupFrame::areaAt(const QPoint& pos) {
    if (kCloseArea.contains(pos)) return Area::Close;
    if (kOkArea.contains(pos)) return Area::Ok;
    if (kCancelArea.contains(pos)) return Area::Cancel;
    return Area::None;
}

PopupFrame::Area PopupFrame::buttonAt(const QPoint& pos) const {
    const Area area = areaAt(pos);
    if (!hasOkCancel() && (area == Area::Ok || area == Area::Cancel)) return Area::None;
    return area;
}

bool PopupFrame::isHighlighted(Area area) const {
    switch (area) {
        case Area::Close:
            return closeOver_;
        case Area::Ok:
            return okOver_;
        case Area::Cancel:
            return cancelOver_;
        case Area::None:
            break;
    }
    return false;
}

void PopupFrame::setHighlight(Area area, bool on) {
    if (area == Area::Close) closeOver_ = on;
    if (area == Area::Ok) okOver_ = on;
    if (area == Area::Cancel) cancelOver_ = on;
}

void PopupFrame::hoverAt(const QPoint& pos) {
    if (!hasPicture()) return;
    canvas();
    const Area area = buttonAt(pos);
    if (area == Area::None) {
        leaveButtons();
        return;
    }
    // Only a button that could be drawn counts as highlighted, so a missing picture is
    // reported again at the next hover.
    if (!isHighlighted(area) && drawButton(area, true)) setHighlight(area, true);
    const Area other =
        area == Area::Ok ? Area::Cancel : (area == Area::Cancel ? Area::Ok : Area::None);
    if (other != Area::None && isHighlighted(other)) {
        setHighlight(other, false);
        drawButton(other, false);
    }
}

void PopupFrame::leaveButtons() {
    hoverTimer_.stop();
    if (!hasPicture() || !composed_) return;
    for (Area area : {Area::Ok, Area::Cancel, Area::Close}) {
        if (!isHighlighted(area)) continue;
        setHighlight(area, false);
        drawButton(area, false);
    }
}

void PopupFrame::styleControl(QWidget* control, ControlKind kind) const {
    QPalette palette = control->palette();
    const QColor grey{kControlBackground};
    palette.setColor(QPalette::Window, grey);
    palette.setColor(QPalette::Base, grey);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    if (kind == ControlKind::Edit) palette.setColor(QPalette::Button, grey);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
    control->setFont(popupFont());
    // A long list's scroll bar is drawn dark like the list, not in the desktop's light colours.
    if (kind == ControlKind::List)
        control->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical { background: #1c1c1c; width: 8px; margin: 0; border: none; }"
            "QScrollBar::handle:vertical { background: #6a6a6a; min-height: 16px;"
            " border-radius: 3px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0;"
            " border: none; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

void PopupFrame::drawContent(QPainter&) {}

void PopupFrame::addTextTip(const QRect& rect, const QString& text) {
    textTips_.emplace_back(rect, text);
}

QString PopupFrame::textTipAt(const QPoint& pos) {
    canvas();
    for (const auto& [rect, text] : textTips_)
        if (rect.contains(pos)) return text;
    return {};
}

void PopupFrame::handleClick(const QPoint&) {}

bool PopupFrame::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (controlKey(key->key(), key->modifiers())) {
            key->accept();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        const bool handled = QDialog::event(event);
        announceControlFocus(*this);
        return handled;
    }
    if (event->type() != QEvent::ToolTip) return QDialog::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    canvas();
    for (const auto& [rect, text] : textTips_) {
        if (!rect.contains(help->pos())) continue;
        QToolTip::showText(help->globalPos(), text, this, rect);
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

void PopupFrame::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    drawCanvasPart(painter, event->rect(), canvas());
    // Over the picture, never on it.
    const QString focused = focusedControl();
    const PaintedControls all = focused.isEmpty() ? PaintedControls{} : controls();
    const int i = indexOf(all, focused);
    // A key box has the mark whenever it has the keyboard, as an input box has: keys go there.
    if (i >= 0 && (markShown_ || all[size_t(i)].role == ControlRole::KeyBox)) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawFocusMark(painter, all[size_t(i)].box.rect(), skin_.textColour);
    } else if (const QRect box = focusedInputBox(); !box.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawFocusMark(painter, box, skin_.textColour);
    }
    announceControlChanges(*this);
}

QRect PopupFrame::focusedInputBox() const {
    // An input box has no frame of its own that shows the focus: the mark goes round it, also
    // when a click put the keyboard there, for that is where keys go then.
    auto* edit = qobject_cast<QLineEdit*>(focusWidget());
    if (!edit) return {};
    for (const PaintedControl& c : controls())
        if (c.widget == edit) return c.box.rect();
    return {};
}

void PopupFrame::setVisible(bool visible) {
    // Placed before it is shown, rather than by QDialog once shown: a window mapped at the
    // screen's corner and moved at once can leave Qt (and so a screen reader) with the corner
    // as its place when the window manager's answers cross.
    if (visible && !isVisible() && !testAttribute(Qt::WA_Moved)) placeOverParent();
    QDialog::setVisible(visible);
}

void PopupFrame::placeOverParent() {
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QRect area = over && over->isVisible() ? over->frameGeometry() : room;
    QPoint at(area.x() + area.width() / 2 - width() / 2,
              area.y() + area.height() / 2 - height() / 2);
    // Whole on the screen where it fits.
    at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - height())));
    move(at);
}

void PopupFrame::showEvent(QShowEvent* event) {
    // Composed before the first paint: a missing button picture shows its message here, not
    // from inside a paint event.
    canvas();
    QDialog::showEvent(event);
    // Every popup starts on the first control of its picture's order, wherever it was opened
    // from: the keyboard and a screen reader begin at the same place each time.
    if (std::exchange(started_, true) || !hasPicture() || !focus_.isEmpty()) return;
    for (const PaintedControl& c : controls()) {
        if (c.disabled) continue;
        focusControl(c.id);
        break;
    }
}

void PopupFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // A click takes the focus and its mark away; Tab goes on from the control clicked.
    if (!keyboardClick_) {
        if (markShown_) update();
        markShown_ = false;
        if (!focus_.isEmpty()) tabFrom_ = std::exchange(focus_, QString());
        for (const PaintedControl& c : controls())
            if (!c.widget && c.box.rect().contains(pos)) tabFrom_ = c.id;
    }
    // A copy: closing a list may change the registrations of a subclass.
    const std::vector<PopupDropDown*> dropDowns = dropDowns_;
    for (PopupDropDown* dropDown : dropDowns)
        if (dropDown->isOpen() && !dropDown->covers(pos)) dropDown->close();
    switch (buttonAt(pos)) {
        case Area::Ok:
            // Without its picture a popup has no controls and nothing to confirm.
            if (hasPicture()) accept();
            return;
        case Area::Cancel:
        case Area::Close:
            reject();
            return;
        case Area::None:
            break;
    }
    if (!hasPicture()) return;
    for (PopupDropDown* dropDown : dropDowns) {
        if (dropDown->opener().contains(pos)) {
            dropDown->toggle();
            return;
        }
    }
    handleClick(pos);
}

void PopupFrame::mouseMoveEvent(QMouseEvent* event) {
    if (!hasPicture()) return;
    const QPoint pos = event->position().toPoint();
    if (buttonAt(pos) != Area::None) {
        hoverPos_ = pos;
        hoverTimer_.start();
    } else {
        leaveButtons();
    }
}

void PopupFrame::leaveEvent(QEvent* event) {
    // Leaving the window fast from a button would otherwise keep it highlighted.
    leaveButtons();
    QDialog::leaveEvent(event);
}

void PopupFrame::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (wheelScrollsLists_ && delta != 0) {
        for (PopupDropDown* dropDown : dropDowns_) {
            if (!dropDown->isOpen()) continue;
            dropDown->scrollLines(delta > 0 ? -3 : 3);
            event->accept();
            return;
        }
    }
    QDialog::wheelEvent(event);
}

void PopupFrame::registerDropDown(PopupDropDown* dropDown) {
    dropDowns_.push_back(dropDown);
}

void PopupFrame::unregisterDropDown(PopupDropDown* dropDown) {
    dropDowns_.erase(std::remove(dropDowns_.begin(), dropDowns_.end(), dropDown), dropDowns_.end());
}

void PopupFrame::dropDownOpened(PopupDropDown*) {
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setEnabled(false);
    setFocus();
}

void PopupFrame::dropDownClosed(PopupDropDown*) {
    const bool anyOpen = std::any_of(dropDowns_.begin(), dropDowns_.end(),
                                     [](const PopupDropDown* d) { return d->isOpen(); });
    if (anyOpen) return;
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setEnabled(true);
}

// ---- the keyboard --------------------------------------------------------------------------

PaintedControl PopupFrame::dropDownControl(const PopupDropDown& dropDown, const QString& label,
                                           const QString& shown) const {
    PaintedControl c;
    c.id = dropDown.controlId();
    const QRect r = dropDown.opener();
    c.box = layout::Box{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    c.role = ControlRole::ComboBox;
    c.name = labelWithValue(texts_, label, shown);
    c.expanded = dropDown.isOpen();
    c.listRow = dropDown.pickedRow();
    return c;
}

PaintedControl PopupFrame::widgetControl(QWidget* widget) {
    PaintedControl c;
    c.id = widget->objectName();
    const QRect r = widget->geometry();
    c.box = layout::Box{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    c.role = ControlRole::Widget;
    c.name = widget->accessibleName();
    c.widget = widget;
    return c;
}

PaintedControls PopupFrame::ownControls() const {
    PaintedControls out;
    for (const PopupDropDown* dropDown : dropDowns_)
        out.push_back(dropDownControl(*dropDown, QString(), QString()));
    return out;
}

PaintedControls PopupFrame::controls() const {
    PaintedControls out;
    // Without its picture a popup has Cancel and close only.
    if (hasPicture()) {
        out = ownControls();
        if (okCancel_) out.push_back(buttonControl("ok", kOkArea, texts_.qtext(ui_text::kOk)));
    }
    if (hasOkCancel())
        out.push_back(buttonControl("cancel", kCancelArea, texts_.qtext(ui_text::kCancel)));
    out.push_back(buttonControl("close", kCloseArea, texts_.qtext(AccessText::Close)));
    return out;
}

QString PopupFrame::focusedControl() const {
    // One of the real controls has the keyboard.
    QWidget* focused = focusWidget();
    if (focused && focused != this) return {};
    return focus_;
}

PopupDropDown* PopupFrame::openDropDown() const {
    for (PopupDropDown* dropDown : dropDowns_)
        if (dropDown->isOpen()) return dropDown;
    return nullptr;
}

void PopupFrame::focusControl(const QString& id) {
    const PaintedControls all = controls();
    const int i = indexOf(all, id);
    if (i < 0 || all[size_t(i)].disabled) return;
    if (QWidget* widget = all[size_t(i)].widget) {
        widget->setFocus(Qt::OtherFocusReason);
        focus_.clear();
    } else {
        focus_ = id;
        setFocus(Qt::OtherFocusReason);
    }
    markShown_ = true;
    update();
    if (isVisible()) showFocusTip(all[size_t(i)]);
}

void PopupFrame::showFocusTip(const PaintedControl& control) {
    // A text cut short on the control, or beside it as its caption: whole at the control, as
    // the pointer's tip shows it.
    canvas();
    for (const auto& [rect, text] : textTips_) {
        if (!rect.intersects(control.box.rect()) && text != control.name) continue;
        QToolTip::showText(mapToGlobal(rect.bottomLeft()), text, this, rect);
        return;
    }
    QToolTip::hideText();
}

void PopupFrame::activateControl(const QString& id) {
    const PaintedControls all = controls();
    const int i = indexOf(all, id);
    if (i < 0 || all[size_t(i)].disabled) return;
    const PaintedControl& c = all[size_t(i)];
    if (c.widget) {
        focusControl(id);
        return;
    }
    focus_ = id;
    // Worked as a click at its centre, through the popup's own click handling.
    const QPoint centre = c.box.rect().center();
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(centre), QPointF(mapToGlobal(centre)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    keyboardClick_ = true;
    mousePressEvent(&click);
    keyboardClick_ = false;
    // A list the click opened takes the keyboard, at the entry picked last.
    if (PopupDropDown* dropDown = openDropDown(); dropDown && dropDown->list()) {
        QListWidget* list = dropDown->list();
        list->setCurrentRow(std::clamp(dropDown->pickedRow(), 0, std::max(0, list->count() - 1)));
        list->setFocus(Qt::OtherFocusReason);
    }
    update();
}

bool PopupFrame::focusNextPrevChild(bool next) {
    const PaintedControls all = controls();
    if (all.empty()) return false;
    QWidget* focused = focusWidget();
    // A control with the keyboard is being disabled (a list opened over it) or a list with it
    // is closing: Qt finds it a successor as it always has, without the mark.
    if (closingList_ || (focused && focused != this && !focused->isEnabled()))
        return QDialog::focusNextPrevChild(next);
    int from = -1;
    for (size_t i = 0; i < all.size() && focused && focused != this; ++i)
        if (all[i].widget && (all[i].widget == focused || all[i].widget->isAncestorOf(focused)))
            from = int(i);
    if (from < 0 && (!focused || focused == this))
        from = indexOf(all, focus_.isEmpty() ? tabFrom_ : focus_);
    // An open list closes when the keyboard leaves it.
    if (PopupDropDown* dropDown = openDropDown()) {
        from = indexOf(all, dropDown->controlId());
        dropDown->close();
    }
    const int count = int(all.size());
    const int group = from >= 0 ? all[size_t(from)].group : 0;
    for (int step = 1; step <= count; ++step) {
        const int i = ((from < 0 ? (next ? -1 : 0) : from) + (next ? step : -step) + count) % count;
        const PaintedControl& c = all[size_t(i)];
        if (c.disabled || (group != 0 && c.group == group)) continue;
        if (c.widget && (!c.widget->isVisible() || !c.widget->isEnabled())) continue;
        QString target = c.id;
        // A group is one stop: its chosen member, else its first.
        if (c.group != 0) {
            int first = -1;
            for (int j = 0; j < count; ++j) {
                if (all[size_t(j)].group != c.group) continue;
                if (first < 0) first = j;
                if (all[size_t(j)].checked) {
                    first = j;
                    break;
                }
            }
            target = all[size_t(first)].id;
        }
        focusControl(target);
        return true;
    }
    return false;
}

bool PopupFrame::controlKey(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // A list opened from the keyboard has it; one opened with the mouse is left to the mouse.
    if (PopupDropDown* dropDown = openDropDown(); dropDown && focusWidget() == dropDown->list()) {
        if (key != Qt::Key_Escape && key != Qt::Key_Space && !enter) return false;
        QListWidget* list = dropDown->list();
        const QString opener = dropDown->controlId();
        if (key == Qt::Key_Escape || !list || list->currentRow() < 0)
            dropDown->close();
        else
            dropDown->pick(list->currentRow());
        focusControl(opener);
        return true;
    }
    const QString focused = focusedControl();
    if (focused.isEmpty()) return false;
    const PaintedControls all = controls();
    const int i = indexOf(all, focused);
    if (i < 0) return false;
    const PaintedControl& c = all[size_t(i)];
    if (key == Qt::Key_Space || (enter && c.role != ControlRole::KeyBox)) {
        markShown_ = true;
        activateControl(c.id);
        return true;
    }
    if (!isArrow(key)) return false;
    if (c.role == ControlRole::ComboBox) {
        if (key != Qt::Key_Down && key != Qt::Key_Up) return false;
        markShown_ = true;
        activateControl(c.id);
        return true;
    }
    if (c.group == 0) return false;
    // The arrows go round the group; a radio button is chosen on the way.
    std::vector<int> members;
    for (size_t j = 0; j < all.size(); ++j)
        if (all[j].group == c.group && !all[j].disabled) members.push_back(int(j));
    const auto at = std::find(members.begin(), members.end(), i);
    if (at == members.end()) return false;
    const int n = int(members.size());
    const int step = key == Qt::Key_Right || key == Qt::Key_Down ? 1 : -1;
    const int target = members[size_t((int(at - members.begin()) + step + n) % n)];
    focusControl(all[size_t(target)].id);
    if (all[size_t(target)].role == ControlRole::RadioButton)
        activateControl(all[size_t(target)].id);
    return true;
}

}  // namespace rx
