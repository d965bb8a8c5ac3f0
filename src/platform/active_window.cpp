/*
 * Watches which application has the input focus, and emits activeApplication with its class or app
 * id and, where there is one, its instance, but only when these differ from the pair reported
 * last. There are three backends: X11 via property notifications for _NET_ACTIVE_WINDOW on the
 * root window, Hyprland via its event socket's "activewindow>>" lines, and sway via i3-ipc framed
 * messages after a subscription to window events. Each is driven by a QSocketNotifier on its
 * descriptor, which is disabled once the peer goes away. The factories return nullptr when the
 * connection cannot be made.
 */
#include "platform/active_window.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace rx {

namespace {

// With only_if_exists 0 the server creates the atom if needed; a failed request yields
// XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// A property's bytes, at most limit of them.
std::vector<char> readProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                               xcb_atom_t type, uint32_t limit) {
    std::vector<char> out;
    // The length is asked for in 4-byte units, rounded up (limit 512 asks for 128, limit 4 for 1),
    // and the bytes kept are still cut to limit.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, name, type, 0, (limit + 3) / 4), nullptr);
    if (!reply) return out;
    const int length = xcb_get_property_value_length(reply);
    if (length > 0) {
        const char* data = static_cast<const char*>(xcb_get_property_value(reply));
        out.assign(data, data + std::min<int>(length, int(limit)));
    }
    std::free(reply);
    return out;
}

class X11ActiveWindowWatcher final : public ActiveWindowWatcher {
  public:
    explicit X11ActiveWindowWatcher(xcb_connection_t* c) : c_(c) {
        // The root of the first screen in the setup.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        active_ = atom(c_, "_NET_ACTIVE_WINDOW");
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Property-change events on the root are what report a new active window; the flush sends
        // the request at once.
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
        notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
    }
    ~X11ActiveWindowWatcher() override {
        // A pushed-back event is owned here until it is read, so it is freed before the connection
        // closes.
        std::free(pushBack_);
        xcb_disconnect(c_);
    }

  private:
    void readEvents() {
        // Answers read while asking for the window's class may bring events along: they are
        // queued, not readable on the socket, so they are taken here too.
        for (int round = 0; round < 8 && readRound(); ++round) {
        }
    }

    // One pass over what has come; true when an event was queued meanwhile.
    bool readRound() {
        bool changed = false;
        for (;;) {
            xcb_generic_event_t* event =
                pushBack_ ? std::exchange(pushBack_, nullptr) : xcb_poll_for_event(c_);
            if (!event) break;
            // Masking the top bit, which marks events sent by another client, lets those count
            // too.
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(event);
                // Several notifications in one pass still lead to a single lookup below.
                if (p->window == root_ && p->atom == active_) changed = true;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c_)) {
            // The X server went: nothing more will come.
            notifier_->setEnabled(false);
            return false;
        }
        if (!changed) return false;
        const auto [app, instance] = activeClass();
        if (app != last_ || instance != lastInstance_) {
            last_ = app;
            lastInstance_ = instance;
            emit activeApplication(app, instance);
        }
        // This takes only events already buffered by xcb, without reading the socket; the requests
        // made in activeClass can leave events there that the notifier will not report.
        xcb_generic_event_t* queued = xcb_poll_for_queued_event(c_);
        if (!queued) return false;
        // Looked at in the next round, as if it had just come.
        pushBack_ = queued;
        return true;
    }

    // WM_CLASS holds the instance and the class, each ending in a zero byte.
    std::pair<QString, QString> activeClass() {
        // _NET_ACTIVE_WINDOW holds one 4-byte window id; fewer bytes means there is no active
        // window.
        const std::vector<char> id = readProperty(c_, root_, active_, XCB_ATOM_WINDOW, 4);
        if (id.size() < 4) return {};
        xcb_window_t window = 0;
        std::memcpy(&window, id.data(), 4);
        if (window == XCB_WINDOW_NONE) return {};
        const std::vector<char> wmClass =
            readProperty(c_, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 512);
        // Example: "xterm\0XTerm\0" gives instance "xterm" and class "XTerm". Without any zero
        // byte, all bytes are the instance and the class is empty; the 512-byte cap can cut the
        // class short.
        const auto first = std::find(wmClass.begin(), wmClass.end(), '\0');
        const QString instance =
            QString::fromLocal8Bit(wmClass.data(), int(first - wmClass.begin()));
        if (first == wmClass.end()) return {QString(), instance};
        const auto second = std::find(first + 1, wmClass.end(), '\0');
        return {QString::fromLocal8Bit(&*first + 1, int(second - first - 1)), instance};
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_atom_t active_ = XCB_ATOM_NONE;
    QSocketNotifier* notifier_ = nullptr;
    QString last_;
    QString lastInstance_;
    xcb_generic_event_t* pushBack_ = nullptr;
};

}  // namespace

std::unique_ptr<ActiveWindowWatcher> makeX11ActiveWindowWatcher(const std::string& display) {
    // An empty display name passes nullptr, so xcb uses the DISPLAY environment variable.
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    return std::make_unique<X11ActiveWindowWatcher>(c);
}

