#include "platform/hidraw_backend.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/hid_descriptor.h"

namespace rx {

namespace {

// The kernel caps descriptors at 4 KiB; anything much larger is not a descriptor.
constexpr size_t kMaxDescriptorBytes = 64 * 1024;
constexpr size_t kMaxUeventBytes = 64 * 1024;
// No report is longer than 65535 bytes, so one read never needs more.
constexpr size_t kMaxReadBytes = 0x10000;
// The feature ioctls encode the length in the 14-bit size field of the request number.
constexpr size_t kMaxIoctlLength = _IOC_SIZEMASK;

class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Reads at most limit bytes; nullopt when the file cannot be opened or read.
std::optional<std::vector<uint8_t>> readFile(const std::string& path, size_t limit) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::nullopt;
    std::vector<uint8_t> data;
    uint8_t chunk[4096];
    while (data.size() < limit) {
        const size_t want = std::min(sizeof chunk, limit - data.size());
        const ssize_t n = ::read(fd.get(), chunk, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        data.insert(data.end(), chunk, chunk + n);
    }
    return data;
}

// A hidraw node's descriptor, closed through the calls that opened it.
class NodeFd {
  public:
    NodeFd(std::shared_ptr<HidrawCalls> calls, int fd) : calls_(std::move(calls)), fd_(fd) {}
    NodeFd(NodeFd&& other) noexcept : calls_(other.calls_), fd_(other.release()) {}
    NodeFd(const NodeFd&) = delete;
    NodeFd& operator=(const NodeFd&) = delete;
    NodeFd& operator=(NodeFd&&) = delete;
    ~NodeFd() {
        if (fd_ >= 0) calls_->close(fd_);
    }
    int get() const { return fd_; }
    HidrawCalls& calls() const { return *calls_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    std::shared_ptr<HidrawCalls> calls_;
    int fd_;
};

std::string nodeName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "hidraw12" -> 12; anything else is not a hidraw node.
std::optional<unsigned> hidrawNumber(const std::string& name) {
    static constexpr std::string_view kPrefix = "hidraw";
    if (name.size() <= kPrefix.size() || name.size() > kPrefix.size() + 9) return std::nullopt;
    if (name.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
    unsigned number = 0;
    for (size_t i = kPrefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        number = number * 10 + static_cast<unsigned>(name[i] - '0');
    }
    return number;
}

std::optional<uint32_t> parseHex(std::string_view text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (const char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value << 4 | digit;
    }
    return value;
}

std::optional<bool> descriptorUsesReportIds(std::span<const uint8_t> bytes) {
    const auto parsed = parseReportDescriptor(bytes);
    if (!parsed) return std::nullopt;
    return parsed->inputNumbered;
}

// Whether the node's reports carry an id byte. Asks the open node first; sysfs covers nodes
// that do not answer the ioctls.
std::optional<bool> nodeUsesReportIds(const NodeFd& fd, const std::string& path,
                                      const std::string& sysRoot) {
    int size = 0;
    if (fd.calls().ioctl(fd.get(), HIDIOCGRDESCSIZE, &size) >= 0 && size > 0 &&
        size <= HID_MAX_DESCRIPTOR_SIZE) {
        hidraw_report_descriptor descriptor{};
        descriptor.size = static_cast<__u32>(size);
        if (fd.calls().ioctl(fd.get(), HIDIOCGRDESC, &descriptor) >= 0)
            return descriptorUsesReportIds({descriptor.value, static_cast<size_t>(size)});
    }
    const auto bytes =
        readFile(sysRoot + "/class/hidraw/" + nodeName(path) + "/device/report_descriptor",
                 kMaxDescriptorBytes);
    if (!bytes) return std::nullopt;
    return descriptorUsesReportIds(*bytes);
}

// Reads one report, id byte first. Returns the bytes stored, 0 when nothing was waiting after
// all, -1 when the node is gone (read gives EIO once the queue is empty).
int readReport(const NodeFd& fd, bool numbered, uint8_t* report, size_t length) {
    uint8_t* dst = report;
    size_t capacity = length;
    uint8_t sink;
    if (!numbered) {
        // hidraw hands out input reports as the device sent them: an unnumbered one has no
        // id byte, so it is put back here.
        report[0] = 0;
        dst = report + 1;
        capacity = length - 1;
        if (capacity == 0) {
            // Still take the report off the queue; only its id fits.
            dst = &sink;
            capacity = 1;
        }
    }
    capacity = std::min(capacity, kMaxReadBytes);
    ssize_t n;
    do {
        n = fd.calls().read(fd.get(), dst, capacity);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    if (n == 0) return -1;  // hidraw never gives end of file; take it as gone all the same
    if (numbered) return static_cast<int>(n);
    return dst == &sink ? 1 : static_cast<int>(n) + 1;
}

// What usbhid does with the report id byte, which the hidraw documentation describes otherwise
// (the code is what runs, and the tests hold us to it):
// - set feature and write: byte 0 is the report id also for unnumbered reports; usbhid leaves
//   a 0 out of what goes to the device and counts it in the result all the same;
// - get feature: byte 0 keeps the report id, the report follows from byte 1, and the result
//   counts the id byte, also for unnumbered reports;
// - read: input reports come as the device sent them, so unnumbered ones without an id byte.
// An unplugged node polls POLLHUP and POLLERR, reads EIO once its queue is empty, and its
// ioctls and writes fail with ENODEV.
class HidrawDevice : public HidDevice {
  public:
    HidrawDevice(NodeFd fd, bool numbered) : fd_(std::move(fd)), numbered_(numbered) {}

    bool setFeature(const uint8_t* report, size_t length) override {
        if (report == nullptr || length == 0 || length > kMaxIoctlLength) return false;
        int r;
        do {
            r = fd_.calls().ioctl(fd_.get(), HIDIOCSFEATURE(length), const_cast<uint8_t*>(report));
        } while (r < 0 && errno == EINTR);
        return r >= 0;
    }

    bool getFeature(uint8_t* report, size_t length) override {
        if (report == nullptr || length == 0 || length > kMaxIoctlLength) return false;
        int r;
        do {
            r = fd_.calls().ioctl(fd_.get(), HIDIOCGFEATURE(length), report);
        } while (r < 0 && errno == EINTR);
        return r > 0;
    }

    bool writeOutput(const uint8_t* report, size_t length) override {
        if (report == nullptr || length == 0) return false;
        ssize_t n;
        do {
            n = fd_.calls().write(fd_.get(), report, length);
        } while (n < 0 && errno == EINTR);
        return n >= 0 && static_cast<size_t>(n) == length;
    }

    int readInput(uint8_t* report, size_t length, int timeoutMs) override {
        if (report == nullptr || length == 0) return -1;
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            int wait = -1;
            if (timeoutMs >= 0) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
                wait = static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT_MAX));
            }
            pollfd p{fd_.get(), POLLIN, 0};
            const int r = fd_.calls().poll(&p, 1, wait);
            if (r < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
            if (r == 0) return 0;
            if (p.revents & POLLIN) {
                const int got = readReport(fd_, numbered_, report, length);
                if (got != 0) return got;
                continue;
            }
            return -1;  // POLLHUP, POLLERR or POLLNVAL: unplugged
        }
    }

