// Which application has the focus on KDE Plasma (Wayland or X11), told by KWin itself: KWin
// shows the focus to its own scripts only, so we hand it a small script of ours over its D-Bus
// scripting interface (org.kde.KWin /Scripting, loadScript then the script object's run). The
// script listens to the active window changing (Plasma 6: workspace.windowActivated, Plasma 5:
// workspace.clientActivated) and calls back our object /org/rx240/FocusWatch with the window's
// resourceClass and resourceName, once at start for the current one. Calls that do not come from
// KWin are refused. The script is unloaded and its file removed when the watcher goes.
#pragma once

#include <memory>
#include <string>

#include "platform/active_window.h"

namespace rx {

// KWin's, on the session bus at busAddress (the watcher keeps a connection of its own, and its
// callbacks come through the Qt event loop of the thread that made it). nullptr when KWin's
// scripting does not answer there; every call waits a second at most.
std::unique_ptr<ActiveWindowWatcher> makeKWinActiveWindowWatcher(const std::string& busAddress);

}  // namespace rx
