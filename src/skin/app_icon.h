// The program's icon picture, for the window and the notification area.
#pragma once

#include <QIcon>

namespace rx {

// Where the icon's picture comes from: our own, drawn when the resource is missing.
QIcon applicationIcon();

}  // namespace rx