    // Each process opens the node on its own, so an flock on this descriptor keeps the others
    // out; the kernel drops it when the process ends, however it ends.
    bool lockExclusive(int timeoutMs) override {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        auto poll = std::chrono::milliseconds(1);
        for (;;) {
            if (fd_.calls().flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) return true;
            if (errno != EWOULDBLOCK && errno != EINTR) return false;
            const auto now = Clock::now();
            if (now >= deadline) return false;
            std::this_thread::sleep_for(std::min<Clock::duration>(poll, deadline - now));
            poll = std::min(poll * 2, std::chrono::milliseconds(20));
        }
    }

    void unlock() override { fd_.calls().flock(fd_.get(), LOCK_UN); }

  private:
    NodeFd fd_;
    bool numbered_;
};

class HidrawReader : public HidReader {
  public:
    HidrawReader(NodeFd fd, int wakeFd, bool numbered)
        : fd_(std::move(fd)), wakeFd_(wakeFd), numbered_(numbered) {}

    int read(uint8_t* report, size_t length) override {
        if (gone_.load()) return -1;
        if (report == nullptr || length == 0) return -1;
        for (;;) {
            pollfd p[2] = {{wakeFd_.get(), POLLIN, 0}, {fd_.get(), POLLIN, 0}};
            const int r = fd_.calls().poll(p, 2, -1);
            if (r < 0) {
                if (errno == EINTR) continue;
                return fail();
            }
            // A wake wins over a waiting report: the report stays queued for the next read.
            if (p[0].revents & POLLIN) {
                uint64_t count;
                ssize_t n;
                do {
                    n = ::read(wakeFd_.get(), &count, sizeof count);
                } while (n < 0 && errno == EINTR);
                return 0;
            }
            if (p[0].revents != 0) return fail();
            if (p[1].revents & POLLIN) {
                const int got = readReport(fd_, numbered_, report, length);
                if (got > 0) return got;
                if (got < 0) return fail();
                continue;
            }
            if (p[1].revents != 0) return fail();
        }
    }

