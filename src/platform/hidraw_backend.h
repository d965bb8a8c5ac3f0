// HID access through Linux hidraw nodes, with the interface list taken from sysfs.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/hid.h"

namespace rx {

// The calls the backend makes on hidraw nodes, so that tests can put a stand-in of the kernel
// in their place. The default makes the system calls themselves.
class HidrawCalls {
  public:
    virtual ~HidrawCalls() = default;
    virtual int open(const char* path, int flags);
    virtual int close(int fd);
    virtual int ioctl(int fd, unsigned long request, void* argument);
    virtual ssize_t read(int fd, void* buffer, size_t length);
    virtual ssize_t write(int fd, const void* buffer, size_t length);
    virtual int poll(pollfd* fds, nfds_t count, int timeoutMs);
    virtual int flock(int fd, int operation);

    static std::shared_ptr<HidrawCalls> system();
};

class HidrawBackend : public HidBackend {
  public:
    // The roots are there so tests can point the backend at a fake tree.
    explicit HidrawBackend(std::string sysRoot = "/sys", std::string devRoot = "/dev",
                           std::shared_ptr<HidrawCalls> calls = HidrawCalls::system());
    // The system's tree, or the copy of one that RX240_SYSFS_ROOT and RX240_DEV_ROOT name (to
    // try the programs on a prepared tree).
    static std::unique_ptr<HidrawBackend> forSystem();

    // One entry per top-level collection, ordered by hidraw number. Nodes whose uevent has no
    // usable HID_ID are left out; nullopt only when the sysfs root itself cannot be read.
    std::optional<std::vector<HidCollectionInfo>> enumerate() override;
    std::unique_ptr<HidDevice> open(const std::string& path) override;
    std::unique_ptr<HidReader> openReader(const std::string& path) override;
    int lastOpenError() const override { return lastOpenError_; }

  private:
    std::string sysRoot_;
    std::string devRoot_;
    std::shared_ptr<HidrawCalls> calls_;
    int lastOpenError_ = 0;
};

// Vendor and product from a hidraw parent's uevent text ("HID_ID=0003:000004D9:0000A0FC").
struct HidId {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};
std::optional<HidId> parseHidUevent(const std::string& uevent);

}  // namespace rx
