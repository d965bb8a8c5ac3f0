// The Windows-function popup: application launch and browser keys.
#pragma once

#include <QRect>
#include <QStringList>

#include "profile/key_choice.h"
#include "skin/layout.h"
#include "ui/dialogs/list_pick_dialog.h"

namespace rx {

class CWindowsDialog : public CListPickDialog {
    Q_OBJECT

  public:
    static constexpr QRect kListArea = layout::popup::pick::kWindowsList.rect();
    static constexpr int kPickedId = 532;
    static constexpr int kListId = 533;

    CWindowsDialog(const SkinState& skin, Messages& messages, Language language,
                   QWidget* parent = nullptr);

    // The entries in list order ("Multimedia Player" ... "Browser-My Favorites"); the index is
    // what WindowsUsageLow and WindowsUsageHigh take.
    static QStringList entryTexts(Language language);

    // Valid after OK.
    WindowsChoice result() const { return WindowsChoice{listIndex()}; }
};

}  // namespace rx
