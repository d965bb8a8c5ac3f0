// The named profiles popup: the profiles in a list, the current one marked; OK saves the
// current settings under the name in the box, renames the profile picked to it, or deletes the
// profile picked, as the tick chosen says. What goes wrong is said and the popup stays open.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "skin/layout.h"
#include "ui/dialogs/popup_frame.h"

class QKeyEvent;
class QLineEdit;
class QListWidget;

namespace rx {

enum class ProfileAction { Save = 1, Rename = 2, Delete = 3 };

// The picture the named profiles popup is drawn over in this skin: its own, or the skins
// popup's in a skin made before named profiles.
QString profilesPicture(const SkinState& skin);

class CProfilesDialog : public PopupFrame {
    Q_OBJECT

  public:
    static constexpr QRect kListArea = layout::popup::profiles::kList.rect();
    static constexpr QRect kNameArea = layout::popup::profiles::kName.rect();
    static constexpr int kListId = 570;
    static constexpr int kNameId = 571;

    // Does the action with the profile picked in the list (empty for none) and the name in the
    // box; what it hands back, when not empty, is why it was not done.
    using Perform =
        std::function<QString(ProfileAction action, const QString& picked, const QString& name)>;

    // note: one or two lines under the list (whether applications switch profiles here).
    CProfilesDialog(const SkinState& skin, Messages& messages, Language language,
                    const QStringList& profiles, const QString& current, const QString& note,
                    Perform perform, QWidget* parent = nullptr);

    // The heading, "Profiles" in the popup's language; also the caption of what it says.
    QString heading() const;
    QString actionText(ProfileAction action) const;
    ProfileAction action() const { return action_; }
    QListWidget* list() const { return list_; }
    QLineEdit* nameEdit() const { return name_; }
    // The profile picked in the list; empty for none.
    QString picked() const;
    const QString& note() const { return note_; }

  public slots:
    void accept() override;

  protected:
    void drawContent(QPainter& painter) override;
    void handleClick(const QPoint& pos) override;
    void keyPressEvent(QKeyEvent* event) override;
    PaintedControls ownControls() const override;

  private:
    static constexpr std::array<layout::Box, 3> kTicks = {layout::popup::profiles::kTicks[0],
                                                          layout::popup::profiles::kTicks[1],
                                                          layout::popup::profiles::kTicks[2]};

    QString note_;
    Perform perform_;
    ProfileAction action_ = ProfileAction::Save;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
};

}  // namespace rx
