#include "ui/dialogs/single_dialog.h"

#include <QLabel>
#include <QPainter>

#include "skin/skin_files.h"
#include "ui/dialogs/popup_text.h"

namespace rx {

CSingleDialog::CSingleDialog(const SkinState& skin, Messages& messages, Language language,
                             QWidget* parent)
    : PopupFrame(skin, messages, language, QString::fromLatin1(skin_file::kSingleKey),
                 QStringLiteral("Single Key Dialog Load background image failed!!!"), parent) {
    setAccessibleName(texts().qtext(ui_text::kSingleKey));
    if (!hasPicture()) return;
    putFocus(QString::fromLatin1(kKeyBoxId));
    nameLabel_ = new QLabel(this);
    nameLabel_->setObjectName(QStringLiteral("control%1").arg(kNameId));
    nameLabel_->setGeometry(kNameArea);
    nameLabel_->setAlignment(Qt::AlignCenter);
    nameLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    styleControl(nameLabel_, ControlKind::Static);
    // Keys go to the popup itself: nothing in it takes the focus.
    setFocus();
}

CSingleDialog::~CSingleDialog() = default;

void CSingleDialog::showEvent(QShowEvent* event) {
    PopupFrame::showEvent(event);
    // Keys are taken only while the popup is up: a closed one that still exists must not
    // take the main window's keys.
    if (hasPicture() && !capture_)
        capture_ = std::make_unique<KeyCapture>(
            [this](const CapturedKey& key) { return keyCaptured(key); });
}

void CSingleDialog::hideEvent(QHideEvent* event) {
    capture_.reset();
    PopupFrame::hideEvent(event);
}

QString CSingleDialog::prompt() const {
    switch (language()) {
        case Language::SimplifiedChinese:
            return QStringLiteral("请输入一个按键");
        case Language::TraditionalChinese:
            return QStringLiteral("請輸入一個按鍵");
        case Language::English:
            break;
    }
    return QStringLiteral("Please enter a key");
}

void CSingleDialog::drawContent(QPainter& painter) {
    painter.setPen(Qt::white);
    const QRect area = clearOfMark(kPromptArea, kNameArea);
    if (!drawFittedText(painter, area, prompt(), TextWrap::OneLine, Qt::AlignCenter).whole)
        addTextTip(area, prompt());
}

PaintedControls CSingleDialog::ownControls() const {
    PaintedControl box;
    box.id = QString::fromLatin1(kKeyBoxId);
    box.box = layout::popup::single::kName;
    box.role = ControlRole::KeyBox;
    box.name = labelWithValue(texts(), prompt(), keyName_);
    box.text = keyName_;
    return {box};
}

void CSingleDialog::handleClick(const QPoint&) {
    // A click anywhere but on the buttons sends the keys to the box again.
    putFocus(QString::fromLatin1(kKeyBoxId));
    update();
}

bool CSingleDialog::keyCaptured(const CapturedKey& key) {
    // Only while the box has the keyboard: OK, Cancel and close reached with Ctrl+Tab take
    // their keys as buttons do.
    if (focusedControl() != QLatin1String(kKeyBoxId)) return false;
    if (const std::optional<QString> before = exit_.leaves(key, keyName_)) {
        keyName_ = *before;
        showKeyName();
        focusNextPrevChild(!(key.modifiers & Qt::ShiftModifier));
        return true;
    }
    // The name of the key pressed last; a release does not change it, so keys that overlap
    // leave the one pressed last.
    if (key.pressed) {
        keyName_ = key.name;
        showKeyName();
    }
    // Keys to take, not to work the popup with: Enter and Esc would end it, Tab, Space and the
    // arrows would move through its buttons; the Windows keys never reach it.
    return isWindowsKey(key) || isEnterOrEscape(key) || movesFocus(key);
}

void CSingleDialog::showKeyName() {
    nameLabel_->setFont(keyNameFont(popupFont(), keyName_, kNameArea.width() - 2));
    nameLabel_->setText(keyName_);
    nameLabel_->repaint();
    update();
}

}  // namespace rx
