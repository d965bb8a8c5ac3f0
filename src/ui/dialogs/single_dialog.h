// The single key popup: the user presses the key itself, and the popup shows and hands back
// its name.
#pragma once

#include <QRect>
#include <QString>
#include <memory>

#include "profile/key_choice.h"
#include "skin/layout.h"
#include "ui/dialogs/key_capture.h"
#include "ui/dialogs/popup_frame.h"

class QLabel;

namespace rx {

class CSingleDialog : public PopupFrame {
    Q_OBJECT

  public:
    static constexpr QRect kNameArea = layout::popup::single::kName.rect();
    static constexpr QRect kPromptArea = layout::popup::single::kPrompt.rect();
    static constexpr int kNameId = 502;

    CSingleDialog(const SkinState& skin, Messages& messages, Language language,
                  QWidget* parent = nullptr);
    ~CSingleDialog() override;

    // The key last pressed; valid after OK (an empty name when no key was pressed).
    SingleKeyChoice choice() const { return {keyName_}; }

    QString prompt() const;
    QLabel* nameLabel() const { return nameLabel_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void drawContent(QPainter& painter) override;
    PaintedControls ownControls() const override;
    void handleClick(const QPoint& pos) override;

  private:
    bool keyCaptured(const CapturedKey& key);
    void showKeyName();

    static constexpr const char* kKeyBoxId = "key";

    QString keyName_;
    QLabel* nameLabel_ = nullptr;
    std::unique_ptr<KeyCapture> capture_;
    KeyBoxExit exit_;
};

}  // namespace rx
