// The base of the multimedia and Windows-function popups: one entry of a fixed list picked.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

#include "profile/language.h"
#include "skin/layout.h"
#include "ui/dialogs/popup_frame.h"

class QLabel;
class QKeyEvent;
class QMouseEvent;

namespace rx {

// A popup that picks one entry of a fixed list: the picked text over the list's opener, the
// list below it. Starts with the first entry picked.
class CListPickDialog : public PopupFrame {
    Q_OBJECT

  public:
    // Shared by both popups (left, top, right and bottom edges inside the rectangle).
    static constexpr QRect kPickedArea = layout::popup::pick::kPicked.rect();
    static constexpr QRect kOpenerArea = layout::popup::pick::kOpener.rect();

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

    PaintedControls ownControls() const override;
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

}  // namespace rx
