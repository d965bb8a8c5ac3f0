// Starting with the desktop: the user's XDG autostart entry for the configurator, which starts
// it hidden in the notification area.
#pragma once

#include <QString>
#include <QStringList>

#include "profile/language.h"

namespace rx {

inline constexpr char kDesktopFileId[] = "example.rx240.configurator";

// $XDG_CONFIG_HOME/autostart/<id>.desktop (~/.config/autostart by default).
QString autostartEntryPath();
// Whether the entry is there and not switched off in it.
bool autostartEnabled(const QString& entryPath = autostartEntryPath());
// Writes the entry that starts executable with arguments (the data folder the user chose, say),
// or removes it; false and error when it could not.
bool setAutostart(bool on, const QString& executable,
                  const QString& entryPath = autostartEntryPath(), QString* error = nullptr,
                  const QStringList& arguments = {});
// The arguments an autostarted copy needs to use the same data folder: none for the default
// one, else --data-dir and the folder made absolute.
QStringList autostartArguments(const QString& dataDir);
// A program or argument in an Exec line: quoted as desktop entries want when it needs to be.
QString execQuoted(const QString& program);
// The tray menu's entry.
QString autostartMenuText(Language language);

}  // namespace rx
