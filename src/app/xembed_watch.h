// XEmbedWatch: what the X server tells of an XEmbed tray that starts and of the icon's window
// in it.
#pragma once

#include <qwindowdefs.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <functional>

namespace rx {

// The X server's side of an XEmbed tray: a tray that starts announces itself with a MANAGER
// message to the root window, and the icon's window is placed once the tray has taken it in and
// shown it. Only the event's layout is read here; which selection it was is left to Qt's own
// look at the tray selection, so no X library needs linking.
class XEmbedWatch : public QAbstractNativeEventFilter {
  public:
    std::function<void()> trayMayHaveCome;
    std::function<void()> iconShown;  // drawn in its place: exposed once taken in
    std::function<void()> iconMoved;
    WId iconWindow = 0;
    bool takenIn = false;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override;

  private:
    static bool ourWindow(WId id);
};

}  // namespace rx
