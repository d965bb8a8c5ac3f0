/*
 * A profiles popup: a list of saved profiles, three ticks choosing what OK does (save, rename or
 * delete), and a box for the name. Picking a list entry copies its name into the box. OK trims the
 * typed name and gives the perform callback the action, the picked profile and that name; a
 * non-empty reply is shown as a message and keeps the popup open. Without its picture, no list or
 * name box is made and OK does nothing. Clicking a tick or its words changes the action and
 * redraws the face.
 */
#include "ui/dialogs/profiles_dialog.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

#include "platform/messages.h"
#include "profile/function_names.h"
#include "skin/skin_files.h"
#include "skin/skin_image.h"
#include "ui/dialogs/popup_text.h"

namespace rx {

namespace {

namespace box = layout::popup::profiles;

// Read with the action's value less one (see actionText), so the rows follow ProfileAction's
// values 1 to 3.
constexpr LanguageTexts kActions[3] = {
    {"Save the current settings under this name", "将当前设置保存为此名称",
     "將目前設定儲存為此名稱"},
    {"Rename the profile picked to this name", "将所选配置文件重命名为此名称",
     "將所選設定檔重新命名為此名稱"},
    {"Delete the profile picked", "删除所选配置文件", "刪除所選設定檔"},
};
constexpr LanguageTexts kNamePrompt{"Name", "名称", "名稱"};
constexpr LanguageTexts kCurrent{"%1 (current)", "%1（当前）", "%1（目前）"};
// The longest name a profile may have.
constexpr int kMaxNameLength = 64;

}  // namespace

// Uses the skin's own profiles picture when that file exists in the skin folder, else the skins
// popup's picture.
QString profilesPicture(const SkinState& skin) {
    const QString own = QString::fromLatin1(skin_file::kProfilesPopup);
    return QFileInfo(skinFilePath(skin.folder, own)).isFile()
               ? own
               : QString::fromLatin1(skin_file::kSkinsPopup);
}

CProfilesDialog::CProfilesDialog(const SkinState& skin, Messages& messages, Language language,
                                 const QStringList& profiles, const QString& current,
                                 const QString& note, Perform perform, QWidget* parent)
    : PopupFrame(skin, messages, language, profilesPicture(skin),
                 QStringLiteral("Profiles Dialog Load background image failed!!!"), parent),
      note_(note),
      perform_(std::move(perform)) {
    setAccessibleName(heading());
    // Stops before making any control, so list_ and name_ stay as initialised; picked() and
    // ownControls() test list_ for that.
    if (!hasPicture()) return;
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("control%1").arg(kListId));
    list_->setAccessibleName(heading());
    list_->setAccessibleDescription(note_);
    list_->setGeometry(kListArea);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    styleControl(list_, ControlKind::List);
    // The list takes the keyboard itself: a line round it in the skin's colour shows when.
    list_->setStyleSheet(list_->styleSheet() +
                         QStringLiteral("QListWidget { border: 1px solid transparent; }"
                                        "QListWidget:focus { border: 1px solid %1; }")
                             .arg(skin.textColour.name()));
    // Each item shows the printable form of the name but keeps the real name under Qt::UserRole,
    // which picked() returns.
    for (const QString& profile : profiles) {
        const bool isCurrent = profile == current;
        const QString shown = printableText(profile);
        auto* item = new QListWidgetItem(
            isCurrent ? languageText(language, kCurrent).arg(shown) : shown, list_);
        item->setData(Qt::UserRole, profile);
        if (isCurrent) {
            QFont bold = list_->font();
            bold.setBold(true);
            item->setFont(bold);
            // Made current before the connect below, so this does not go through the handler; the
            // box is filled from current directly.
            list_->setCurrentItem(item);
        }
    }

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("control%1").arg(kNameId));
    name_->setAccessibleName(languageText(language, kNamePrompt));
    name_->setGeometry(kNameArea);
    // Room for a name shown with its format characters spelt out.
    name_->setMaxLength(kMaxNameLength * 6);
    styleControl(name_, ControlKind::Edit);
    // The box shows a name as the list does: a format or control character visibly.
    name_->setText(printableText(current));

    // A profile picked is the name to work with: to save over it, or to rename from.
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item) name_->setText(printableText(item->data(Qt::UserRole).toString()));
    });
    // Selected so that typing replaces the shown name.
    name_->selectAll();
}

