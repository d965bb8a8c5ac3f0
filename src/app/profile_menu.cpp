/*
 * Keeps a block of checkable profile entries in a shared menu, inserted before a given action.
 * refresh rebuilds the block only when the listed profiles differ from those last shown. It runs
 * from the constructor, whenever the menu is about to show, on any change to the watched data or
 * profiles folder, and after a click switches profile. Each rebuild emits profilesChanged before
 * replacing the entries.
 */
#include "app/profile_menu.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include "profile/function_names.h"
#include "profile/ui_texts.h"

namespace rx {

QString profilesHeading(Language language) {
    return languageText(language, kProfilesHeading);
}

ProfileMenu::ProfileMenu(QMenu& menu, QAction* before, DataPaths paths, Language language,
                         SwitchTo switchTo, QObject* parent)
    : QObject(parent),
      menu_(menu),
      before_(before),
      paths_(std::move(paths)),
      language_(language),
      switchTo_(std::move(switchTo)) {
    connect(&menu_, &QMenu::aboutToShow, this, &ProfileMenu::refresh);
    // A profile saved, renamed or deleted by rx240ctl shows without the menu being opened
    // first, also where the desktop draws the menu itself.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ProfileMenu::refresh);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ProfileMenu::refresh);
    // Filled at once, so the entries exist before the menu first opens or a folder changes.
    refresh();
}

ProfileMenu::~ProfileMenu() {
    clear();
}

void ProfileMenu::clear() {
    // ProfileMenu deletes every action it made, so after clear the menu holds none of them.
    for (QAction* a : actions_) {
        menu_.removeAction(a);
        delete a;
    }
    actions_.clear();
}

void ProfileMenu::refresh() {
    // The folders come and go: watched again each time.
    const QStringList watched = {paths_.folder(), profilesFolder(paths_)};
    // A folder that does not exist yet is skipped and added by a later refresh once it does; one
    // already watched is not added twice.
    for (const QString& folder : watched)
        if (!watcher_.directories().contains(folder) && QDir(folder).exists())
            watcher_.addPath(folder);
    const std::vector<NamedProfile> now = listProfiles(paths_);
    // An unchanged list means no signal and no rebuild, so reopening the menu costs one folder
    // listing.
    if (now == shown_) return;
    shown_ = now;
    emit profilesChanged();
    clear();
    // With no profiles the whole block goes, separators and heading included.
    if (now.empty()) return;
    auto* above = new QAction(&menu_);
    above->setSeparator(true);
    actions_.push_back(above);
    auto* heading = new QAction(profilesHeading(language_), &menu_);
    heading->setEnabled(false);
    actions_.push_back(heading);
    for (const NamedProfile& p : now) {
        auto* a = new QAction(printableText(p.name), &menu_);
        a->setCheckable(true);
        a->setChecked(p.current);
        const QString name = p.name;
        // The name is captured by value; the refresh after the switch moves the tick to the new
        // current profile.
        connect(a, &QAction::triggered, this, [this, name] {
            if (switchTo_) switchTo_(name);
            refresh();
        });
        actions_.push_back(a);
    }
    auto* separator = new QAction(&menu_);
    separator->setSeparator(true);
    actions_.push_back(separator);
    // Each insert lands directly above before_, so the block keeps its order: separator, heading,
    // profiles, separator.
    for (QAction* a : actions_) menu_.insertAction(before_, a);
}

}  // namespace rx
