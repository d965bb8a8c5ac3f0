// The link to the mouse: discovery, the handshake, frame exchange and bulk transfers.
// Everything here runs on the UI thread, except what the listener reads: the connected
// flag (atomic) and the input reader (behind a lock).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/frame.h"
#include "device/listener_event.h"
#include "device/notices.h"
#include "platform/hid.h"
#include "platform/messages.h"

namespace rx {

// Largest lengths our report buffers hold.
inline constexpr uint16_t kMaxFeatureReportLength = 16;
inline constexpr uint16_t kMinFeatureReportLength = 9;
inline constexpr uint16_t kMaxReportLength = 40;
// Most bytes a bulk read keeps.
inline constexpr size_t kMaxBulkReadBytes = 128;
// How long a bulk read waits for one chunk before giving up on it.
inline constexpr int kBulkReadTimeoutMs = 500;
// How long a command sequence waits for another program's to end before going on without it.
inline constexpr int kMouseLockTimeoutMs = 5000;

// The mouse is there but one of its nodes could not be opened.
struct OpenFailure {
    std::string path;
    int error = 0;  // errno
    bool permissionDenied() const;
};

// What the user is told about it: the node, the reason, and for a missing permission how to
// get it (the udev rule shipped with the program, then the mouse plugged in again).
std::string openFailureText(const OpenFailure& failure);

// A bulk read's answer: the block (or macro) its frame names and the data that came with it.
struct BlockAnswer {
    uint8_t named = 0;
    // Whether every chunk the frame announced arrived in time; an incomplete answer's data
    // is not the block's and must not be kept.
    bool complete = false;
    std::vector<uint8_t> data;  // at most the answer's length
};

struct SensorBlock {
    uint8_t sensorType = 0;
    uint8_t rate = 0;
    uint8_t option1 = 0;
    uint8_t option2 = 0;
};

// Whether the list holds both collections the link uses (commands and notices) of the mouse:
// its interfaces are all probed, so discovery may run.
bool mouseCollectionsPresent(const std::vector<HidCollectionInfo>& list);

class DeviceLink {
  public:
    DeviceLink(HidBackend& backend, Messages& messages);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // For its life, keeps other programs' commands to the mouse from landing between the
    // commands of this one and their answers. Nests; only the outermost takes the mouse. After
    // the lock time-out the sequence goes on without it: an interleave is possible then, but a
    // program stuck elsewhere never stops this one. Every exchange and bulk transfer is one
    // sequence of its own; handshake, refreshSensorBlock and Apply are one each.
    class [[nodiscard]] Sequence {
      public:
        explicit Sequence(DeviceLink& link);
        ~Sequence();
        Sequence(const Sequence&) = delete;
        Sequence& operator=(const Sequence&) = delete;
        // Whether the mouse is held now; false when it was not had in time or none is open.
        bool exclusive() const { return link_.mouseLocked_; }

      private:
        DeviceLink& link_;
    };
    // How long the outermost sequence waits for the mouse (kMouseLockTimeoutMs by default).
    void setLockTimeoutMs(int ms) { lockTimeoutMs_ = ms; }
    // How long a bulk read waits for each chunk (kBulkReadTimeoutMs by default).
    void setBulkReadTimeoutMs(int ms) { bulkReadTimeoutMs_ = ms; }

    // Finds the mouse and opens its two collections; true once the command collection is open.
    bool discover();
    // When the last discover() found the mouse but could not open it: which node and why.
    const std::optional<OpenFailure>& openFailure() const { return openFailure_; }
    // Probes the mouse; sets the scramble and connected flags and sends notice 14 or 15.
    bool handshake();

    // Sends one frame (checksum recomputed); for a read command the answer replaces it.
    void exchange(Frame& frame);
    // A frame followed by its data chunks. For a write, data holds what byte 2 of the frame
    // announces; for a read, the answer's data is appended to data (at most 128 bytes).
    // Returns false when a read's chunks did not all arrive in time. A read first empties the
    // node's queue of whatever came before it, so only the answer to its own frame is read.
    bool bulkTransfer(Frame& frame, std::vector<uint8_t>& data);