namespace {

class HyprlandActiveWindowWatcher final : public ActiveWindowWatcher {
  public:
    explicit HyprlandActiveWindowWatcher(int fd) : fd_(fd) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { readLines(); });
    }
    ~HyprlandActiveWindowWatcher() override { ::close(fd_); }

  private:
    void readLines() {
        char chunk[4096];
        // Reads without blocking, at most 4096 bytes per notification; data still waiting makes
        // the notifier fire again.
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        // Zero means the peer closed the socket; EAGAIN and EINTR only mean there is nothing to
        // read now.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            // Hyprland went: nothing more will come.
            notifier_->setEnabled(false);
            return;
        }
        if (n < 0) return;
        buffer_.append(chunk, n);
        // Each complete line leaves the buffer; a partial line stays there for the next read.
        for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
            const QByteArray line = buffer_.left(end);
            buffer_.remove(0, end + 1);
            static const QByteArray kEvent = "activewindow>>";
            if (!line.startsWith(kEvent)) continue;
            // The class ends at the first comma; titles may hold commas of their own.
            const QByteArray rest = line.mid(kEvent.size());
            const qsizetype comma = rest.indexOf(',');
            const QString app = QString::fromUtf8(comma < 0 ? rest : rest.left(comma));
            if (app == last_) continue;
            last_ = app;
            emit activeApplication(app, QString());
        }
        // A line longer than any event: dropped rather than kept growing.
        if (buffer_.size() > kMaxLine) buffer_.clear();
    }

    static constexpr qsizetype kMaxLine = 64 * 1024;
    int fd_;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray buffer_;
    QString last_;
};

}  // namespace

// A connection to a compositor's local socket; -1 when it does not answer.
static int connectTo(const std::string& socketPath);

std::unique_ptr<ActiveWindowWatcher> makeHyprlandActiveWindowWatcher(
    const std::string& socketPath) {
    const int fd = connectTo(socketPath);
    if (fd < 0) return nullptr;
    return std::make_unique<HyprlandActiveWindowWatcher>(fd);
}

namespace {

// An i3-ipc header is the 6 magic bytes, a 4-byte payload length and a 4-byte type, in host byte
// order; events have the high bit set, and 3 is the window event.
constexpr char kI3Magic[] = "i3-ipc";
constexpr size_t kI3Header = 14;
constexpr uint32_t kSubscribe = 2;
constexpr uint32_t kWindowEvent = 0x80000003;
// Far more than any window event; a bound for a stream that went wrong.
constexpr uint32_t kMaxI3Payload = 4 * 1024 * 1024;

class SwayActiveWindowWatcher final : public ActiveWindowWatcher {
  public:
    explicit SwayActiveWindowWatcher(int fd) : fd_(fd) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { readMessages(); });
    }
    ~SwayActiveWindowWatcher() override { ::close(fd_); }

  private:
    void stop() { notifier_->setEnabled(false); }

    void readMessages() {
        char chunk[8192];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return stop();
        if (n < 0) return;
        buffer_.append(chunk, n);
        // Each complete message is taken off the front; a short header waits for more bytes.
        while (buffer_.size() >= qsizetype(kI3Header)) {
            // A buffer that does not start with the magic cannot be resynchronised, so reading
            // stops for good.
            if (!buffer_.startsWith(kI3Magic)) return stop();  // not sway's framing
            uint32_t length = 0, type = 0;
            std::memcpy(&length, buffer_.constData() + 6, 4);
            std::memcpy(&type, buffer_.constData() + 10, 4);
            if (length > kMaxI3Payload) return stop();
            // The payload has not all come yet; the header stays for the next read.
            if (buffer_.size() < qsizetype(kI3Header + length)) return;
            const QByteArray payload = buffer_.mid(kI3Header, length);
            buffer_.remove(0, qsizetype(kI3Header + length));
            // Replies, the subscription's included, and other events are dropped.
            if (type == kWindowEvent) windowEvent(payload);
        }
    }

    void windowEvent(const QByteArray& payload) {
        const QJsonObject event = QJsonDocument::fromJson(payload).object();
        // Only focus changes count; other window changes, such as a new title, are ignored.
        if (event.value("change").toString() != QLatin1String("focus")) return;
        const QJsonObject container = event.value("container").toObject();
        const QJsonObject x = container.value("window_properties").toObject();
        // A Wayland window's app id, else an X window's class and instance.
        QString app = container.value("app_id").toString();
        const QString instance = x.value("instance").toString();
        if (app.isEmpty()) app = x.value("class").toString();
        if (app == last_ && instance == lastInstance_) return;
        last_ = app;
        lastInstance_ = instance;
        emit activeApplication(app, instance);
    }

    int fd_;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray buffer_;
    QString last_, lastInstance_;
};

}  // namespace

static int connectTo(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a terminating zero, which the zeroed address supplies; an empty
    // path is refused.
    if (socketPath.empty() || socketPath.size() >= sizeof(address.sun_path)) return -1;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    // SOCK_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::unique_ptr<ActiveWindowWatcher> makeSwayActiveWindowWatcher(const std::string& socketPath) {
    const int fd = connectTo(socketPath);
    if (fd < 0) return nullptr;
    // The subscription message is the magic, a length of 10 for the JSON array, type 2 and the
    // payload, in host byte order as readMessages expects.
    const QByteArray payload = "[\"window\"]";
    QByteArray message(kI3Magic, 6);
    const uint32_t length = uint32_t(payload.size()), type = kSubscribe;
    message.append(reinterpret_cast<const char*>(&length), 4);
    message.append(reinterpret_cast<const char*>(&type), 4);
    message.append(payload);
    // With MSG_NOSIGNAL a closed peer gives an error instead of SIGPIPE; a partial send counts as
    // a failure too.
    if (::send(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL) !=
        ssize_t(message.size())) {
        ::close(fd);
        return nullptr;
    }
    // sway's answer to the subscription comes first and is passed over with the other replies.
    return std::make_unique<SwayActiveWindowWatcher>(fd);
}

}  // namespace rx
