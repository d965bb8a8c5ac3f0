// The multimedia popup (player and volume keys), the base it shares with the Windows-function
// popup, and the small helpers of every popup that shows a picked value over a drop-down list.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

#include "profile/key_choice.h"
#include "profile/ui_texts.h"
#include "ui/dialogs/popup_frame.h"

class QLabel;
class QKeyEvent;
class QMouseEvent;

namespace rx {

// Rows of the popups' drop-down lists and lines of their wrapped texts: what the program's
// fonts have always taken on screen, whatever line height a desktop font asks for.
inline constexpr int kPopupLinePitch = 16;
// A value label shrinks its text down to this before it cuts it.
inline constexpr int kSmallestValuePixels = 11;

// Shows text in a value label: in the label's font when it fits, else in a smaller size, else
// cut with an ellipsis. A text not shown whole is the label's tooltip.
void showValueText(QLabel* label, const QString& text, const QFont& font);

// Gives an open list rows of kPopupLinePitch and widens it to its longest entry, so no entry is
// cut; never narrower than the list's own area nor past rightLimit (a client x).
void fitOpenList(PopupDropDown& dropDown, int rightLimit);

// Draws text wrapped at word ends on lines kPopupLinePitch apart, horizontally as align says.
// Centred: the lines are centred on the middle of rect; when there are more than it holds they
// close up a little and spread beyond it evenly. Otherwise they run down from its top.
void drawWrappedText(QPainter& painter, const QRect& rect, const QString& text, Qt::Alignment align,
                     bool centred);

// Draws text on one line in rect, in a smaller size (not below kSmallestValuePixels) when the
// painter's font is too wide for it.
void drawFittedLine(QPainter& painter, const QRect& rect, const QString& text, int flags);

// Enter as the dialog's OK key (Escape is QDialog's Cancel already). A popup without its
// picture has nothing to confirm and only swallows Enter. False for any other key.
bool handleOkKey(PopupFrame& popup, QKeyEvent* event);

// A popup that picks one entry of a fixed list: the picked text over the list's opener, the
// list below it. Starts with the first entry picked.
class CListPickDialog : public PopupFrame {
    Q_OBJECT

  public:
    // Shared by both popups (left, top, right and bottom edges inside the rectangle).
    static constexpr QRect kPickedArea{QPoint(43, 129), QPoint(134, 142)};
    static constexpr QRect kOpenerArea{QPoint(43, 129), QPoint(150, 142)};

    ~CListPickDialog() override;

    // The picked entry's position and text; the first entry until another is picked.
    int listIndex() const { return index_; }
    const QString& pickedText() const { return text_; }

    const QStringList& entries() const { return entries_; }
    QLabel* pickedLabel() const { return label_; }
    PopupDropDown* dropDown() const { return dropDown_.get(); }

  protected:
    CListPickDialog(const SkinState& skin, Messages& messages, Language language, QString picture,
                    QString failureTitle, QStringList entries, int labelId, const QRect& listArea,
                    int listId, QWidget* parent);

    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void picked(int index, const QString& text);

    QStringList entries_;
    int index_ = 0;
    QString text_;
    QLabel* label_ = nullptr;
    std::unique_ptr<PopupDropDown> dropDown_;
};

class CMediaDialog : public CListPickDialog {
    Q_OBJECT

  public:
    static constexpr QRect kListArea{QPoint(43, 145), QPoint(150, 264)};
    static constexpr int kPickedId = 552;
    static constexpr int kListId = 553;

    CMediaDialog(const SkinState& skin, Messages& messages, Language language,
                 QWidget* parent = nullptr);

    // The entries in list order ("Next" ... "Vol-"); the index is what MediaUsage takes.
    static QStringList entryTexts(Language language);

    // Valid after OK.
    MediaChoice result() const { return MediaChoice{listIndex()}; }
};

}  // namespace rx
