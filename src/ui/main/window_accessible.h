// The main window for assistive technology: its painted controls are its children, each with
// a role, a name in the user's language, its state and its actions; its real child controls and
// open drop lists speak for themselves beside them. Changes are announced as they are drawn.
#pragma once

namespace rx {

class CMurexDlg;

// Makes the window's interface the one assistive technology gets; once per process.
void installWindowAccessibility();

// What changed since the last call (the focus, names, states, values, the page) goes to
// assistive technology; nothing is done while none listens.
void announceWindowChanges(CMurexDlg& window);

}  // namespace rx
