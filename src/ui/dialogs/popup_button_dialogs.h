// The key settings page's popups as the user meets them: each one is made, run modally over
// the main window in the current skin and language, and read on OK.
#pragma once

#include "profile/data_paths.h"
#include "profile/language.h"
#include "skin/skin_image.h"
#include "ui/dialogs/button_dialogs.h"

namespace rx {

class Messages;

class PopupButtonDialogs : public ButtonDialogs {
  public:
    // skin is the main window's, read at each opening, so a new skin shows in the popups too.
    PopupButtonDialogs(const SkinState& skin, const DataPaths& paths, Messages& messages,
                       Language language);

    std::optional<Picked<WindowsChoice>> chooseWindows(QWidget* parent) override;
    std::optional<Picked<MediaChoice>> chooseMedia(QWidget* parent) override;
    std::optional<Picked<FireKeyChoice>> chooseFireKey(QWidget* parent) override;
    std::optional<SingleKeyChoice> chooseSingleKey(QWidget* parent) override;
    std::optional<ComboKeyChoice> chooseComboKey(QWidget* parent) override;
    std::optional<Picked<MacroKeyChoice>> chooseMacroKey(QWidget* parent) override;
    std::optional<QColor> chooseColour(const QColor& current, QWidget* parent) override;

  private:
    const SkinState& skin_;
    DataPaths paths_;
    Messages& messages_;
    Language language_;
};

}  // namespace rx
