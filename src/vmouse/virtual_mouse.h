// The virtual RX-240: a firmware emulator behind the same HID interface as real hardware.
// Tests, benchmarks and --virtual-mouse use it where the mouse itself would be. Its handles
// behave as the kernel's hidraw handles do: each has its own queue of input reports, which gets
// a copy of every report the mouse sends (at most 63 waiting, newer ones dropped), and command
// handles lock each other out within the process as handles of a node do across processes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "device/frame.h"
#include "platform/hid.h"

namespace rx {

class VirtualMouse : public HidBackend {
  public:
    // What the mouse keeps in its memory.
    struct Memory {
        uint8_t reportRate = 1;
        std::array<uint8_t, 4> sensor{};  // type, rate, option 1, option 2
        std::array<uint8_t, 3> effect{};
        std::array<uint8_t, 24> led0{};
        std::array<uint8_t, 24> led1{};
        std::array<uint8_t, 4> led2{};
        std::array<uint8_t, 8> dpi{};
        std::array<std::array<uint8_t, 64>, 4> keyMatrices{};
        std::array<std::array<uint8_t, 128>, 12> macros{};
        bool operator==(const Memory&) const = default;
    };

    // Ways to misbehave, for fault tests.
    struct Faults {
        bool plainEcho = false;       // echoes the plain probe like a foreign device
        bool garbageAnswers = false;  // answers every read command with random bytes
        bool failTransfers = false;   // every command-interface transfer fails
        int dropTransferAt = -1;      // this transfer (counted from setFaults) is lost silently
        int unplugAtTransfer = -1;    // the mouse vanishes at this transfer
        uint8_t bulkReadClaim = 0;    // non-zero: bulk read answers claim this many bytes
        // The data chunks answering this bulk read command (counted from setFaults, 0 the
        // first) arrive lateMs after the command, as from a mouse that stalls.
        int lateRead = -1;
        int lateMs = 0;
        HidCollectionInfo::Caps caps = HidCollectionInfo::Caps::Ok;
        std::optional<uint16_t> featureLength, bulkInputLength, bulkOutputLength, noticeLength;
        bool commandCollectionFirst = false;  // enumerated before the notice collection
        bool hideCommandCollection = false;   // only the notice collection is present
    };

    // sensorType: 0-3, the sensor the mouse reports.
    explicit VirtualMouse(uint8_t sensorType = 0);
    ~VirtualMouse() override;

    std::optional<std::vector<HidCollectionInfo>> enumerate() override;
    std::unique_ptr<HidDevice> open(const std::string& path) override;
    std::unique_ptr<HidReader> openReader(const std::string& path) override;

    void unplug();
    void plug();
    bool plugged() const;

    // A notice report as the mouse's buttons send it: 06 sub 00 value 00 00 00 00.
    void sendNotice(uint8_t subCode, uint8_t value);
    // Any input report on the notice collection (report id first).
    void sendInputReport(std::vector<uint8_t> report);

    void setFaults(const Faults& faults);
    // Interfaces enumerated before the mouse's: other makers' devices, or interfaces of the
    // mouse that the configurator never uses.
    void addForeignCollection(HidCollectionInfo info);

    Memory memory() const;
    void setMemory(const Memory& memory);
    bool scrambledSession() const;
    // Every frame the firmware accepted, unscrambled, in order.
    std::vector<Frame> commandLog() const;
    void clearCommandLog();
    // How many handles to the mouse are open now.
    int openHandles() const;

    static constexpr const char* kNoticePath = "virtual:rx240/notice";
    static constexpr const char* kCommandPath = "virtual:rx240/command";

    struct Firmware;  // shared with the handles, which may outlive this object

  private:
    std::shared_ptr<Firmware> fw_;
};

}  // namespace rx
