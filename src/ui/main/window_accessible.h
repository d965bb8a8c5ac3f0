// The main window for assistive technology: its painted controls are its children, each with
// a role, a name in the user's language, its state and its actions; its real child controls and
// open drop lists speak for themselves beside them. Changes are announced as they are drawn.
#pragma once

class QMenu;

namespace rx {

class CMurexDlg;

// Makes the window's interface the one assistive technology gets, and puts the open menus in
// the tree among the application's children (Qt leaves popups out of it, though a menu names
// the application as its parent). Once per process.
void installWindowAccessibility();

// A menu opened from the keyboard starts on its first entry once shown, so that a screen
// reader says where the keyboard is at once rather than at the first arrow key.
void firstEntryWhenShown(QMenu& menu);

// What changed since the last call (the focus, names, states, values, the page) goes to
// assistive technology; nothing is done while none listens.
void announceWindowChanges(CMurexDlg& window);

}  // namespace rx
