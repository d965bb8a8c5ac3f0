// The named profiles in the notification icon's menu (the same menu the window opens): one
// entry each, the current one ticked; a click switches to it. The entries follow the folder:
// they are made anew when the menu is about to show and when the folder changes.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "profile/data_paths.h"
#include "profile/language.h"
#include "profiles/named_profiles.h"

class QAction;
class QMenu;

namespace rx {

// The entries' heading, in the user's language.
QString profilesHeading(Language language);

class ProfileMenu : public QObject {
    Q_OBJECT

  public:
    using SwitchTo = std::function<void(const QString& name)>;

    // The entries go before `before` (the menu's Exit).
    ProfileMenu(QMenu& menu, QAction* before, DataPaths paths, Language language, SwitchTo switchTo,
                QObject* parent = nullptr);
    ~ProfileMenu() override;

    // The entries as the folder has them now; nothing is touched when they are so already.
    void refresh();
    // The entries shown, for tests: a separator, the heading, one per profile, a separator.
    const std::vector<QAction*>& actions() const { return actions_; }

  signals:
    // The profiles or which one is current changed (the entries were made anew).
    void profilesChanged();

  private:
    void clear();

    QMenu& menu_;
    QAction* before_;
    DataPaths paths_;
    Language language_;
    SwitchTo switchTo_;
    std::vector<NamedProfile> shown_;
    std::vector<QAction*> actions_;
    QFileSystemWatcher watcher_;
};

}  // namespace rx