    // The command set.
    SensorBlock readSensorBlock();
    void writeSensorBlock(const SensorBlock& block);
    // Reads the sensor block, takes its sensor type and writes it back with bit 0x40 in option 2.
    void refreshSensorBlock();
    void writeReportRate(uint8_t code);
    void writeEffect(uint8_t mode, uint8_t parameterPlusOne, uint8_t third);
    BlockAnswer readLedBlock(uint8_t index);
    void writeLedBlock(uint8_t index, std::span<const uint8_t> block);
    void writeDpiBlock(std::span<const uint8_t, 8> block);
    void writeKeyMatrix(uint8_t matrix, std::span<const uint8_t, 64> entries);
    void writeMacro(uint8_t number, std::span<const uint8_t, 128> macro);
    BlockAnswer readMacro(uint8_t number);

    bool connected() const { return connected_.load(); }
    void setConnected(bool on);
    bool scrambled() const { return scrambled_; }
    uint8_t currentSensorType() const { return sensor_.sensorType; }

    uint16_t inputReportLength() const { return inputLength_.load(); }
    uint16_t featureReportLength() const { return featureLength_; }
    uint16_t bulkInputLength() const { return bulkInLength_; }
    uint16_t bulkOutputLength() const { return bulkOutLength_; }

    // Where notices 14 and 15 of the handshake go (UI thread, synchronous).
    void setNoticeHandler(NoticeHandler handler) { noticeHandler_ = std::move(handler); }
    // One line per transfer: "> " frame sent, "< " answer, ">> " chunk written, "<< " chunk read.
    void setTrace(std::function<void(std::string_view)> trace) { trace_ = std::move(trace); }

    // For the listener thread.
    std::shared_ptr<HidReader> reader() const;
    ListenerEvent& listenerEvent() { return listenerEvent_; }
    // Wakes the listener: sets the event and interrupts a waiting read.
    void signalListener();

    // Closes every handle (clean-up at exit).
    void close();

  private:
    void sendNotice(int code);
    bool probe(bool scrambledAttempt);
    void traceBytes(std::string_view prefix, const uint8_t* bytes, size_t n);
    // A bulk write: command, block index, the block's length, then the block.
    void writeBlock(uint8_t command, uint8_t index, std::span<const uint8_t> block);
    // A bulk read: the answer names the block it carries and its length.
    BlockAnswer readBlock(uint8_t command, uint8_t index);
    // Waits for the chunks a timed-out read still owes, then drops everything queued.
    void settleInput();
    void setReader(std::shared_ptr<HidReader> reader);
    void holdMouse();

    HidBackend& backend_;
    Messages& messages_;
    std::unique_ptr<HidDevice> feature_;
    mutable std::mutex readerMutex_;
    std::shared_ptr<HidReader> reader_;
    ListenerEvent listenerEvent_;

    std::atomic<bool> connected_{false};
    bool scrambled_ = false;
    ScrambleKeyTable key_{};
    std::atomic<uint16_t> inputLength_{0};
    uint16_t featureLength_ = 0;
    uint16_t bulkInLength_ = 0;
    uint16_t bulkOutLength_ = 0;
    SensorBlock sensor_;
    int sequenceDepth_ = 0;
    bool mouseLocked_ = false;
    int lockTimeoutMs_ = kMouseLockTimeoutMs;
    int bulkReadTimeoutMs_ = kBulkReadTimeoutMs;
    // Chunks of the last bulk read that had not come when it gave up; they may still come.
    int owedChunks_ = 0;
    std::optional<OpenFailure> openFailure_;

    NoticeHandler noticeHandler_;
    std::function<void(std::string_view)> trace_;
};

}  // namespace rx