QString CProfilesDialog::heading() const {
    return languageText(language(), kProfilesHeading);
}

QString CProfilesDialog::actionText(ProfileAction action) const {
    // Action values 1 to 3 read rows 0 to 2.
    return languageText(language(), kActions[int(action) - 1]);
}

QString CProfilesDialog::picked() const {
    const QListWidgetItem* item = list_ ? list_->currentItem() : nullptr;
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void CProfilesDialog::accept() {
    if (!hasPicture()) return;
    // The name picked, shown as it is shown, stands for itself.
    const QString typed = name_->text().trimmed();
    // When the box still shows the picked name's printable form, the real name with its hidden
    // characters is passed on, not the spelt-out text.
    const QString name = typed == printableText(picked()) ? picked() : typed;
    // An empty reply, or no callback at all, lets the popup close; otherwise the reason is shown
    // under the heading and the popup stays open.
    const QString why = perform_ ? perform_(action_, picked(), name) : QString();
    if (!why.isEmpty()) {
        messages().show(why.toStdString(), heading().toStdString());
        return;
    }
    PopupFrame::accept();
}

void CProfilesDialog::drawContent(QPainter& painter) {
    painter.drawText(box::kPrompt.rect(), Qt::AlignCenter | Qt::TextSingleLine, heading());
    for (int a = 1; a <= 3; ++a) {
        const QRect tick = kTicks[a - 1].rect();
        const QRect area = box::kActionTexts[a - 1].rect();
        // The words start 7 pixels right of the tick and run to the right and bottom edges of
        // their area.
        const QRect text(QPoint(tick.right() + 7, area.top()), area.bottomRight());
        const QString words = actionText(ProfileAction(a));
        // Words that could not be shown whole become a tooltip over the whole text area.
        if (!drawFittedText(painter, text, words, TextWrap::Words, Qt::AlignLeft).whole)
            addTextTip(area, words);
        DrawSkinImage(
            painter, skin().folder,
            QString::fromLatin1(a == int(action_) ? skin_file::kTicked : skin_file::kTickClear),
            tick.left(), tick.top(), messages());
    }
    painter.drawText(box::kNamePrompt.rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     languageText(language(), kNamePrompt));
    if (!note_.isEmpty()) {
        const QRect note = box::kNote.rect();
        if (!drawFittedText(painter, note, note_, TextWrap::Words, Qt::AlignLeft).whole)
            addTextTip(note, note_);
    }
}

PaintedControls CProfilesDialog::ownControls() const {
    if (!list_) return {};
    // Tab order: the list, the three ticks as one stop (group 1), then the name box.
    PaintedControls out{widgetControl(list_)};
    // What OK does: one Tab stop, chosen with the arrows.
    for (int a = 1; a <= 3; ++a) {
        PaintedControl c;
        c.id = QStringLiteral("action%1").arg(a);
        c.box = kTicks[a - 1];
        c.role = ControlRole::RadioButton;
        c.name = actionText(ProfileAction(a));
        c.group = 1;
        c.checked = a == int(action_);
        out.push_back(c);
    }
    out.push_back(widgetControl(name_));
    return out;
}

void CProfilesDialog::handleClick(const QPoint& pos) {
    for (int a = 1; a <= 3; ++a) {
        // The tick or its words.
        if (!kTicks[a - 1].contains(pos) && !box::kActionTexts[a - 1].contains(pos)) continue;
        // Redrawn only on a change, so the tick pictures follow action_.
        if (a != int(action_)) {
            action_ = ProfileAction(a);
            recompose();
        }
        // With the mouse, the name to save or rename to is what comes next; the keyboard's
        // arrows stay on the ticks.
        if (action_ != ProfileAction::Delete && !focusMarkShown()) {
            name_->setFocus();
            name_->selectAll();
        }
        return;
    }
}

void CProfilesDialog::keyPressEvent(QKeyEvent* event) {
    // Enter goes through handleOkKey, which calls this class's accept() when the picture is there;
    // any other key goes to the frame.
    if (!handleOkKey(*this, event)) PopupFrame::keyPressEvent(event);
}

}  // namespace rx
