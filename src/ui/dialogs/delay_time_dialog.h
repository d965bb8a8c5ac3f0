// The delay popup: one delay in milliseconds for an event of a macro.
#pragma once

#include <QRect>
#include <QString>

#include "skin/layout.h"
#include "ui/dialogs/popup_frame.h"

class QKeyEvent;
class QLineEdit;

namespace rx {

// What the delay popup hands back on OK.
struct DelayChoice {
    QString text;     // as typed: digits only, possibly empty
    int valueMs = 0;  // its value; 0 when empty
};

// The event list line a delay becomes: the value followed by " ms", or "50 ms" when it is above
// kMaxDelayMs. An empty box is a delay of 0 and gives "0 ms" (never a bare " ms").
inline constexpr int kMaxDelayMs = 10000;
inline constexpr int kDelayMsInsteadOfTooLong = 50;
QString delayEntryText(const DelayChoice& choice);

class CDelayTimeDialog : public PopupFrame {
    Q_OBJECT

  public:
    // Client rectangles, right and bottom edges inside.
    static constexpr QRect kEditArea = layout::popup::delay::kEdit.rect();
    // From 60 pixels left to 60 pixels right of the edit, 40 to 20 and 20 to 0 above it.
    static constexpr QRect kPromptArea = layout::popup::delay::kPrompt.rect();
    static constexpr QRect kRangeArea = layout::popup::delay::kRange.rect();
    // Where the prompt's two lines are drawn: their areas, kept clear of the edit's focus mark.
    static QRect promptRect();
    static QRect rangeRect();
    static constexpr int kEditId = 600;

    CDelayTimeDialog(const SkinState& skin, Messages& messages, Language language,
                     QWidget* parent = nullptr);

    // Valid after OK.
    const DelayChoice& result() const { return choice_; }
    // The line the macro's event list gets for it.
    QString entryText() const { return delayEntryText(choice_); }

    QLineEdit* delayEdit() const { return edit_; }
    QString prompt() const;
    QString range() const;

  protected:
    void drawContent(QPainter& painter) override;
    void keyPressEvent(QKeyEvent* event) override;
    PaintedControls ownControls() const override;

  private:
    void textChanged(const QString& text);

    DelayChoice choice_;
    QLineEdit* edit_ = nullptr;
};

}  // namespace rx
