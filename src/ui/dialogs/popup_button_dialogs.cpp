/*
 * Opens each button popup modally, one call per kind of key. An accepted dialog becomes its
 * choice, paired with the picked caption for the list popups, and a cancelled one returns nothing.
 * Each call builds a fresh dialog on the stack from the stored skin, paths, messages and language,
 * so no popup state carries over from one call to the next.
 */
#include "ui/dialogs/popup_button_dialogs.h"

#include <QColorDialog>

#include "ui/dialogs/combo_dialog.h"
#include "ui/dialogs/fire_key_dialog.h"
#include "ui/dialogs/macro_dialog.h"
#include "ui/dialogs/media_dialog.h"
#include "ui/dialogs/single_dialog.h"
#include "ui/dialogs/windows_dialog.h"

namespace rx {

PopupButtonDialogs::PopupButtonDialogs(const SkinState& skin, const DataPaths& paths,
                                       Messages& messages, Language language)
    : skin_(skin), paths_(paths), messages_(messages), language_(language) {}

std::optional<Picked<WindowsChoice>> PopupButtonDialogs::chooseWindows(QWidget* parent) {
    CWindowsDialog dialog(skin_, messages_, language_, parent);
    // exec() blocks until the popup closes. The result is read before the dialog is destroyed at
    // the end of the scope.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return Picked<WindowsChoice>{dialog.result(), dialog.pickedText()};
}

std::optional<Picked<MediaChoice>> PopupButtonDialogs::chooseMedia(QWidget* parent) {
    CMediaDialog dialog(skin_, messages_, language_, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return Picked<MediaChoice>{dialog.result(), dialog.pickedText()};
}

std::optional<Picked<FireKeyChoice>> PopupButtonDialogs::chooseFireKey(QWidget* parent) {
    CFireKeyDialog dialog(skin_, messages_, language_, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return Picked<FireKeyChoice>{dialog.result(), dialog.pickedText()};
}

// The single-key and combo-key popups return their choice alone, with no picked caption.
std::optional<SingleKeyChoice> PopupButtonDialogs::chooseSingleKey(QWidget* parent) {
    CSingleDialog dialog(skin_, messages_, language_, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

std::optional<ComboKeyChoice> PopupButtonDialogs::chooseComboKey(QWidget* parent) {
    CComboDialog dialog(skin_, messages_, language_, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

std::optional<Picked<MacroKeyChoice>> PopupButtonDialogs::chooseMacroKey(QWidget* parent) {
    CMacroDialog dialog(skin_, paths_, messages_, language_, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return Picked<MacroKeyChoice>{dialog.result(), dialog.pickedText()};
}

// Uses Qt's standard colour dialog instead of a skinned popup. The invalid colour Qt returns on
// cancel gives nothing.
std::optional<QColor> PopupButtonDialogs::chooseColour(const QColor& current, QWidget* parent) {
    const QColor chosen = QColorDialog::getColor(current, parent);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

}  // namespace rx
