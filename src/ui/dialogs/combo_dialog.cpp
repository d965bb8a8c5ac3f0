#include "ui/dialogs/combo_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <algorithm>

#include "skin/skin_files.h"

namespace rx {

namespace {
// What a frameless line edit keeps free left and right of its text.
constexpr int kEditMargins = 6;
}  // namespace

QStringList CComboDialog::modifierNames() {
    return {QStringLiteral("Left Ctrl"),  QStringLiteral("Left Shift"),
            QStringLiteral("Left Alt"),   QStringLiteral("Left Win"),
            QStringLiteral("Right Ctrl"), QStringLiteral("Right Shift"),
            QStringLiteral("Right Alt"),  QStringLiteral("Right Win")};
}

CComboDialog::CComboDialog(const SkinState& skin, Messages& messages, Language language,
                           QWidget* parent)
    : PopupFrame(skin, messages, language, QString::fromLatin1(skin_file::kComboKey),
                 QStringLiteral("Combo Dialog Load background image failed!!!"), parent) {
    setAccessibleName(texts().qtext(ui_text::kComboKey));
    if (!hasPicture()) return;

    modifierLabel_ = new QLabel(this);
    modifierLabel_->setObjectName(QStringLiteral("control%1").arg(kModifierId));
    modifierLabel_->setGeometry(kModifierArea);
    // Clicks go through to the opener underneath.
    modifierLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    styleControl(modifierLabel_, ControlKind::Static);

    firstEdit_ = makeKeyEdit(kFirstKeyArea, kFirstKeyId);
    firstEdit_->setAccessibleName(texts().qtext(AccessText::FirstKey));
    secondEdit_ = makeKeyEdit(kSecondKeyArea, kSecondKeyId);
    secondEdit_->setAccessibleName(texts().qtext(AccessText::SecondKey));

    dropDown_ = std::make_unique<PopupDropDown>(
        *this, kModifierOpener, kModifierListArea, kModifierListId, [] { return modifierNames(); },
        [this](int, const QString& name) {
            choice_.modifierName = name;
            modifierLabel_->setText(name);
        });

    // Neither box has the focus until the user clicks into one.
    setFocus();
}

CComboDialog::~CComboDialog() = default;

void CComboDialog::showEvent(QShowEvent* event) {
    PopupFrame::showEvent(event);
    // Keys are taken only while the popup is up: a closed one that still exists must not
    // take the main window's keys.
    if (hasPicture() && !capture_)
        capture_ = std::make_unique<KeyCapture>(
            [this](const CapturedKey& key) { return keyCaptured(key); });
}

void CComboDialog::hideEvent(QHideEvent* event) {
    capture_.reset();
    PopupFrame::hideEvent(event);
}

void CComboDialog::mousePressEvent(QMouseEvent* event) {
    const bool wasOpen = dropDown_ && dropDown_->isOpen();
    PopupFrame::mousePressEvent(event);
    if (!wasOpen && dropDown_ && dropDown_->isOpen()) fitModifierList();
}

void CComboDialog::fitModifierList() {
    QListWidget* list = dropDown_->list();
    if (!list || list->count() == 0) return;
    // All eight names in view at once, as in a plain list box: rows a line of text high, and
    // no higher than the list's room allows, so that no scroll bar takes width from the names.
    const int room = kModifierListArea.height() - 2 * list->frameWidth();
    const int row = std::min(list->fontMetrics().height(), room / list->count());
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(0, row));
}

PaintedControls CComboDialog::ownControls() const {
    if (!dropDown_) return {};
    return {
        dropDownControl(*dropDown_, texts().qtext(AccessText::ModifierKey), choice_.modifierName),
        widgetControl(firstEdit_), widgetControl(secondEdit_)};
}

QLineEdit* CComboDialog::makeKeyEdit(const QRect& area, int id) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("control%1").arg(id));
    edit->setGeometry(area);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    styleControl(edit, ControlKind::Edit);
    // The box shows a key's name and nothing else: no typing (the keys never reach it), no
    // input method, no pasting or dropping.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setAcceptDrops(false);
    connect(edit, &QLineEdit::textEdited, this, [this, edit] {
        if (const QString* name = nameShownIn(edit)) edit->setText(*name);
    });
    return edit;
}

QString* CComboDialog::nameShownIn(const QLineEdit* edit) {
    if (edit == nullptr) return nullptr;
    if (edit == firstEdit_) return &choice_.firstKeyName;
    if (edit == secondEdit_) return &choice_.secondKeyName;
    return nullptr;
}

bool CComboDialog::keyCaptured(const CapturedKey& key) {
    auto* edit = qobject_cast<QLineEdit*>(focusWidget());
    QString* name = edit && edit->isEnabled() ? nameShownIn(edit) : nullptr;
    if (name) {
        if (const std::optional<QString> before = exit_.leaves(key, *name)) {
            *name = *before;
            showName(edit, *name);
            focusNextPrevChild(!(key.modifiers & Qt::ShiftModifier));
            return true;
        }
        if (key.pressed) {
            *name = key.name;
            showName(edit, *name);
        }
        // The box shows the name, never what the key would type or do in it.
        return true;
    }
    // Outside the key boxes Enter works the focused control and Esc closes an open list, or
    // else the popup, as in every popup; Enter on nothing ends nothing.
    if (!key.pressed || !isEnterOrEscape(key)) return false;
    if (controlKey(key.qtKey, key.modifiers)) return true;
    if (key.qtKey == Qt::Key_Escape) reject();
    return true;
}

void CComboDialog::showName(QLineEdit* edit, const QString& name) {
    edit->setFont(keyNameFont(popupFont(), name, edit->width() - kEditMargins));
    edit->setText(name);
    edit->repaint();
}

}  // namespace rx
