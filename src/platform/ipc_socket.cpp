/*
 * Wraps a non-blocking Unix stream socket that has one deadline, fixed when it is constructed.
 * Every wait for readiness polls only for the time left until that deadline, so all steps together
 * are bounded by it. The constructor connects at once or leaves fd_ at -1, and every later
 * operation then fails at once. writeAll, readExactly and readToEnd loop on send or recv: they
 * retry on EINTR, poll on EAGAIN and give up on any other result.
 */
#include "platform/ipc_socket.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace rx {

IpcSocket::IpcSocket(const std::string& path, std::chrono::milliseconds timeout)
    : deadline_(std::chrono::steady_clock::now() + timeout) {
    sockaddr_un address{};
    // The address is zero-filled and the path must be shorter than sun_path, so the copied path
    // always keeps a terminating zero.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return;
    // There is no waiting for a connect still in progress: any nonzero result closes the socket
    // and leaves fd_ at -1.
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

IpcSocket::~IpcSocket() {
    if (fd_ >= 0) ::close(fd_);
}

bool IpcSocket::wait(short events) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    // A deadline that has already passed fails here, before any call to poll; a negative timeout
    // would make poll wait without limit.
    if (left.count() <= 0) return false;
    pollfd p{fd_, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, int(left.count()));
    } while (n < 0 && errno == EINTR);
    // A timeout (0) and an error (-1) both return false.
    return n > 0;
}

bool IpcSocket::writeAll(const std::string& data) {
    if (fd_ < 0) return false;
    size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL makes writing to a peer that has closed return an error instead of raising
        // SIGPIPE.
        const ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!wait(POLLOUT)) return false;
        } else {
            // A zero-byte send or any other error ends the write with failure.
            return false;
        }
    }
    return true;
}

std::optional<std::string> IpcSocket::readExactly(size_t size) {
    if (fd_ < 0) return std::nullopt;
    std::string data(size, '\0');
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd_, data.data() + done, size - done, 0);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!wait(POLLIN)) return std::nullopt;
        } else {
            // recv returning 0 means the peer closed before size bytes arrived.
            return std::nullopt;
        }
    }
    return data;
}

std::optional<std::string> IpcSocket::readToEnd(size_t limit) {
    if (fd_ < 0) return std::nullopt;
    std::string data;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
        if (n > 0) {
            data.append(buffer, size_t(n));
            // Checked after each append: an answer of exactly limit bytes passes, while one byte
            // more gives nothing.
            if (data.size() > limit) return std::nullopt;
        } else if (n == 0) {
            // The peer closing the stream is the only way this loop succeeds.
            return data;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN) {
            if (!wait(POLLIN)) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
}

bool socketAnswers(const std::string& path) {
    // The temporary socket closes in its destructor as soon as the check is done.
    return IpcSocket(path).connected();
}

}  // namespace rx
