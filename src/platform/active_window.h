// Which application's window has the focus, followed without polling: the desktop tells us.
// X11: the root window's _NET_ACTIVE_WINDOW changes (PropertyNotify), then the window's
// WM_CLASS. Hyprland: its event socket. Desktops that tell programs nothing (GNOME on Wayland)
// have no watcher.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

namespace rx {

class ActiveWindowWatcher : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~ActiveWindowWatcher() override = default;

  signals:
    // The application of the window that has the focus now: its WM_CLASS class (or Wayland app
    // id) and its instance name (WM_CLASS's first part, "-name" of many X programs; empty on
    // Wayland). Both empty when no window has the focus or it names none.
    void activeApplication(const QString& appId, const QString& instance);
};

// The X server's, on display (":0"); nullptr when it cannot be opened.
std::unique_ptr<ActiveWindowWatcher> makeX11ActiveWindowWatcher(const std::string& display);

// Hyprland's, from its event socket (".socket2.sock" beside the request socket): its
// "activewindow>>CLASS,TITLE" lines. nullptr when the socket does not answer. The watcher
// stops when Hyprland closes the socket.
std::unique_ptr<ActiveWindowWatcher> makeHyprlandActiveWindowWatcher(const std::string& socketPath);

// sway's (and other compositors speaking its IPC), from SWAYSOCK: subscribed to "window"
// events, whose "focus" changes give the container's app_id, or an X window's class and
// instance. nullptr when the socket does not answer.
std::unique_ptr<ActiveWindowWatcher> makeSwayActiveWindowWatcher(const std::string& socketPath);

}  // namespace rx
