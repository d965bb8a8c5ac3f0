// Named profiles put in a data folder as rx240ctl profile save leaves them, for tests that
// switch, list or follow them.
#pragma once

#include <QDir>
#include <QString>
#include <functional>

#include "cli/named_profiles.h"
#include "cli/profile_json.h"
#include "profile/factory_profile.h"
#include "support/files.h"

namespace rx::test {

// The factory profile with change made, as profiles/NAME.json of folder; its record.
inline ProfileRecord writeNamedProfile(const QString& folder, const QString& name,
                                       const std::function<void(ProfileRecord&)>& change) {
    ctl::ProfileFile file;
    file.record = factoryProfileRecord();
    change(file.record);
    const DataPaths paths(folder);
    QDir().mkpath(ctl::profilesFolder(paths));
    writeFile(ctl::profileFile(paths, name), ctl::writeProfileFile(file));
    return file.record;
}

// One whose first DPI stage is at level.
inline ProfileRecord writeNamedProfile(const QString& folder, const QString& name, uint8_t level) {
    return writeNamedProfile(folder, name, [level](ProfileRecord& r) { r.setDpiLevel(0, level); });
}

}  // namespace rx::test
