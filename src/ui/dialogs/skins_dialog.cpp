#include "ui/dialogs/skins_dialog.h"

#include <QChildEvent>
#include <QColorDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <algorithm>

#include "platform/messages.h"
#include "profile/str_ini.h"
#include "skin/skin_files.h"
#include "ui/dialogs/popup_text.h"

namespace rx {

namespace {

bool drawsSkinsDialog(const QString& folder) {
    return std::all_of(
        std::begin(kSkinsDialogPictures), std::end(kSkinsDialogPictures),
        [&](const char* file) { return skinPictureProblem(folder, file, true).isEmpty(); });
}

QString unusableText(const QString& name, const QString& problem) {
    return QStringLiteral("The skin \"%1\" %2.").arg(name, problem);
}

// The skin whose pictures the dialog draws itself with: the current skin when it has them,
// else the fallback skin, else the first skin of the list that has them. Only the folder
// differs from current; with no such skin anywhere it is current.
SkinState skinsDialogFace(const SkinState& current, const QStringList& skinsFolders) {
    // Decoded here, so that a broken picture gives no message box at each opening.
    if (drawsSkinsDialog(current.folder)) return current;
    QStringList names{QString::fromLatin1(kFallbackSkinName)};
    for (const QString& name : listSkinFolders(skinsFolders))
        if (!names.contains(name)) names << name;
    for (const QString& name : names) {
        const std::optional<QString> folder = skinFolderIn(skinsFolders, name);
        if (!folder || *folder == current.folder || !drawsSkinsDialog(*folder)) continue;
        SkinState face = current;
        face.folder = *folder;
        return face;
    }
    return current;
}

}  // namespace

QColor chooseColourWithDialog(const QColor& current, QWidget* parent) {
    // Opened on the colour chosen so far: OK without a change keeps it.
    return QColorDialog::getColor(current, parent);
}

CSkinsDialog::CSkinsDialog(const SkinState& current, const DataPaths& paths, Messages& messages,
                           Language language, QWidget* parent)
    : PopupFrame(skinsDialogFace(current, paths.skinsFolders()), messages, language,
                 QString::fromLatin1(skin_file::kSkinsPopup),
                 QStringLiteral("Skins Dialog Load background image failed!!!"), parent),
      paths_(paths),
      current_(current),
      result_{current.name, current.folder, current.textColour, 0},
      chooser_(chooseColourWithDialog) {
    setAccessibleName(texts().qtext(AccessText::Skins));
    if (!hasPicture()) return;
    setWheelScrollsLists(true);

    nameLabel_ = new QLabel(current.name, this);
    nameLabel_->setObjectName(QStringLiteral("control%1").arg(kNameId));
    nameLabel_->setGeometry(kNameArea);
    nameLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    nameLabel_->setLineWidth(1);
    // Clicks go through to the opener underneath.
    nameLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    styleControl(nameLabel_, ControlKind::Static);

    swatch_ = new QLabel(this);
    swatch_->setObjectName(QStringLiteral("control%1").arg(kSwatchId));
    swatch_->setGeometry(kSwatchArea);
    swatch_->setAlignment(Qt::AlignCenter);
    swatch_->setAttribute(Qt::WA_TransparentForMouseEvents);
    swatch_->setAutoFillBackground(true);
    showSwatchColour();

    dropDown_ = std::make_unique<PopupDropDown>(
        *this, kOpenerArea, kListArea, kListId, [this] { return listEntries(); },
        [this](int index, const QString& name) { picked(index, name); });
}

CSkinsDialog::~CSkinsDialog() = default;

QString CSkinsDialog::prompt() const {
    switch (language()) {
        case Language::SimplifiedChinese:
            return QStringLiteral("请点击设置UI文本颜色");
        case Language::TraditionalChinese:
            return QStringLiteral("請點擊設置UI文本顏色");
        case Language::English:
            break;
    }
    return QStringLiteral("Please click to set the UI text color");
}

void CSkinsDialog::drawContent(QPainter& painter) {
    // The current text colour, not the one being chosen: the swatch shows that.
    painter.setPen(skin().textColour);
    // One line, smaller when need be: a second one would run into the swatch and the skin's rule
    // under the strip.
    const QString text = prompt();
    const QRect area = clearOfMark(kPromptArea, kSwatchArea);
    if (!drawFittedText(painter, area, text, TextWrap::OneLine, Qt::AlignCenter).whole)
        addTextTip(area, text);
}

void CSkinsDialog::childEvent(QChildEvent* event) {
    // The list is made anew at each opening and filled before it is shown: it is marked then.
    if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
    PopupFrame::childEvent(event);
}

bool CSkinsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        if (auto* list = qobject_cast<QListWidget*>(watched)) markUnusable(list);
    return PopupFrame::eventFilter(watched, event);
}

