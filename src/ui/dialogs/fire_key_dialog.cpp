#include "ui/dialogs/fire_key_dialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "profile/ini_file.h"
#include "profile/key_codes.h"
#include "skin/skin_files.h"
#include "ui/dialogs/popup_text.h"

namespace rx {

namespace {

constexpr LanguageTexts kSpeedLabel{"Speed", "速度", "速度"};
constexpr LanguageTexts kTimesLabel{"Times", "次数", "次數"};
constexpr LanguageTexts kHeading{"Illustration:", "说明:", "說明:"};
constexpr LanguageTexts kSpeedNote{"Speed (value range 5-255, with smaller values faster)",
                                   "速度(数值范围5-255，数值越小速度越快)",
                                   "速度(數值範圍5-255，數值越小速度越快)"};
constexpr LanguageTexts kTimesNote{
    "Times (value range 0-255,0 indicates fire key to end when the key released)",
    "次数(数值范围0-255，0表示按键放开火力键结束)", "次數(數值範圍0-255，0表示按鍵放開火力鍵結束)"};

// Where the picture's panel begins: labels go no further left.
constexpr int kPanelLeft = 12;

}  // namespace

CFireKeyDialog::CFireKeyDialog(const SkinState& skin, Messages& messages, Language language,
                               QWidget* parent)
    : PopupFrame(skin, messages, language, QString::fromLatin1(skin_file::kFireKey),
                 QStringLiteral("FireKey Dialog Load background image failed!!!"), parent),
      keyName_(QString::fromUtf8(FireKeyName(0))) {
    setAccessibleName(texts().qtext(ui_text::kFireKey));
    if (!hasPicture()) return;
    setWheelScrollsLists(true);

    keyNameLabel_ = new QLabel(this);
    keyNameLabel_->setObjectName(QStringLiteral("control%1").arg(kKeyNameId));
    keyNameLabel_->setGeometry(kKeyNameArea);
    keyNameLabel_->setAlignment(Qt::AlignCenter);
    // Clicks go through to the opener underneath.
    keyNameLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    styleControl(keyNameLabel_, ControlKind::Static);
    showValueText(keyNameLabel_, keyName_, popupFont());

    speedEdit_ = makeEdit(kSpeedId, kSpeedArea, QString::number(choice_.speed));
    speedEdit_->installEventFilter(this);
    speedEdit_->setAccessibleName(speedLabel());
    timesEdit_ = makeEdit(kTimesId, kTimesArea, QString::number(choice_.times));
    timesEdit_->setAccessibleName(timesLabel());
    connect(timesEdit_, &QLineEdit::textChanged, this, &CFireKeyDialog::timesChanged);

    dropDown_ = std::make_unique<PopupDropDown>(
        *this, kOpenerArea, kListArea, kListId, [] { return entryTexts(); },
        [this](int index, const QString& name) { picked(index, name); });
}

CFireKeyDialog::~CFireKeyDialog() {
    // The edits may lose the focus while they go; the result is no longer wanted then.
    if (speedEdit_) speedEdit_->removeEventFilter(this);
}

QLineEdit* CFireKeyDialog::makeEdit(int id, const QRect& area, const QString& text) {
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(QStringLiteral("control%1").arg(id));
    edit->setGeometry(area);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    styleControl(edit, ControlKind::Edit);
    return edit;
}

QStringList CFireKeyDialog::entryTexts() {
    QStringList names;
    for (int i = 0; i < kFireKeyListSize; ++i) names << QString::fromUtf8(FireKeyName(i));
    return names;
}

void CFireKeyDialog::accept() {
    if (speedEdit_) checkSpeed();
    PopupFrame::accept();
}

void CFireKeyDialog::checkSpeed() {
    // Text that is no number counts as 0; leadingInt saturates, so a long run of digits is out
    // of range rather than wrapped into it.
    const int value = leadingInt(speedEdit_->text());
    if (value < kMinSpeed || value > kMaxSpeed) {
        speedEdit_->setText(QString::number(kMinSpeed));
        choice_.speed = kMinSpeed;
        return;
    }
    choice_.speed = uint8_t(value);
}

void CFireKeyDialog::timesChanged(const QString& text) {
    // Checked at every change, so an emptied box means 0: repeat until released.
    const int value = leadingInt(text);
    if (value < 0 || value > kMaxTimes) {
        choice_.times = kFallbackTimes;
        timesEdit_->setText(QString::number(kFallbackTimes));
        return;
    }
    choice_.times = uint8_t(value);
}

void CFireKeyDialog::picked(int index, const QString& name) {
    choice_.listIndex = index;
    keyName_ = name;
    showValueText(keyNameLabel_, keyName_, popupFont());
}

QString CFireKeyDialog::speedLabel() const {
    return languageText(language(), kSpeedLabel);
}
QString CFireKeyDialog::timesLabel() const {
    return languageText(language(), kTimesLabel);
}
QString CFireKeyDialog::heading() const {
    return languageText(language(), kHeading);
}
QString CFireKeyDialog::speedNote() const {
    return languageText(language(), kSpeedNote);
}
QString CFireKeyDialog::timesNote() const {
    return languageText(language(), kTimesNote);
}

void CFireKeyDialog::drawContent(QPainter& painter) {
    const auto draw = [&](const QRect& rect, const QString& text, Qt::Alignment align) {
        if (!drawFittedText(painter, rect, text, TextWrap::OneLine, align).whole)
            addTextTip(rect, text);
    };
    // A label wider than the 30 pixels beside its edit ends just before the edit and reaches
    // left to the panel's edge, smaller if need be: the edit would hide its end.
    for (const auto& [area, text] :
         {std::pair{kSpeedLabelArea, speedLabel()}, std::pair{kTimesLabelArea, timesLabel()}}) {
        if (painter.fontMetrics().horizontalAdvance(text) <= area.width()) {
            draw(area, text, Qt::AlignLeft);
            continue;
        }
        draw(QRect(QPoint(kPanelLeft, area.top()), QPoint(area.right() - 2, area.bottom())), text,
             Qt::AlignRight);
    }
    // Each note keeps to its own strip and to the picture's panel: one line, smaller or cut
    // (with the whole note as its tooltip) when it is too long.
    const int right = std::min({kHeadingArea.right(), kNotesRight, width() - 1});
    const auto within = [right](const QRect& area) {
        return QRect(area.topLeft(), QPoint(right, area.bottom()));
    };
    draw(within(kHeadingArea), heading(), Qt::AlignLeft);
    draw(within(kSpeedNoteArea), speedNote(), Qt::AlignLeft);
    draw(within(kTimesNoteArea), timesNote(), Qt::AlignLeft);
}

void CFireKeyDialog::mousePressEvent(QMouseEvent* event) {
    PopupFrame::mousePressEvent(event);
    if (dropDown_ && dropDown_->isOpen()) fitOpenList(*dropDown_, width() - kListEdgeMargin);
}

PaintedControls CFireKeyDialog::ownControls() const {
    if (!dropDown_) return {};
    return {dropDownControl(*dropDown_, accessibleName(), keyName_), widgetControl(speedEdit_),
            widgetControl(timesEdit_)};
}

void CFireKeyDialog::keyPressEvent(QKeyEvent* event) {
    if (!handleOkKey(*this, event)) PopupFrame::keyPressEvent(event);
}

bool CFireKeyDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == speedEdit_ && event->type() == QEvent::FocusOut) checkSpeed();
    return PopupFrame::eventFilter(watched, event);
}

}  // namespace rx
