// The multimedia popup: player and volume keys.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

#include "profile/key_choice.h"
#include "profile/ui_texts.h"
#include "skin/layout.h"
#include "ui/dialogs/list_pick_dialog.h"

class QLabel;
class QKeyEvent;
class QMouseEvent;

namespace rx {

class CMediaDialog : public CListPickDialog {
    Q_OBJECT

  public:
    static constexpr QRect kListArea = layout::popup::pick::kMediaList.rect();
    static constexpr int kPickedId = 552;
    static constexpr int kListId = 553;

    CMediaDialog(const SkinState& skin, Messages& messages, Language language,
                 QWidget* parent = nullptr);

    // The entries in list order ("Next" ... "Vol-"); the index is what MediaUsage takes.
    static QStringList entryTexts(Language language);

    // Valid after OK.
    MediaChoice result() const { return MediaChoice{listIndex()}; }
};

}  // namespace rx