QStringList CSkinsDialog::listEntries() {
    // Told from the headers, so that a long list still opens at once; a choice is decoded.
    const QStringList skinsFolders = paths_.skinsFolders();
    const QStringList names = listSkinFolders(skinsFolders);
    unusable_.clear();
    for (const QString& name : names) {
        const SkinCheck check =
            checkSkin(skinsFolders, name, mainControlsExtent(), SkinCheckDepth::Headers);
        if (!check.usable()) unusable_.insert(name, check.problem);
    }
    return names;
}

void CSkinsDialog::markUnusable(QListWidget* list) const {
    // Still there to be clicked, so that a click says why it is not taken.
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        const QString why = unusable_.value(item->text());
        if (why.isEmpty()) continue;
        item->setForeground(QColor(kUnusableEntry));
        QFont font = list->font();
        font.setItalic(true);
        item->setFont(font);
        item->setToolTip(unusableText(item->text(), why));
    }
}

void CSkinsDialog::refuse(const SkinCheck& check) {
    messages().show(
        (unusableText(check.name, check.problem) +
         QStringLiteral("\nIt cannot be used; the skin stays \"%1\".").arg(result_.skinName))
            .toStdString(),
        "Warning");
}

void CSkinsDialog::accept() {
    // Checked when it was picked; it may have changed since.
    if (result_.skinName != current_.name || result_.skinFolder != current_.folder) {
        const SkinCheck check = checkSkin(paths_.skinsFolders(), result_.skinName,
                                          mainControlsExtent(), SkinCheckDepth::Decoded);
        if (!check.usable()) {
            result_.skinName = current_.name;
            result_.skinFolder = current_.folder;
            result_.listIndex = 0;
            if (nameLabel_) nameLabel_->setText(current_.name);
            refuse(check);
            return;
        }
    }
    PopupFrame::accept();
}

PaintedControls CSkinsDialog::ownControls() const {
    if (!dropDown_) return {};
    PaintedControl swatch;
    swatch.id = QStringLiteral("swatch");
    swatch.box = layout::popup::skins::kSwatch;
    swatch.role = ControlRole::Button;
    swatch.name = labelWithValue(texts(), prompt(), colourName(result_.textColour));
    // In the picture's order: the colour button is above the list.
    return {swatch, dropDownControl(*dropDown_, accessibleName(), result_.skinName)};
}

void CSkinsDialog::handleClick(const QPoint& pos) {
    if (!kSwatchArea.contains(pos) || !chooser_) return;
    const QColor chosen = chooser_(result_.textColour, this);
    if (!chosen.isValid()) return;
    result_.textColour = QColor(chosen.red(), chosen.green(), chosen.blue());
    showSwatchColour();
}

void CSkinsDialog::picked(int index, const QString& name) {
    const QStringList skinsFolders = paths_.skinsFolders();
    QString taken = name;
    std::optional<QString> folder = skinFolderIn(skinsFolders, name);
    if (!folder || !QFileInfo(*folder).isDir()) {
        folder.reset();
        for (const QString& entry : listSkinFolders(skinsFolders)) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0) {
                taken = entry;
                folder = skinFolderIn(skinsFolders, entry);
                break;
            }
        }
    }
    // A folder removed since the list opened, or one that leads out of Skins: keep name and
    // folder together rather than storing a name whose folder is another skin's.
    if (!folder) return;
    // The start-up's check, deeper: a skin the main window or this dialog could not be drawn
    // with is not taken, so it cannot be saved and lock the user out.
    const SkinCheck check =
        checkSkin(skinsFolders, taken, mainControlsExtent(), SkinCheckDepth::Decoded);
    if (!check.usable()) {
        refuse(check);
        return;
    }
    result_.skinName = taken;
    result_.skinFolder = *folder;
    result_.listIndex = index;
    nameLabel_->setText(taken);
}

void CSkinsDialog::showSwatchColour() {
    QPalette palette = swatch_->palette();
    palette.setColor(QPalette::Window, result_.textColour);
    swatch_->setPalette(palette);
    swatch_->update();
}

bool applySkinChoice(const SkinChoice& choice, SkinState& state, const StrIni& strIni,
                     QString* error) {
    state.folder = choice.skinFolder;
    state.name = choice.skinName;
    state.textColour =
        QColor(choice.textColour.red(), choice.textColour.green(), choice.textColour.blue());
    SkinSettings settings;
    settings.skinName = choice.skinName;
    settings.red = uint8_t(state.textColour.red());
    settings.green = uint8_t(state.textColour.green());
    settings.blue = uint8_t(state.textColour.blue());
    return strIni.writeSkins(settings, error);
}

}  // namespace rx
