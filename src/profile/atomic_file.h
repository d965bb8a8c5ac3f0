// Files are replaced whole: written aside, then renamed over the old one, so a crash never
// leaves half a file.
#pragma once

#include <QByteArray>
#include <QString>

namespace rx {

// Writes data to path through a temporary file in the same folder and a rename. On failure the
// old file is untouched, the temporary is removed and error (if given) says why.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

}  // namespace rx
