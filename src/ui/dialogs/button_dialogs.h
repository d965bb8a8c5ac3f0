// What the key settings page asks of the popups: each runs modally over the main window and
// hands back the user's pick, or nothing when it was closed without OK. The page stores the
// pick and builds the button's caption; the popups know nothing of the record.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "profile/key_choice.h"

class QWidget;

namespace rx {

// A pick and the text the popup showed for it (media function, Windows function, fire key,
// key name or macro name), which the caption carries.
template <class Choice>
struct Picked {
    Choice choice;
    QString text;
};

class ButtonDialogs {
  public:
    virtual ~ButtonDialogs() = default;

    virtual std::optional<Picked<WindowsChoice>> chooseWindows(QWidget* parent) = 0;
    virtual std::optional<Picked<MediaChoice>> chooseMedia(QWidget* parent) = 0;
    virtual std::optional<Picked<FireKeyChoice>> chooseFireKey(QWidget* parent) = 0;
    // The text of a single key is its key name; a combo's caption is built from its names.
    virtual std::optional<SingleKeyChoice> chooseSingleKey(QWidget* parent) = 0;
    virtual std::optional<ComboKeyChoice> chooseComboKey(QWidget* parent) = 0;
    virtual std::optional<Picked<MacroKeyChoice>> chooseMacroKey(QWidget* parent) = 0;

    // The desktop's colour chooser for a loop colour, opened on the colour it has now, so that
    // OK without a change keeps it; nothing on Cancel.
    virtual std::optional<QColor> chooseColour(const QColor& current, QWidget* parent) = 0;
};

}  // namespace rx
