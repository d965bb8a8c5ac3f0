#include "ui/dialogs/skins_dialog.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>

#include "profile/str_ini.h"
#include "skin/skin_files.h"

namespace rx {

QColor chooseColourWithDialog(QWidget* parent) {
    // No preset: the chooser opens on its own default, as it always has.
    return QColorDialog::getColor(QColor(), parent);
}

CSkinsDialog::CSkinsDialog(const SkinState& current, const DataPaths& paths, Messages& messages,
                           Language language, QWidget* parent)
    : PopupFrame(current, messages, language, QString::fromLatin1(skin_file::kSkinsPopup),
                 QStringLiteral("Skins Dialog Load background image failed!!!"), parent),
      paths_(paths),
      result_{current.name, current.folder, current.textColour, 0},
      chooser_(chooseColourWithDialog) {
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
        *this, kOpenerArea, kListArea, kListId,
        [this] { return listSkinFolders(paths_.skinsFolders()); },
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
    // One line where it fits; the English prompt is wider than its strip, and cut at both ends
    // it reads as nonsense, so it wraps onto a second line inside the strip instead.
    const QString text = prompt();
    const bool fits = painter.fontMetrics().horizontalAdvance(text) <= kPromptArea.width();
    painter.drawText(kPromptArea, Qt::AlignCenter | (fits ? Qt::TextSingleLine : Qt::TextWordWrap),
                     text);
}

void CSkinsDialog::handleClick(const QPoint& pos) {
    if (!kSwatchArea.contains(pos) || !chooser_) return;
    const QColor chosen = chooser_(this);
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
