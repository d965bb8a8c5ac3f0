// Named profiles put in a data folder as rx240ctl profile save leaves them, for tests that
// switch, list or follow them.
#pragma once

#include <QDir>
#include <QString>
#include <functional>

#include "profile/factory_profile.h"
#include "profiles/named_profiles.h"
#include "profiles/profile_json.h"
#include "support/files.h"

namespace rx::test {

// The factory profile with change made, as profiles/NAME.json of folder; its record.
inline ProfileRecord writeNamedProfile(const QString& folder, const QString& name,
                                       const std::function<void(ProfileRecord&)>& change) {
    ProfileFile file;
    file.record = factoryProfileRecord();
    change(file.record);
    const DataPaths paths(folder);
    QDir().mkpath(profilesFolder(paths));
    writeFile(profileFile(paths, name), writeProfileFile(file));
    return file.record;
}

// One whose first DPI stage is at level.
inline ProfileRecord writeNamedProfile(const QString& folder, const QString& name, uint8_t level) {
    return writeNamedProfile(folder, name, [level](ProfileRecord& r) { r.setDpiLevel(0, level); });
}

}  // namespace rx::test
