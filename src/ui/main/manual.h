// The manual that the address under the window opens: the README as HTML, installed in
// share/doc/rx240, or beside the executable in doc/ when run from the build folder.
#pragma once

#include <QString>

namespace rx {

// The manual's file for the program in programFolder; empty when there is none.
QString manualFile(const QString& programFolder);

}  // namespace rx
