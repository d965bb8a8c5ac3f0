// Which application has the focus on GNOME Shell, told by our Shell extension: on Wayland the
// Shell tells no program, so the extension (installed in share/gnome-shell/extensions) watches
// the focused window and calls windowActivated(class, instance) on /org/rx240/FocusWatch of the
// configurator's bus name, once when that name appears and at every change. Calls that do not
// come from the Shell's own connection are refused.
#pragma once

#include <QDBusConnection>
#include <memory>

#include "platform/active_window.h"

namespace rx {

inline constexpr char kGnomeExtensionUuid[] = RX_GNOME_EXTENSION_UUID;

// What the Shell on the bus says of our extension. Missing also where no Shell answers.
enum class GnomeExtension { Missing, Installed, Enabled };
GnomeExtension gnomeExtensionState(const QDBusConnection& bus);

// The watcher's object on bus, the connection that owns (or is about to own) the configurator's
// bus name; nullptr when the object cannot be put there. Every question waits a second at most.
std::unique_ptr<ActiveWindowWatcher> makeGnomeShellActiveWindowWatcher(const QDBusConnection& bus);

}  // namespace rx
