// A request and its answer over a compositor's local socket, with a deadline on every step:
// a compositor that hangs costs the caller a second at most, never the program.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace rx {

inline constexpr std::chrono::milliseconds kIpcTimeout{1000};

class IpcSocket {
  public:
    // Connected at once or not at all (a full backlog or a missing socket is no connection).
    explicit IpcSocket(const std::string& path, std::chrono::milliseconds timeout = kIpcTimeout);
    ~IpcSocket();
    IpcSocket(const IpcSocket&) = delete;
    IpcSocket& operator=(const IpcSocket&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool writeAll(const std::string& data);
    // Exactly size bytes, or nothing when the peer closes or the deadline passes.
    std::optional<std::string> readExactly(size_t size);
    // Up to the peer's end of the stream (at most limit bytes).
    std::optional<std::string> readToEnd(size_t limit = 1 << 20);

  private:
    bool wait(short events);

    int fd_ = -1;
    std::chrono::steady_clock::time_point deadline_;
};

// Whether path is a socket that accepts a connection now.
bool socketAnswers(const std::string& path);

}  // namespace rx
