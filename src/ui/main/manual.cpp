/*
 * Looks for the README manual relative to the program folder, first in doc, then in
 * ../share/doc/rx240, and returns the first path that is a file.
 */
#include "ui/main/manual.h"

#include <QDir>
#include <QFileInfo>

namespace rx {

QString manualFile(const QString& programFolder) {
    const QDir program(programFolder);
    for (const QString& candidate :
         {QStringLiteral("doc/README.html"), QStringLiteral("../share/doc/rx240/README.html")}) {
        const QString path = QDir::cleanPath(program.filePath(candidate));
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

}  // namespace rx
