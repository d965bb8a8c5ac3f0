#include "skin/skins_dialog.h"

#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "profile/str_ini.h"

namespace rx {

QColor chooseColourWithDialog(QWidget* parent) {
    // No preset: the chooser opens on its own default, as it always has.
    return QColorDialog::getColor(QColor(), parent);
}

namespace {

// Digit runs compare by value, the rest without regard to case; the collator cannot be relied
// on for this in the C locale.
int naturalCompare(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            // Leading zeros do not count; then the longer run is the larger number.
            qsizetype si = i, sj = j;
            while (si + 1 < ei && a[si] == u'0') ++si;
            while (sj + 1 < ej && b[sj] == u'0') ++sj;
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            const int digits =
                QStringView(a).mid(si, ei - si).compare(QStringView(b).mid(sj, ej - sj));
            if (digits != 0) return digits;
            i = ei;
            j = ej;
            continue;
        }
        const int c =
            QStringView(a).mid(i, 1).compare(QStringView(b).mid(j, 1), Qt::CaseInsensitive);
        if (c != 0) return c;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

QStringList listSkinFolders(const QString& skinsFolder) {
    QStringList names =
        QDir(skinsFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = naturalCompare(a, b);
        // Names that differ only in case still get a fixed order.
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

CSkinsDialog::CSkinsDialog(const SkinState& current, const DataPaths& paths, Messages& messages,
                           Language language, QWidget* parent)
    : PopupFrame(current, messages, language, QStringLiteral("/skins.png"),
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
        [this] { return listSkinFolders(paths_.skinsFolder()); },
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
    const QString skinsFolder = paths_.skinsFolder();
    QString folder;
    if (QFileInfo(paths_.skinFolder(name)).isDir()) {
        folder = paths_.skinFolder(name);
    } else {
        for (const QString& entry : listSkinFolders(skinsFolder)) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0) {
                folder = paths_.skinFolder(entry);
                break;
            }
        }
    }
    // A folder removed since the list opened: keep name and folder together rather than
    // storing a name whose folder is another skin's.
    if (folder.isEmpty()) return;
    result_.skinName = name;
    result_.skinFolder = folder;
    result_.listIndex = index;
    nameLabel_->setText(name);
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
