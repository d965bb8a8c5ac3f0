#include "profile/atomic_file.h"

#include <QSaveFile>

namespace rx {

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    // Never fall back to writing in place: a half-written file is what we must avoid.
    file.setDirectWriteFallback(false);
    // flush() before commit(): a write cut short (disk full) only shows there, and commit()
    // would rename the short file over the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush() ||
        !file.commit()) {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace rx
