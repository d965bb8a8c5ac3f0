// The combo key popup: one modifier picked from a list and up to two keys, each pressed into
// its own box.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

#include "profile/key_choice.h"
#include "skin/layout.h"
#include "ui/dialogs/key_capture.h"
#include "ui/dialogs/popup_frame.h"

class QLabel;
class QLineEdit;

namespace rx {

class CComboDialog : public PopupFrame {
    Q_OBJECT

  public:
    static constexpr QRect kModifierArea = layout::popup::combo::kModifier.rect();
    static constexpr QRect kModifierOpener = layout::popup::combo::kModifierOpener.rect();
    static constexpr QRect kModifierListArea = layout::popup::combo::kModifierList.rect();
    static constexpr QRect kFirstKeyArea = layout::popup::combo::kFirstKey.rect();
    static constexpr QRect kSecondKeyArea = layout::popup::combo::kSecondKey.rect();
    static constexpr int kModifierId = 512;
    static constexpr int kModifierListId = 515;
    static constexpr int kFirstKeyId = 516;
    static constexpr int kSecondKeyId = 517;

    // The modifier list, English in every language.
    static QStringList modifierNames();

    CComboDialog(const SkinState& skin, Messages& messages, Language language,
                 QWidget* parent = nullptr);
    ~CComboDialog() override;

    // What was picked and pressed; valid after OK. Names not given stay empty.
    ComboKeyChoice choice() const { return choice_; }

    QLabel* modifierLabel() const { return modifierLabel_; }
    PopupDropDown* modifierList() const { return dropDown_.get(); }
    QLineEdit* firstKeyEdit() const { return firstEdit_; }
    QLineEdit* secondKeyEdit() const { return secondEdit_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void fitModifierList();
    PaintedControls ownControls() const override;
    QLineEdit* makeKeyEdit(const QRect& area, int id);
    void showName(QLineEdit* edit, const QString& name);
    QString* nameShownIn(const QLineEdit* edit);
    bool keyCaptured(const CapturedKey& key);

    ComboKeyChoice choice_;
    QLabel* modifierLabel_ = nullptr;
    QLineEdit* firstEdit_ = nullptr;
    QLineEdit* secondEdit_ = nullptr;
    std::unique_ptr<PopupDropDown> dropDown_;
    KeyBoxExit exit_;
    std::unique_ptr<KeyCapture> capture_;
};

}  // namespace rx
