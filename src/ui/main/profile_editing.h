// What the window's profiles popup does on OK: save the settings shown under a name, rename
// the profile picked, or delete it; each one change of the data folder. Why it was not done is
// said in the user's language.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "profile/data_paths.h"
#include "profile/language.h"
#include "ui/dialogs/profiles_dialog.h"

namespace rx {

// shown: the settings the window shows, as a named profile's file; empty when they cannot be
// read. Saving over a profile is taken only when it is the one picked, so that a name typed
// by chance does not replace another profile. shownIsCurrent: whether what is shown is what
// the folder holds (applied), which a saved profile must be to be marked current. Empty when
// done.
QString editProfiles(const DataPaths& paths, Language language, ProfileAction action,
                     const QString& picked, const QString& name,
                     const std::function<QByteArray()>& shown, bool shownIsCurrent = true);

// What the profiles popup says about saving while the window holds changes not applied: that
// saving applies them first (connected), or that the saved profile is not made current.
QString unappliedSaveNote(Language language, bool connected);

}  // namespace rx
