// Parts of a profile: the top-level settings of the profile file ("report-rate", "mode", "dpi",
// "buttons", "lighting", "pointer", "captions", "macros"), so that a caller can change some of
// them and leave the rest as the folder has it.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>
#include <string>

#include "profiles/profile_json.h"

namespace rx {

// Every part, in the file's order.
QStringList profileParts();

// base with the parts given taken from given (the profile file's text, whole or only those
// keys); every part when parts is empty. "dpi" brings the sensor type its values are of. The
// result is read back as a whole profile file, so what import refuses is refused here too;
// nullopt with error (one line) then, or when a part is unknown or missing from given.
std::optional<ProfileFile> takeProfileParts(const ProfileFile& base, const QByteArray& given,
                                            const QStringList& parts, std::string& error);

// The parts in which after differs from before. Empty when nothing differs; nullopt when they
// differ where no part reaches (the record's unnamed bytes): the whole profile is then what
// changed.
std::optional<QStringList> changedProfileParts(const ProfileFile& before, const ProfileFile& after);

}  // namespace rx
