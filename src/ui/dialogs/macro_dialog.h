// The macro key popup: binds one of the macros of record.ini to a button, with a repeat mode.
// It reads record.ini and writes nothing.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "profile/data_paths.h"
#include "profile/key_choice.h"
#include "skin/layout.h"
#include "ui/dialogs/popup_frame.h"

class QKeyEvent;
class QLabel;
class QMouseEvent;

namespace rx {

class CMacroDialog : public PopupFrame {
    Q_OBJECT

  public:
    // Client rectangles, right and bottom edges inside.
    static constexpr QRect kNameArea = layout::popup::macro::kName.rect();
    static constexpr QRect kOpenerArea = layout::popup::macro::kOpener.rect();
    static constexpr QRect kListArea = layout::popup::macro::kList.rect();
    // 30 pixels either side of the opener, in the 16 pixels above it.
    static constexpr QRect kPromptArea = layout::popup::macro::kPrompt.rect();
    // Tick boxes and texts of repeat modes 1, 2 and 3.
    static constexpr std::array<QRect, 3> kTickAreas{layout::popup::macro::kTicks[0].rect(),
                                                     layout::popup::macro::kTicks[1].rect(),
                                                     layout::popup::macro::kTicks[2].rect()};
    static constexpr std::array<QRect, 3> kModeTextAreas{
        layout::popup::macro::kModeTexts[0].rect(), layout::popup::macro::kModeTexts[1].rect(),
        layout::popup::macro::kModeTexts[2].rect()};
    // Room between a tick box and its text, so the two never touch.
    static constexpr int kTickGap = 6;
    static constexpr int kNameId = 592;
    static constexpr int kListId = 593;

    CMacroDialog(const SkinState& skin, const DataPaths& paths, Messages& messages,
                 Language language, QWidget* parent = nullptr);
    ~CMacroDialog() override;

    // Valid after OK. Without a choice: macro 0, an empty name, the ticked mode.
    const MacroKeyChoice& result() const { return choice_; }
    // The chosen macro's name, as the caption shows it.
    const QString& pickedText() const { return name_; }

    QLabel* nameLabel() const { return nameLabel_; }
    PopupDropDown* macroList() const { return dropDown_.get(); }
    QString prompt() const;
    // Text of repeat mode 1-3, and where it is drawn: its area less the gap after the tick.
    QString modeText(int mode) const;
    static QRect modeTextRect(int mode);
    // Where the prompt is drawn: its band, lifted off the list's opener.
    static QRect promptRect();

  protected:
    void drawContent(QPainter& painter) override;
    void handleClick(const QPoint& pos) override;
    PaintedControls ownControls() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void picked(int index, const QString& name);

    QString recordIni_;
    MacroKeyChoice choice_;
    QString name_;
    // Boxes that have shown a tick: they get the clear box picture once it has moved on.
    std::array<bool, 3> everTicked_{true, false, false};
    QLabel* nameLabel_ = nullptr;
    std::unique_ptr<PopupDropDown> dropDown_;
};

}  // namespace rx
