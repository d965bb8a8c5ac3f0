#include "ui/dialogs/single_dialog.h"

#include <QLabel>
#include <QPainter>

#include "skin/skin_files.h"

namespace rx {

CSingleDialog::CSingleDialog(const SkinState& skin, Messages& messages, Language language,
                             QWidget* parent)
    : PopupFrame(skin, messages, language, QString::fromLatin1(skin_file::kSingleKey),
                 QStringLiteral("Single Key Dialog Load background image failed!!!"), parent) {
    if (!hasPicture()) return;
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
    painter.drawText(kPromptArea, Qt::AlignCenter | Qt::TextSingleLine, prompt());
}

bool CSingleDialog::keyCaptured(const CapturedKey& key) {
    // The name of the key pressed last; a release does not change it, so keys that overlap
    // leave the one pressed last.
    if (key.pressed) {
        keyName_ = key.name;
        nameLabel_->setFont(keyNameFont(popupFont(), keyName_, kNameArea.width() - 2));
        nameLabel_->setText(keyName_);
        nameLabel_->repaint();
    }
    // Enter and Esc would end the popup: here they are keys like the others, and so are the
    // Windows keys, which the popup never gets.
    if (isWindowsKey(key)) return true;
    return key.pressed && isEnterOrEscape(key);
}

}  // namespace rx
