// The program's icon picture, for the window and the notification area.
#pragma once

#include <QIcon>

namespace rx {

// Where the icon's picture comes from: our own, drawn when the resource is missing.
QIcon applicationIcon();

// The icon in the notification area: the mouse alone in the maker's red, edged in white, with
// no plate, so that it stands out on dark panels (GNOME's top bar) and light ones alike.
QIcon trayIcon();

}  // namespace rx
