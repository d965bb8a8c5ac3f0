// The skins popup: pick a skin folder under Skins and the colour of skin-coloured captions.
#pragma once

#include <QColor>
#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "profile/data_paths.h"
#include "skin/layout.h"
#include "skin/skin_folders.h"
#include "skin/skin_image.h"
#include "ui/dialogs/popup_frame.h"

class QLabel;
class QListWidget;

namespace rx {

class StrIni;

// What the dialog hands back on OK; starts as the current skin.
struct SkinChoice {
    QString skinName;
    QString skinFolder;
    QColor textColour;
    int listIndex = 0;
};

// Asks the user for a colour; an invalid colour means the chooser was cancelled.
using ColourChooser = std::function<QColor(const QColor& current, QWidget* parent)>;
// The desktop colour chooser, opened without a preset colour.
QColor chooseColourWithDialog(const QColor& current, QWidget* parent);

class CSkinsDialog : public PopupFrame {
    Q_OBJECT

  public:
    static constexpr QRect kNameArea = layout::popup::skins::kName.rect();
    static constexpr QRect kOpenerArea = layout::popup::skins::kOpener.rect();
    static constexpr QRect kListArea = layout::popup::skins::kList.rect();
    static constexpr QRect kSwatchArea = layout::popup::skins::kSwatch.rect();
    static constexpr QRect kPromptArea = layout::popup::skins::kPrompt.rect();
    static constexpr int kNameId = 560;
    static constexpr int kSwatchId = 561;
    static constexpr int kListId = 562;
    // Skins that cannot be used are listed in this colour, their tooltip saying why.
    static constexpr QRgb kUnusableEntry = 0x8a8a8a;

    CSkinsDialog(const SkinState& current, const DataPaths& paths, Messages& messages,
                 Language language, QWidget* parent = nullptr);
    ~CSkinsDialog() override;

    // Replaces the desktop colour chooser (tests, other front ends).
    void setColourChooser(ColourChooser chooser) { chooser_ = std::move(chooser); }

    // Valid after OK; before that it holds the current skin and what was picked so far.
    const SkinChoice& result() const { return result_; }

    QString prompt() const;
    PopupDropDown* skinList() const { return dropDown_.get(); }
    QLabel* nameLabel() const { return nameLabel_; }
    QLabel* swatch() const { return swatch_; }

  public slots:
    // A skin that cannot be used (any more) is not handed back: the dialog stays open.
    void accept() override;

  protected:
    void drawContent(QPainter& painter) override;
    void handleClick(const QPoint& pos) override;
    PaintedControls ownControls() const override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QStringList listEntries();
    void markUnusable(QListWidget* list) const;
    void picked(int index, const QString& name);
    // Says why the skin cannot be used and that the choice stays as it is.
    void refuse(const SkinCheck& check);
    void showSwatchColour();

    DataPaths paths_;
    SkinState current_;
    SkinChoice result_;
    QHash<QString, QString> unusable_;
    ColourChooser chooser_;
    std::unique_ptr<PopupDropDown> dropDown_;
    QLabel* nameLabel_ = nullptr;
    QLabel* swatch_ = nullptr;
};

// What the main window does after OK: takes the choice as the current skin and writes the
// [Skins] keys of str.ini. The skin is taken even when the file cannot be written; false and
// error then say why.
bool applySkinChoice(const SkinChoice& choice, SkinState& state, const StrIni& strIni,
                     QString* error = nullptr);

}  // namespace rx
