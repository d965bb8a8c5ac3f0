// Starting with the desktop: the user's XDG autostart entry for the configurator, which starts
// it hidden in the notification area.
#pragma once

#include <QString>

#include "profile/language.h"

namespace rx {

inline constexpr char kDesktopFileId[] = "example.rx240.configurator";

// $XDG_CONFIG_HOME/autostart/<id>.desktop (~/.config/autostart by default).
QString autostartEntryPath();
// Whether the entry is there and not switched off in it.
bool autostartEnabled(const QString& entryPath = autostartEntryPath());
// Writes the entry that starts executable, or removes it; false and error when it could not.
bool setAutostart(bool on, const QString& executable,
                  const QString& entryPath = autostartEntryPath(), QString* error = nullptr);
// The program in an Exec line: quoted as desktop entries want when it needs to be.
QString execQuoted(const QString& program);
// The tray menu's entry.
QString autostartMenuText(Language language);

}  // namespace rx
