#include "device/device_session.h"

#include "device/notifier.h"
#include "platform/messages.h"
#include "profile/profile_document.h"

namespace rx {

DeviceSession::DeviceSession(HidBackend& backend, Messages& messages, Notifier* notifier,
                             NoticeHandler onNotice)
    : messages_(messages),
      notifier_(notifier),
      onNotice_(std::move(onNotice)),
      link_(backend, messages),
      delivery_([this](int code, int value) { onNotice_(code, value); }),
      listener_(link_, delivery_) {
    link_.setNoticeHandler([this](int code, int value) { onNotice_(code, value); });
}

DeviceSession::~DeviceSession() {
    stop();
}

bool DeviceSession::start() {
    image_.sent = false;
    bool found = true;
    if (link_.discover()) {
        link_.handshake();
    } else {
        found = reportOpenFailure();
        link_.setConnected(false);
    }
    // The listener sleeps until the mouse is connected; starting it now costs nothing.
    listener_.start();
    return found;
}

DeviceSession::Found DeviceSession::rediscover() {
    // Another connection: what the last one was sent is not known to be there any more.
    image_.sent = false;
    if (!link_.discover()) {
        if (!reportOpenFailure()) onNotice_(kNoticeNotDetected, 0);
        link_.setConnected(false);
        return Found::Missing;
    }
    reportedOpenFailure_.clear();
    return link_.handshake() ? Found::Connected : Found::HandshakeFailed;
}

void DeviceSession::remindNotConnected() {
    // The mouse that is there but cannot be opened is told again, as a balloon.
    if (!link_.openFailure() || !reportOpenFailure(true)) onNotice_(kNoticeNotDetected, 0);
}

bool DeviceSession::reportOpenFailure(bool again) {
    const auto& failure = link_.openFailure();
    if (!failure) {
        reportedOpenFailure_.clear();
        return false;
    }
    // Once per arrival: the mouse's nodes arrive one by one, and each arrival finds it again.
    const std::string text = openFailureText(*failure);
    if (text == reportedOpenFailure_ && !again) return true;
    reportedOpenFailure_ = text;
    if (notifier_) notifier_->notify(Balloon{text, "RX-240", kMinBalloonMs});
    if (!again) messages_.show(text, "Warning");
    return true;
}

void DeviceSession::apply(ProfileDocument& document, const QString& folder) {
    send(document, folder, Apply);
}

void DeviceSession::applyChanged(ProfileDocument& document, const QString& folder) {
    send(document, folder, ApplyChanged);
}

void DeviceSession::send(ProfileDocument& document, const QString& folder, Sender sender) {
    if (!link_.connected()) return;
    const bool saved = sender(link_, image_, document.state(),
                              {folder, &document.strIni(), &document.captions()}, messages_);
    document.commit();
    // A name left empty is saved as the button's function: the window shows what was saved.
    if (saved) document.reloadCaptions();
}

void DeviceSession::stop() {
    listener_.stop();
    link_.close();
}

}  // namespace rx