    void wake() override {
        // Only write(2): safe from a signal handler, and errno is left as it was.
        const int savedErrno = errno;
        const uint64_t one = 1;
        ssize_t n;
        do {
            n = ::write(wakeFd_.get(), &one, sizeof one);
        } while (n < 0 && errno == EINTR);
        errno = savedErrno;
    }

  private:
    int fail() {
        gone_.store(true);
        return -1;
    }

    NodeFd fd_;
    Fd wakeFd_;
    bool numbered_;
    std::atomic<bool> gone_{false};
};

}  // namespace

std::optional<HidId> parseHidUevent(const std::string& uevent) {
    static constexpr std::string_view kKey = "HID_ID=";
    size_t lineStart = 0;
    while (lineStart < uevent.size()) {
        size_t lineEnd = uevent.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = uevent.size();
        const std::string_view line(uevent.data() + lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (line.substr(0, kKey.size()) != kKey) continue;

        const std::string_view value = line.substr(kKey.size());
        const size_t first = value.find(':');
        if (first == std::string_view::npos) return std::nullopt;
        const size_t second = value.find(':', first + 1);
        if (second == std::string_view::npos) return std::nullopt;
        const auto bus = parseHex(value.substr(0, first));
        const auto vendor = parseHex(value.substr(first + 1, second - first - 1));
        const auto product = parseHex(value.substr(second + 1));
        if (!bus || !vendor || !product || *vendor > 0xFFFF || *product > 0xFFFF)
            return std::nullopt;
        return HidId{static_cast<uint16_t>(*vendor), static_cast<uint16_t>(*product)};
    }
    return std::nullopt;
}

int HidrawCalls::open(const char* path, int flags) {
    return ::open(path, flags);
}
int HidrawCalls::close(int fd) {
    return ::close(fd);
}
int HidrawCalls::ioctl(int fd, unsigned long request, void* argument) {
    return ::ioctl(fd, request, argument);
}
ssize_t HidrawCalls::read(int fd, void* buffer, size_t length) {
    return ::read(fd, buffer, length);
}
ssize_t HidrawCalls::write(int fd, const void* buffer, size_t length) {
    return ::write(fd, buffer, length);
}
int HidrawCalls::poll(pollfd* fds, nfds_t count, int timeoutMs) {
    return ::poll(fds, count, timeoutMs);
}
int HidrawCalls::flock(int fd, int operation) {
    return ::flock(fd, operation);
}

std::shared_ptr<HidrawCalls> HidrawCalls::system() {
    static const auto calls = std::make_shared<HidrawCalls>();
    return calls;
}

HidrawBackend::HidrawBackend(std::string sysRoot, std::string devRoot,
                             std::shared_ptr<HidrawCalls> calls)
    : sysRoot_(std::move(sysRoot)), devRoot_(std::move(devRoot)), calls_(std::move(calls)) {}

std::unique_ptr<HidrawBackend> HidrawBackend::forSystem() {
    auto root = [](const char* variable, const char* fallback) {
        const char* value = std::getenv(variable);
        return std::string(value && *value ? value : fallback);
    };
    return std::make_unique<HidrawBackend>(root("RX240_SYSFS_ROOT", "/sys"),
                                           root("RX240_DEV_ROOT", "/dev"));
}

std::optional<std::vector<HidCollectionInfo>> HidrawBackend::enumerate() {
    struct stat st;
    if (::stat(sysRoot_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;

    const std::string classDir = sysRoot_ + "/class/hidraw";
    DIR* dir = ::opendir(classDir.c_str());
    if (dir == nullptr) {
        // No hidraw class at all: the hidraw driver is not loaded, so there are no devices.
        if (errno == ENOENT) return std::vector<HidCollectionInfo>{};
        return std::nullopt;
    }
    std::vector<std::pair<unsigned, std::string>> nodes;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (const auto number = hidrawNumber(name)) nodes.emplace_back(*number, std::move(name));
    }
    ::closedir(dir);
    std::sort(nodes.begin(), nodes.end());

    std::vector<HidCollectionInfo> result;
    for (const auto& [number, name] : nodes) {
        const std::string deviceDir = classDir + "/" + name + "/device";
        const auto uevent = readFile(deviceDir + "/uevent", kMaxUeventBytes);
        if (!uevent) continue;
        const auto id = parseHidUevent(std::string(uevent->begin(), uevent->end()));
        if (!id) continue;

        HidCollectionInfo base;
        base.path = devRoot_ + "/" + name;
        base.vendorId = id->vendorId;
        base.productId = id->productId;

        const auto descriptor = readFile(deviceDir + "/report_descriptor", kMaxDescriptorBytes + 1);
        if (!descriptor) {
            base.caps = HidCollectionInfo::Caps::NoDescriptor;
            result.push_back(base);
            continue;
        }
        const auto parsed = descriptor->size() > kMaxDescriptorBytes
                                ? std::nullopt
                                : parseReportDescriptor(*descriptor);
        if (!parsed) {
            base.caps = HidCollectionInfo::Caps::BadDescriptor;
            result.push_back(base);
            continue;
        }
        for (const TopLevelCollection& collection : parsed->collections) {
            HidCollectionInfo info = base;
            info.usagePage = collection.usagePage;
            info.usage = collection.usage;
            info.inputReportLength = collection.inputReportLength;
            info.outputReportLength = collection.outputReportLength;
            info.featureReportLength = collection.featureReportLength;
            result.push_back(std::move(info));
        }
    }
    return result;
}

namespace {

// Opens a node and learns whether its input reports carry an id byte; error gets the errno of
// a failure.
std::optional<std::pair<NodeFd, bool>> openNode(const std::shared_ptr<HidrawCalls>& calls,
                                                const std::string& sysRoot, const std::string& path,
                                                int flags, int& error) {
    NodeFd fd(calls, calls->open(path.c_str(), flags | O_CLOEXEC));
    if (fd.get() < 0) {
        error = errno;
        return std::nullopt;
    }
    const auto numbered = nodeUsesReportIds(fd, path, sysRoot);
    if (!numbered) {
        error = EIO;
        return std::nullopt;
    }
    return std::make_pair(std::move(fd), *numbered);
}

}  // namespace

std::unique_ptr<HidDevice> HidrawBackend::open(const std::string& path) {
    auto node = openNode(calls_, sysRoot_, path, O_RDWR, lastOpenError_);
    if (!node) return nullptr;
    return std::make_unique<HidrawDevice>(std::move(node->first), node->second);
}

std::unique_ptr<HidReader> HidrawBackend::openReader(const std::string& path) {
    auto node = openNode(calls_, sysRoot_, path, O_RDONLY | O_NONBLOCK, lastOpenError_);
    if (!node) return nullptr;
    Fd wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wakeFd.get() < 0) {
        lastOpenError_ = errno;
        return nullptr;
    }
    return std::make_unique<HidrawReader>(std::move(node->first), wakeFd.release(), node->second);
}

}  // namespace rx
