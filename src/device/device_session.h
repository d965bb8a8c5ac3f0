// The window's connection to the mouse, without widgets: discovery and the handshake, the
// listener and its notices, the mouse that is there but cannot be opened, and Apply with the
// device image it keeps between Applies.
#pragma once

#include <QString>
#include <string>

#include "device/apply.h"
#include "device/device_link.h"
#include "device/listener.h"
#include "device/notice_delivery.h"
#include "device/notices.h"

namespace rx {

class Messages;
class Notifier;
class ProfileDocument;

class DeviceSession {
  public:
    // onNotice gets the mouse's notices (on the UI thread) and those the session gives itself.
    DeviceSession(HidBackend& backend, Messages& messages, Notifier* notifier,
                  NoticeHandler onNotice);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // At start-up: finds the mouse and shakes hands, then starts the listener, which sleeps
    // until the mouse is connected. False when the mouse was not found at all (a mouse found
    // but not openable has been reported here already): the caller says so its own way.
    bool start();
    // After an arrival or removal: finds the mouse again and shakes hands. Missing: it has said
    // so (a notice, or the node that cannot be opened).
    enum class Found { Connected, HandshakeFailed, Missing };
    Found rediscover();
    // A click while not connected: the reason again, as a balloon.
    void remindNotConnected();
    // Sends the document's profile to the mouse and saves it into folder.
    void apply(ProfileDocument& document, const QString& folder);
    // The same for a switch of profiles: only what differs from the last send of this
    // connection goes to the mouse.
    void applyChanged(ProfileDocument& document, const QString& folder);
    // The mouse may have lost what it was sent (the computer slept): the next send is whole.
    void forgetSent() { image_.sent = false; }
    // Clean-up: the listener ends and every handle is closed.
    void stop();

    bool connected() const { return link_.connected(); }
    DeviceLink& link() { return link_; }
    Listener& listener() { return listener_; }

  private:
    using Sender = bool (*)(DeviceLink&, DeviceImage&, const ProfileState&, const ApplyFiles&,
                            Messages&);
    void send(ProfileDocument& document, const QString& folder, Sender sender);
    // The mouse is there but could not be opened: says so (a balloon and a message, once per
    // arrival; again: the balloon only). False when that was not the trouble.
    bool reportOpenFailure(bool again = false);

    Messages& messages_;
    Notifier* notifier_;
    NoticeHandler onNotice_;
    DeviceLink link_;
    DeviceImage image_;
    NoticeDelivery delivery_;
    Listener listener_;
    std::string reportedOpenFailure_;
};

}  // namespace rx
