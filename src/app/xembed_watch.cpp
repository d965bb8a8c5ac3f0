/*
 * Watches the X server's events through Qt's native event filter and turns them into callbacks,
 * consuming none of them. A client message to a window that is not one of this application's hints
 * that a tray may have started. A reparent of iconWindow sets takenIn. After that, expose and
 * configure events of that window report it shown or moved.
 */
#include "app/xembed_watch.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define RX_TRAY_XCB 1
#endif

namespace rx {

bool XEmbedWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
#ifdef RX_TRAY_XCB
    // Only XCB events are read; any other platform's event passes untouched.
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The 0x80 bit marks an event sent by another client with SendEvent, as a tray's announcement
    // is, so it is masked off before the type is compared.
    switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (!ourWindow(m->window) && trayMayHaveCome) trayMayHaveCome();
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* r = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            if (iconWindow && r->window == iconWindow) takenIn = true;
            break;
        }
        case XCB_EXPOSE: {
            const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
            if (iconWindow && e->window == iconWindow && takenIn && iconShown) iconShown();
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (iconWindow && c->window == iconWindow && takenIn && iconMoved) iconMoved();
            break;
        }
        default:
            break;
    }
#else
    (void)type;
    (void)message;
#endif
    return false;
}

bool XEmbedWatch::ourWindow(WId id) {
    const auto windows = QGuiApplication::allWindows();
    // A window without a native handle is skipped, so asking for its winId creates no X window
    // here.
    return std::any_of(windows.begin(), windows.end(),
                       [id](QWindow* w) { return w->handle() && w->winId() == id; });
}

}  // namespace rx
