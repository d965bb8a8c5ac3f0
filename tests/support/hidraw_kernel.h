// A stand-in of the kernel behind hidraw nodes, written from drivers/hid/hidraw.c and usbhid's
// raw request and output functions, for the backend's calls (HidrawCalls):
// - every open file has its own ring of 64 slots, so at most 63 reports wait; a report that
//   finds the ring full is dropped (the newest goes), and each open file gets its own copy;
// - read hands out one report as the device sent it (unnumbered input without an id byte),
//   EAGAIN on an empty queue when non-blocking, and EIO once the device is gone and the queue
//   is empty;
// - poll always gives POLLOUT, POLLIN while reports wait, POLLERR and POLLHUP once gone;
// - the feature ioctls and write take byte 0 as the report id; for id 0 usbhid leaves it out of
//   what goes to the device and counts it in the result; get feature keeps the id in byte 0 and
//   puts the report after it; all fail with ENODEV once the device is gone.
// What the device receives is recorded as lines ("SET_REPORT feature 0: 01 02", "OUT: ..").
#pragma once

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/hidraw_backend.h"

namespace rx::test {

class HidrawKernel : public HidrawCalls {
  public:
    using Bytes = std::vector<uint8_t>;
    static constexpr size_t kRingSlots = 64;         // HIDRAW_BUFFER_SIZE
    static constexpr size_t kMaxBufferSize = 16384;  // HID_MAX_BUFFER_SIZE

    struct Device {
        Bytes descriptor;
        bool exists = true;
        bool outEndpoint = true;        // without one, writes go as SET_REPORT output
        Bytes featureAnswer;            // what GET_REPORT returns, as the device sends it
        std::vector<std::string> wire;  // what reached the device
        int locker = -1;                // the open file holding flock, -1 none
    };

    // A node at path for a device with this report descriptor.
    Device& addNode(const std::string& path, Bytes descriptor) {
        std::lock_guard lock(mutex_);
        auto& d = devices_[path];
        d = std::make_shared<Device>();
        d->descriptor = std::move(descriptor);
        return *d;
    }

    // The device sends an input report (numbered ones with their id first): every open file
    // of the node gets a copy, unless its ring is full.
    void inputReport(const std::string& path, const Bytes& report) {
        std::lock_guard lock(mutex_);
        for (auto& [fd, file] : files_) {
            if (file.path != path) continue;
            if (file.queue.size() + 1 < kRingSlots) file.queue.push_back(report);
        }
    }

    void unplug(const std::string& path) {
        std::lock_guard lock(mutex_);
        if (auto d = device(path)) d->exists = false;
    }

    // Reports waiting on one open file; -1 when fd is not ours.
    int queued(int fd) const {
        std::lock_guard lock(mutex_);
        auto it = files_.find(fd);
        return it == files_.end() ? -1 : static_cast<int>(it->second.queue.size());
    }
    int openFiles() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(files_.size());
    }

    int open(const char* path, int flags) override {
        std::lock_guard lock(mutex_);
        auto d = device(path);
        if (!d || !d->exists) {
            errno = ENODEV;
            if (!d) errno = ENOENT;
            return -1;
        }
        // A real descriptor keeps the numbers apart from every other open file.
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return -1;
        files_[fd] = File{path, flags, {}};
        return fd;
    }

    int close(int fd) override {
        {
            std::lock_guard lock(mutex_);
            auto it = files_.find(fd);
            if (it != files_.end()) {
                if (auto d = device(it->second.path); d && d->locker == fd) d->locker = -1;
                files_.erase(it);
            }
        }
        return ::close(fd);
    }

    int ioctl(int fd, unsigned long request, void* argument) override {
        std::lock_guard lock(mutex_);
        File* file = fileOf(fd);
        if (!file) return ::ioctl(fd, request, argument);
        auto d = device(file->path);
        if (!d->exists) return fail(ENODEV);
        if (request == HIDIOCGRDESCSIZE) {
            *static_cast<int*>(argument) = static_cast<int>(d->descriptor.size());
            return 0;
        }
        if (request == HIDIOCGRDESC) {
            auto* out = static_cast<hidraw_report_descriptor*>(argument);
            if (out->size > HID_MAX_DESCRIPTOR_SIZE) return fail(EINVAL);
            std::copy_n(d->descriptor.begin(), std::min<size_t>(out->size, d->descriptor.size()),
                        out->value);
            return 0;
        }
        const size_t length = _IOC_SIZE(request);
        auto* buffer = static_cast<uint8_t*>(argument);
        if (request == HIDIOCSFEATURE(length)) {
            if (length < 2 || length > kMaxBufferSize) return fail(EINVAL);
            return setReport(*d, "feature", buffer, length);
        }
        if (request == HIDIOCGFEATURE(length)) {
            if (length < 2 || length > kMaxBufferSize) return fail(EINVAL);
            const uint8_t id = buffer[0];
            // usbhid: byte 0 keeps the report number; for number 0 the answer goes after it.
            const size_t skip = id == 0 ? 1 : 0;
            const size_t n = std::min(length - skip, d->featureAnswer.size());
            std::copy_n(d->featureAnswer.begin(), n, buffer + skip);
            d->wire.push_back("GET_REPORT feature " + std::to_string(id));
            return static_cast<int>(n + skip);
        }
        return fail(ENOTTY);
    }

