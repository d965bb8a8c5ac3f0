// A compositor's local socket played by the test: a thread accepts each connection and hands it
// to the stand-in's handler, one at a time, until the stand-in ends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace rx::test {

class SocketStandIn {
  public:
    using Handler = std::function<void(int fd)>;

    SocketStandIn(std::string path, Handler handler)
        : path_(std::move(path)), handler_(std::move(handler)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path and its terminating zero must fit in sun_path (108 bytes on Linux), so a
        // 108-character path is refused; address was zeroed, which supplies that zero.
        if (path_.size() >= sizeof(address.sun_path)) return;
        std::memcpy(address.sun_path, path_.data(), path_.size());
        ::unlink(path_.c_str());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The stop pipe is what wakes serve() for the destructor, since poll in serve() never
        // times out.
        if (::pipe2(stop_, O_CLOEXEC) != 0 ||
            ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener_, 8) != 0) {
            ::close(listener_);
            listener_ = -1;
            return;
        }
        // The thread is started last, only once everything else succeeded, so the destructor's
        // joinable() check tells whether anyone reads the stop pipe.
        thread_ = std::thread([this] { serve(); });
    }
    ~SocketStandIn() {
        if (thread_.joinable()) {
            // The stop byte is seen only between connections: a handler still running must return
            // before join() does.
            const char byte = 0;
            [[maybe_unused]] ssize_t n = ::write(stop_[1], &byte, 1);
            thread_.join();
        }
        if (listener_ >= 0) ::close(listener_);
        for (int fd : stop_)
            if (fd >= 0) ::close(fd);
        ::unlink(path_.c_str());
    }
    SocketStandIn(const SocketStandIn&) = delete;
    SocketStandIn& operator=(const SocketStandIn&) = delete;

    bool up() const { return listener_ >= 0; }
    const std::string& path() const { return path_; }

    // Reads exactly size bytes from fd; false when the peer closed first.
    static bool readExactly(int fd, void* data, size_t size) {
        auto* bytes = static_cast<char*>(data);
        while (size > 0) {
            // recv may return fewer bytes than asked, e.g. 5 then 3 of 8, so it loops; 0 means the
            // peer closed, and below 0 is an error.
            const ssize_t n = ::recv(fd, bytes, size, 0);
            if (n <= 0) return false;
            bytes += n;
            size -= size_t(n);
        }
        return true;
    }
    static void writeAll(int fd, const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return rather than SIGPIPE
            // ending the test program; writeAll then just stops.
            const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += size_t(n);
        }
    }

  private:
    void serve() {
        for (;;) {
            pollfd fds[] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            // An interrupted or failed poll waits again.
            if (::poll(fds, 2, -1) < 0) continue;
            // When a stop and a connection are both ready, the stop wins and the pending
            // connection is never handed over.
            if (fds[1].revents) return;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            handler_(fd);
            ::close(fd);
        }
    }

    std::string path_;
    Handler handler_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace rx::test
