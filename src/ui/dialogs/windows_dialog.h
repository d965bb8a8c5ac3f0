// The Windows-function popup: application launch and browser keys.
#pragma once

#include <QRect>
#include <QStringList>

#include "profile/key_choice.h"
#include "ui/dialogs/media_dialog.h"

namespace rx {

class CWindowsDialog : public CListPickDialog {
    Q_OBJECT

  public:
    static constexpr QRect kListArea{QPoint(43, 145), QPoint(150, 304)};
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