    ssize_t read(int fd, void* buffer, size_t length) override {
        std::unique_lock lock(mutex_);
        File* file = fileOf(fd);
        if (!file) {
            lock.unlock();
            return ::read(fd, buffer, length);
        }
        if (file->queue.empty()) {
            if (!device(file->path)->exists) return fail(EIO);
            // Blocking on an empty queue would hang a test: the backend polls first.
            return fail(EAGAIN);
        }
        const Bytes report = std::move(file->queue.front());
        file->queue.pop_front();
        const size_t n = std::min(length, report.size());
        std::memcpy(buffer, report.data(), n);
        return static_cast<ssize_t>(n);
    }

    ssize_t write(int fd, const void* buffer, size_t length) override {
        std::unique_lock lock(mutex_);
        File* file = fileOf(fd);
        if (!file) {
            lock.unlock();
            return ::write(fd, buffer, length);
        }
        auto d = device(file->path);
        if (!d->exists) return fail(ENODEV);
        if (length < 2 || length > kMaxBufferSize) return fail(EINVAL);
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        // Without an interrupt OUT endpoint usbhid falls back to SET_REPORT.
        if (!d->outEndpoint) return setReport(*d, "output", bytes, length);
        const size_t skip = bytes[0] == 0 ? 1 : 0;
        d->wire.push_back("OUT: " + hex(bytes + skip, length - skip));
        return static_cast<ssize_t>(length);
    }

    int poll(pollfd* fds, nfds_t count, int timeoutMs) override {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            int ready = 0;
            for (nfds_t i = 0; i < count; ++i) {
                fds[i].revents = 0;
                short mask = 0;
                bool ours = false;
                {
                    std::lock_guard lock(mutex_);
                    if (File* file = fileOf(fds[i].fd)) {
                        ours = true;
                        mask = POLLOUT | POLLWRNORM;
                        if (!file->queue.empty()) mask |= POLLIN | POLLRDNORM;
                        if (!device(file->path)->exists) mask |= POLLERR | POLLHUP;
                    }
                }
                if (ours) {
                    fds[i].revents = static_cast<short>(mask & (fds[i].events | POLLERR | POLLHUP));
                } else {
                    pollfd other = fds[i];
                    if (::poll(&other, 1, 0) > 0) fds[i].revents = other.revents;
                }
                ready += fds[i].revents != 0;
            }
            if (ready > 0) return ready;
            if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int flock(int fd, int operation) override {
        std::lock_guard lock(mutex_);
        File* file = fileOf(fd);
        if (!file) return ::flock(fd, operation);
        auto d = device(file->path);
        if (operation & LOCK_UN) {
            if (d->locker == fd) d->locker = -1;
            return 0;
        }
        if (d->locker != -1 && d->locker != fd) return fail(EWOULDBLOCK);
        d->locker = fd;
        return 0;
    }

    static std::string hex(const uint8_t* bytes, size_t n) {
        std::string out;
        char b[4];
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(b, sizeof b, i ? " %02x" : "%02x", bytes[i]);
            out += b;
        }
        return out;
    }

  private:
    struct File {
        std::string path;
        int flags = 0;
        std::deque<Bytes> queue;
    };

    static int fail(int error) {
        errno = error;
        return -1;
    }

    int setReport(Device& d, const char* type, const uint8_t* bytes, size_t length) {
        const uint8_t id = bytes[0];
        const size_t skip = id == 0 ? 1 : 0;
        d.wire.push_back("SET_REPORT " + std::string(type) + " " + std::to_string(id) + ": " +
                         hex(bytes + skip, length - skip));
        return static_cast<int>(length);
    }

    std::shared_ptr<Device> device(const std::string& path) const {
        auto it = devices_.find(path);
        return it == devices_.end() ? nullptr : it->second;
    }
    File* fileOf(int fd) {
        auto it = files_.find(fd);
        return it == files_.end() ? nullptr : &it->second;
    }

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Device>> devices_;
    std::map<int, File> files_;
};

}  // namespace rx::test
