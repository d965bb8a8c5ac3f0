// The fire key popup: a key or mouse button the mouse repeats at a speed, a number of times.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "profile/key_choice.h"
#include "skin/layout.h"
#include "ui/dialogs/popup_frame.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QMouseEvent;

namespace rx {

class CFireKeyDialog : public PopupFrame {
    Q_OBJECT

  public:
    // Client rectangles, right and bottom edges inside.
    static constexpr QRect kKeyNameArea = layout::popup::fire::kKeyName.rect();
    static constexpr QRect kOpenerArea = layout::popup::fire::kOpener.rect();
    static constexpr QRect kListArea = layout::popup::fire::kList.rect();
    static constexpr QRect kSpeedArea = layout::popup::fire::kSpeed.rect();
    static constexpr QRect kTimesArea = layout::popup::fire::kTimes.rect();
    // Each label spans the 30 pixels left of its edit.
    static constexpr QRect kSpeedLabelArea = layout::popup::fire::kSpeedLabel.rect();
    static constexpr QRect kTimesLabelArea = layout::popup::fire::kTimesLabel.rect();
    static constexpr QRect kHeadingArea = layout::popup::fire::kHeading.rect();
    static constexpr QRect kSpeedNoteArea = layout::popup::fire::kSpeedNote.rect();
    static constexpr QRect kTimesNoteArea = layout::popup::fire::kTimesNote.rect();
    // The notes' strips reach the popup's edge, but the dark strip the picture draws behind them
    // ends at x 386: the notes stop clear of its rounded end.
    static constexpr int kNotesRight = 381;
    static constexpr int kKeyNameId = 572;
    static constexpr int kListId = 573;
    static constexpr int kSpeedId = 574;
    static constexpr int kTimesId = 575;

    // Smaller is faster; what the speed box turns anything out of range into.
    static constexpr int kMinSpeed = 5;
    static constexpr int kMaxSpeed = 255;
    // 0 repeats until the button is released.
    static constexpr int kMaxTimes = 255;
    static constexpr int kFallbackTimes = 1;

    CFireKeyDialog(const SkinState& skin, Messages& messages, Language language,
                   QWidget* parent = nullptr);
    ~CFireKeyDialog() override;

    // Valid after OK: "A", speed 32, once, unless the user changed them.
    const FireKeyChoice& result() const { return choice_; }
    // The picked key's name, as the caption shows it.
    const QString& pickedText() const { return keyName_; }

    // The list's entries in order: the 61 fire keys ("A" ... "R-Tilt Wheel").
    static QStringList entryTexts();

    // The speed box is checked when it loses the focus; OK checks it first too, so a value
    // still being typed is never handed back unchecked.
    void accept() override;

    QLabel* keyNameLabel() const { return keyNameLabel_; }
    QLineEdit* speedEdit() const { return speedEdit_; }
    QLineEdit* timesEdit() const { return timesEdit_; }
    PopupDropDown* keyList() const { return dropDown_.get(); }

    // Texts drawn over the picture, in the popup's language.
    QString speedLabel() const;
    QString timesLabel() const;
    QString heading() const;
    QString speedNote() const;
    QString timesNote() const;

  protected:
    void drawContent(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    PaintedControls ownControls() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* makeEdit(int id, const QRect& area, const QString& text);
    void checkSpeed();
    void timesChanged(const QString& text);
    void picked(int index, const QString& name);

    FireKeyChoice choice_;
    QString keyName_;
    QLabel* keyNameLabel_ = nullptr;
    QLineEdit* speedEdit_ = nullptr;
    QLineEdit* timesEdit_ = nullptr;
    std::unique_ptr<PopupDropDown> dropDown_;
};

}  // namespace rx
