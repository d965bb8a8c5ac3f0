/*
 * Emulates the mouse's firmware behind the HID backend interface, so code written for real handles
 * can drive it unchanged. A shared Firmware object, guarded by one mutex, holds the memory, the
 * session state, the fault settings and the list of every open handle's input queue. VirtualDevice
 * handles carry feature and output reports into Firmware::feature and takeChunk and read data
 * chunks from their own queue, while VirtualReader handles wait on the notice queues filled by
 * sendInputReport. Each handle keeps the generation it was opened in, so an unplug, which bumps
 * the generation, kills it for good, even after plug().
 */
#include "vmouse/virtual_mouse.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>

#include "platform/hid_descriptor.h"

namespace rx {

namespace {

// Takes usage and report lengths from the first top-level collection of the parsed descriptor. If
// parsing fails or finds no collection, the entry keeps its default usage and lengths and is
// marked BadDescriptor.
HidCollectionInfo collectionOf(std::span<const uint8_t> descriptor, const char* path) {
    HidCollectionInfo info;
    info.path = path;
    info.vendorId = kMouseVendorId;
    info.productId = kMouseProductId;
    if (auto parsed = parseReportDescriptor(descriptor); parsed && !parsed->collections.empty()) {
        const TopLevelCollection& c = parsed->collections.front();
        info.usagePage = c.usagePage;
        info.usage = c.usage;
        info.inputReportLength = c.inputReportLength;
        info.outputReportLength = c.outputReportLength;
        info.featureReportLength = c.featureReportLength;
    } else {
        info.caps = HidCollectionInfo::Caps::BadDescriptor;
    }
    return info;
}

// What waits to be read on one open handle, as the kernel keeps it for each open file.
struct InputQueue {
    std::deque<std::vector<uint8_t>> reports;
    bool woken = false;  // a reader's wake(); guarded by the firmware's mutex

    // A full queue drops the newest report, as hidraw does.
    void offer(const std::vector<uint8_t>& report) {
        // A report that arrives when the queue already holds kHidrawQueueReports entries is lost,
        // while the older ones stay readable.
        if (reports.size() < static_cast<size_t>(kHidrawQueueReports)) reports.push_back(report);
    }
};

}  // namespace

struct VirtualMouse::Firmware {
    using Clock = std::chrono::steady_clock;

    mutable std::mutex mutex;
    std::condition_variable noticeCv;
    std::condition_variable inputCv;
    // The in-process stand-in for the lock a real node's handles take against each other.
    std::condition_variable lockCv;
    // The handle holding the exclusive lock, or null when the lock is free. Only releaseLocked
    // sets it back to null.
    const void* lockHolder = nullptr;

    Memory memory;
    Faults faults;
    bool plugged = true;
    unsigned generation = 1;  // bumped on unplug: older handles are dead
    int transfers = 0;
    int bulkReads = 0;
    int openHandles = 0;
    bool scrambled = false;
    ScrambleKeyTable key = makeScrambleKeyTable();
    // Each getFeature consumes it, so a second read without a new command gets an all-zero frame.
    std::optional<Frame> answer;  // next feature read, already on the wire
    // Every open handle's queue: command handles get the data chunks, readers the notices.
    std::vector<InputQueue*> commandQueues;
    // Every report is copied into each queue, so two readers each see the same notice once.
    std::vector<InputQueue*> noticeQueues;
    // Chunks the mouse has not sent yet, in the order it will send them.
    struct Delayed {
        Clock::time_point due;
        std::vector<uint8_t> report;
    };
    // Kept in due order: queueBulkRead never gives a new chunk a due time earlier than the last
    // one's.
    std::deque<Delayed> delayed;
    std::vector<Frame> log;
    std::vector<HidCollectionInfo> foreign;
    // The fixed seed makes the garbageAnswers bytes repeat from run to run.
    std::mt19937 random{240};

    // A bulk write in progress.
    uint8_t bulkCommand = 0;
    uint8_t bulkIndex = 0;
    size_t bulkExpected = 0;
    std::vector<uint8_t> bulkData;

    // Erase-remove, so a handle's queue is dropped from the list wherever it sits.
    static void forget(std::vector<InputQueue*>& queues, InputQueue* queue) {
        queues.erase(std::remove(queues.begin(), queues.end(), queue), queues.end());
    }

    // Readers sleeping in readInput wake and look at their queues again.
    void sendCommandInput(const std::vector<uint8_t>& report) {
        for (InputQueue* q : commandQueues) q->offer(report);
        inputCv.notify_all();
    }

    // Sends what was held back and is due by now.
    void deliverDue() {
        const auto now = Clock::now();
        // Stops at the first chunk that is not yet due. Because the deque is in due order, nothing
        // later can be due.
        while (!delayed.empty() && delayed.front().due <= now) {
            sendCommandInput(delayed.front().report);
            delayed.pop_front();
        }
    }

    bool alive(unsigned gen) const { return plugged && gen == generation; }

    // Calling it twice does nothing the second time. The generation bump kills every handle opened
    // so far, and the notify_all calls let blocked reads see this and return -1.
    void unplugLocked() {
        if (!plugged) return;
        plugged = false;
        ++generation;
        // Power is gone: the session and anything in flight with it.
        scrambled = false;
        answer.reset();
        delayed.clear();
        for (InputQueue* q : commandQueues) q->reports.clear();
        for (InputQueue* q : noticeQueues) q->reports.clear();
        bulkExpected = 0;
        noticeCv.notify_all();
        inputCv.notify_all();
    }

    // Counts a command-interface transfer; false when it is to fail or be lost.
    enum class Fate { Ok, Fail, Drop };
    // Post-increment, so the first transfer after setFaults is number 0. An unplug at this number
    // wins over failTransfers, which wins over a drop. For example, with unplugAtTransfer = 2 and
    // failTransfers set, transfers 0 and 1 fail and transfer 2 unplugs the mouse.
    Fate countTransfer() {
        const int n = transfers++;
        if (n == faults.unplugAtTransfer) {
            unplugLocked();
            return Fate::Fail;
        }
        if (faults.failTransfers) return Fate::Fail;
        if (n == faults.dropTransferAt) return Fate::Drop;
        return Fate::Ok;
    }

    // Garbage replaces the frame before scrambling, so inside a session even the random bytes
    // arrive scrambled.
    void setAnswer(Frame f) {
        if (faults.garbageAnswers)
            for (auto& b : f) b = static_cast<uint8_t>(random());
        if (scrambled) scramble(f, key);
        answer = f;
    }

    void queueBulkRead(uint8_t command, uint8_t index, std::span<const uint8_t> data) {
        // The claimed length goes into the answer frame as one byte and also sets how many bytes
        // of chunks are sent. Chunks lying wholly past the real data are filled with 0xEE, while a
        // partly filled chunk is padded with zeros.
        const size_t claim = faults.bulkReadClaim ? faults.bulkReadClaim : data.size();
        setAnswer(makeFrame(command, {index, static_cast<uint8_t>(claim), 0, 0, 0, 0}));
        // Counts every bulk read. Post-increment makes the first one number 0, which lateRead is
        // compared against.
        const bool late = bulkReads++ == faults.lateRead;
        for (size_t from = 0; from < claim; from += kDataChunkBytes) {
            // Unnumbered input reports reach the reader without a report id byte.
            std::vector<uint8_t> report(kDataChunkBytes, 0);
            for (size_t i = 0; i < kDataChunkBytes && from + i < data.size(); ++i)
                report[i] = data[from + i];
            if (from >= data.size()) std::fill(report.begin(), report.end(), 0xEE);
            // Chunks leave the mouse in order: none overtakes one held back.
            if (late || !delayed.empty()) {
                auto due = Clock::now() + std::chrono::milliseconds(late ? faults.lateMs : 0);
                if (!delayed.empty()) due = std::max(due, delayed.back().due);
                delayed.push_back({due, std::move(report)});
            } else {
                sendCommandInput(report);
            }
        }
    }

    void startBulkWrite(uint8_t command, uint8_t index, size_t length) {
        bulkCommand = command;
        bulkIndex = index;
        bulkExpected = length;
        bulkData.clear();
    }

    // Returns an empty span for an index the command does not know, so takeChunk then copies
    // nothing but still ends the transfer.
    std::span<uint8_t> bulkTarget() {
        switch (bulkCommand) {
            case command::kWriteLedBlock:
                if (bulkIndex == 0) return memory.led0;
                if (bulkIndex == 1) return memory.led1;
                if (bulkIndex == 2) return memory.led2;
                break;
            case command::kDpiBlock:
                return memory.dpi;
            case command::kKeyMatrix:
                if (bulkIndex >= 1 && bulkIndex <= 4) return memory.keyMatrices[bulkIndex - 1];
                break;
            case command::kWriteMacro:
                if (bulkIndex >= 1 && bulkIndex <= 12) return memory.macros[bulkIndex - 1];
                break;
        }
        return {};
    }

    // Byte 0 is the report id and is skipped. A report shorter than 1 + kDataChunkBytes is padded
    // with zeros so that every chunk adds exactly kDataChunkBytes. For example, a report one byte
    // short adds one zero.
    void takeChunk(const uint8_t* report, size_t length) {
        if (bulkExpected == 0) return;
        for (size_t i = 1; i <= kDataChunkBytes && i < length; ++i) bulkData.push_back(report[i]);
        if (length < 1 + kDataChunkBytes)
            bulkData.resize(bulkData.size() + (1 + kDataChunkBytes - length), 0);
        if (bulkData.size() < bulkExpected) return;
        std::span<uint8_t> target = bulkTarget();
        // bulkData may run past bulkExpected by part of the last chunk; only the first
        // bulkExpected bytes are copied, and never more than the target holds. Resetting
        // bulkExpected makes later chunks do nothing until the next bulk command.
        std::copy_n(bulkData.begin(), std::min(target.size(), bulkExpected), target.begin());
        bulkExpected = 0;
    }

    void command(const Frame& f) {
        // A frame whose checksum does not match byte 7 is ignored without a log entry.
        if (frameChecksum(f) != f[7]) return;
        log.push_back(f);
        // Any accepted command ends a bulk write that has not finished. Its data chunks so far are
        // dropped, and nothing is written to memory.
        bulkExpected = 0;
        switch (f[0]) {
            case command::kReportRate:
                memory.reportRate = f[1];
                break;
            case command::kWriteSensorBlock:
                std::copy_n(f.begin() + 1, 4, memory.sensor.begin());
                break;
            case command::kReadSensorBlock:
                setAnswer(makeFrame(command::kReadSensorBlock,
                                    {memory.sensor[0], memory.sensor[1], memory.sensor[2],
                                     memory.sensor[3], 0, 0}));
                break;
            case command::kEffect:
                std::copy_n(f.begin() + 1, 3, memory.effect.begin());
                break;
            case command::kWriteLedBlock:
            case command::kDpiBlock:
            case command::kKeyMatrix:
            case command::kWriteMacro:
                // Byte 1 selects the block and byte 2 gives the byte count, so a single write can
                // announce at most 255 bytes.
                startBulkWrite(f[0], f[1], f[2]);
                break;
            case command::kReadLedBlock:
                if (f[1] == 0)
                    queueBulkRead(command::kReadLedBlock, 0, memory.led0);
                else if (f[1] == 1)
                    queueBulkRead(command::kReadLedBlock, 1, memory.led1);
                else if (f[1] == 2)
                    queueBulkRead(command::kReadLedBlock, 2, memory.led2);
                break;
            case command::kReadMacro:
                if (f[1] >= 1 && f[1] <= 12)
                    queueBulkRead(command::kReadMacro, f[1], memory.macros[f[1] - 1]);
                break;
            default:
                break;
        }
    }

    void feature(const uint8_t* report, size_t length) {
        // Byte 0 is the report id, and the eight frame bytes follow it. Shorter reports are
        // ignored but still counted as transfers by the caller.
        if (length < 9) return;
        Frame raw;
        std::copy_n(report + 1, 8, raw.begin());
        // Only the first five bytes are compared with kProbeFrame, so the remaining three may hold
        // anything.
        const bool plainProbe = std::equal(raw.begin(), raw.begin() + 5, kProbeFrame.begin());
        if (plainProbe) {
            // Ours answer a plain probe with nothing useful; a foreign echo device repeats it.
            answer = faults.plainEcho ? std::optional<Frame>(raw) : std::optional<Frame>(Frame{});
            return;
        }
        Frame plain = raw;
        unscramble(plain, key);
        if (!faults.plainEcho &&
            std::equal(plain.begin(), plain.begin() + 5, kProbeFrame.begin())) {
            log.push_back(plain);
            // Set before setAnswer, so the handshake reply itself goes out scrambled.
            scrambled = true;
            setAnswer(plain);
            return;
        }
        // Until the scrambled handshake, the firmware takes no commands.
        if (scrambled) command(plain);
    }
};

namespace {

class VirtualDevice : public HidDevice {
  public:
    // Made under the firmware's mutex, by open().
    VirtualDevice(std::shared_ptr<VirtualMouse::Firmware> fw, unsigned gen) : fw_(fw), gen_(gen) {
        ++fw_->openHandles;
        fw_->commandQueues.push_back(&queue_);
    }
    ~VirtualDevice() override {
        // Takes the mutex itself, so a handle must not be destroyed while its thread holds the
        // firmware's mutex. Releasing a held lock here wakes handles waiting in lockExclusive.
        std::lock_guard lock(fw_->mutex);
        --fw_->openHandles;
        VirtualMouse::Firmware::forget(fw_->commandQueues, &queue_);
        releaseLocked();
    }

    bool lockExclusive(int timeoutMs) override {
        std::unique_lock lock(fw_->mutex);
        // A handle that already holds the lock gets it again at once. A negative timeout is
        // treated as 0, which makes this a single check.
        const bool free = fw_->lockCv.wait_for(
            lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
            [this] { return fw_->lockHolder == nullptr || fw_->lockHolder == this; });
        if (free) fw_->lockHolder = this;
        return free;
    }
    void unlock() override {
        std::lock_guard lock(fw_->mutex);
        releaseLocked();
    }

    bool setFeature(const uint8_t* report, size_t length) override {
        std::lock_guard lock(fw_->mutex);
        const Fate fate = count();
        if (fate == Fate::Ok) fw_->feature(report, length);
        // A dropped transfer still reports success, although the firmware never saw the report.
        return fate != Fate::Fail;
    }
    bool getFeature(uint8_t* report, size_t length) override {
        std::lock_guard lock(fw_->mutex);
        const Fate fate = count();
        // The transfer is counted before the length is checked, so a too-short buffer still
        // advances the transfer number and can trigger a fault.
        if (fate == Fate::Fail || length < 9) return false;
        const Frame f = fate == Fate::Ok ? fw_->answer.value_or(Frame{}) : Frame{};
        // Consumed even when the transfer is dropped, so the answer is lost along with it.
        fw_->answer.reset();
        // The report id stays in byte 0 although the command collection numbers no reports.
        std::fill_n(report, length, 0);
        std::copy(f.begin(), f.end(), report + 1);
        return true;
    }
    bool writeOutput(const uint8_t* report, size_t length) override {
        std::lock_guard lock(fw_->mutex);
        const Fate fate = count();
        if (fate == Fate::Ok) fw_->takeChunk(report, length);
        return fate != Fate::Fail;
    }
    int readInput(uint8_t* report, size_t length, int timeoutMs) override {
        using Clock = VirtualMouse::Firmware::Clock;
        std::unique_lock lock(fw_->mutex);
        const Fate fate = count();
        // A failure on a live mouse reads as a timeout (0), while a dead handle reads as -1.
        if (fate == Fate::Fail) return fw_->alive(gen_) ? 0 : -1;
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            fw_->deliverDue();
            if (!queue_.reports.empty()) break;
            if (!fw_->alive(gen_)) return -1;
            // Nothing queued and nothing on its way: the wait would only time out.
            if (fw_->delayed.empty() || Clock::now() >= deadline) return 0;
            // Wakes at whichever comes first, the deadline or the next chunk falling due. New
            // input sent in the meantime also wakes it through inputCv.
            fw_->inputCv.wait_until(lock, std::min(deadline, fw_->delayed.front().due));
        }
        std::vector<uint8_t> chunk = std::move(queue_.reports.front());
        queue_.reports.pop_front();
        // A dropped transfer still consumes the chunk, so the reader loses that chunk for good.
        if (fate == Fate::Drop) return 0;
        // The chunks are unnumbered: the reader puts the id byte back, as over hidraw.
        std::fill_n(report, length, 0);
        // The chunk is placed after a zero id byte, so the return value counts that byte too. For
        // example, a chunk of 16 bytes read into a buffer of 65 returns 17.
        const size_t n = std::min(length - 1, chunk.size());
        std::copy_n(chunk.begin(), n, report + 1);
        return static_cast<int>(n + 1);
    }
    int discardInput() override {
        std::lock_guard lock(fw_->mutex);
        // Chunks that have fallen due are delivered first, so they are discarded too. Chunks still
        // held back survive and arrive later.
        fw_->deliverDue();
        const int dropped = static_cast<int>(queue_.reports.size());
        queue_.reports.clear();
        return dropped;
    }

  private:
    void releaseLocked() {
        if (fw_->lockHolder != this) return;
        fw_->lockHolder = nullptr;
        fw_->lockCv.notify_all();
    }

    using Fate = VirtualMouse::Firmware::Fate;
    // A handle from before an unplug stays dead, also after the mouse is back.
    Fate count() { return fw_->alive(gen_) ? fw_->countTransfer() : Fate::Fail; }

    std::shared_ptr<VirtualMouse::Firmware> fw_;
    unsigned gen_;
    InputQueue queue_;  // guarded by the firmware's mutex
};

class VirtualReader : public HidReader {
  public:
    // Made under the firmware's mutex, by openReader().
    VirtualReader(std::shared_ptr<VirtualMouse::Firmware> fw, unsigned gen) : fw_(fw), gen_(gen) {
        ++fw_->openHandles;
        fw_->noticeQueues.push_back(&queue_);
    }
    ~VirtualReader() override {
        std::lock_guard lock(fw_->mutex);
        --fw_->openHandles;
        VirtualMouse::Firmware::forget(fw_->noticeQueues, &queue_);
    }

    int read(uint8_t* report, size_t length) override {
        std::unique_lock lock(fw_->mutex);
        fw_->noticeCv.wait(
            lock, [&] { return queue_.woken || !fw_->alive(gen_) || !queue_.reports.empty(); });
        if (queue_.woken) {
            queue_.woken = false;
            return 0;
        }
        if (!fw_->alive(gen_)) return -1;
        std::vector<uint8_t> r = std::move(queue_.reports.front());
        queue_.reports.pop_front();
        // The report is copied as sent, with its id byte first, and cut to the buffer size.
        const size_t n = std::min(length, r.size());
        std::copy_n(r.begin(), n, report);
        return static_cast<int>(n);
    }
    void wake() override {
        {
            std::lock_guard lock(fw_->mutex);
            queue_.woken = true;
        }
        fw_->noticeCv.notify_all();
    }

  private:
    std::shared_ptr<VirtualMouse::Firmware> fw_;
    unsigned gen_;
    InputQueue queue_;  // guarded by the firmware's mutex
};

}  // namespace

VirtualMouse::VirtualMouse(uint8_t sensorType) : fw_(std::make_shared<Firmware>()) {
    Memory& m = fw_->memory;
    // Only the low two bits of sensorType are kept, so 5 becomes 1.
    m.sensor = {static_cast<uint8_t>(sensorType & 3), 1, 0x00, 0x02};
    m.effect = {1, 2, 3};
    m.dpi = {0x01, 0x02, 0x03, 0x04, 0x80, 0x80, 0x80, 0x80};
    // LED block 1 holds the mouse's own lighting tables; the configurator only passes it back.
    for (size_t i = 0; i < m.led1.size(); ++i) m.led1[i] = static_cast<uint8_t>(0x10 + 7 * i);
    m.led2 = {1, 1, 0, 1};
    m.led0 = {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF};
}

VirtualMouse::~VirtualMouse() {
    std::lock_guard lock(fw_->mutex);
    // Handles share the Firmware and may outlive this object. Unplugging here makes them fail with
    // -1 rather than wait forever.
    fw_->unplugLocked();
}

std::optional<std::vector<HidCollectionInfo>> VirtualMouse::enumerate() {
    std::lock_guard lock(fw_->mutex);
    std::vector<HidCollectionInfo> list = fw_->foreign;
    // While unplugged, the result is still a list, holding only the foreign collections.
    if (!fw_->plugged) return list;
    const Faults& f = fw_->faults;
    HidCollectionInfo notice = collectionOf(rx240NoticeDescriptor(), kNoticePath);
    HidCollectionInfo command = collectionOf(rx240CommandDescriptor(), kCommandPath);
    // Fault overrides act on the parsed values. hideCommandCollection wins over
    // commandCollectionFirst.
    if (f.caps != HidCollectionInfo::Caps::Ok) notice.caps = command.caps = f.caps;
    if (f.noticeLength) notice.inputReportLength = *f.noticeLength;
    if (f.featureLength) command.featureReportLength = *f.featureLength;
    if (f.bulkInputLength) command.inputReportLength = *f.bulkInputLength;
    if (f.bulkOutputLength) command.outputReportLength = *f.bulkOutputLength;
    if (f.hideCommandCollection) {
        list.push_back(notice);
    } else if (f.commandCollectionFirst) {
        list.push_back(command);
        list.push_back(notice);
    } else {
        list.push_back(notice);
        list.push_back(command);
    }
    return list;
}

std::unique_ptr<HidDevice> VirtualMouse::open(const std::string& path) {
    std::lock_guard lock(fw_->mutex);
    // Only the command path opens, and the handle is stamped with the current generation.
    if (!fw_->plugged || path != kCommandPath) return nullptr;
    return std::make_unique<VirtualDevice>(fw_, fw_->generation);
}

std::unique_ptr<HidReader> VirtualMouse::openReader(const std::string& path) {
    std::lock_guard lock(fw_->mutex);
    if (!fw_->plugged || path != kNoticePath) return nullptr;
    return std::make_unique<VirtualReader>(fw_, fw_->generation);
}

void VirtualMouse::unplug() {
    std::lock_guard lock(fw_->mutex);
    fw_->unplugLocked();
}

void VirtualMouse::plug() {
    std::lock_guard lock(fw_->mutex);
    // Does not change the generation or restore the session, so old handles stay dead and a new
    // handshake is needed.
    fw_->plugged = true;
}

bool VirtualMouse::plugged() const {
    std::lock_guard lock(fw_->mutex);
    return fw_->plugged;
}

void VirtualMouse::sendNotice(uint8_t subCode, uint8_t value) {
    sendInputReport({kNoticeReportId, subCode, 0, value, 0, 0, 0, 0});
}

void VirtualMouse::sendInputReport(std::vector<uint8_t> report) {
    {
        std::lock_guard lock(fw_->mutex);
        // Reports sent while unplugged are lost and are not kept for later readers.
        if (!fw_->plugged) return;
        for (InputQueue* q : fw_->noticeQueues) q->offer(report);
    }
    fw_->noticeCv.notify_all();
}

void VirtualMouse::setFaults(const Faults& faults) {
    std::lock_guard lock(fw_->mutex);
    fw_->faults = faults;
    // Resets the transfer counter, so dropTransferAt and unplugAtTransfer count from this call.
    // bulkReads is left as it is.
    fw_->transfers = 0;
}

void VirtualMouse::addForeignCollection(HidCollectionInfo info) {
    std::lock_guard lock(fw_->mutex);
    fw_->foreign.push_back(std::move(info));
}

VirtualMouse::Memory VirtualMouse::memory() const {
    std::lock_guard lock(fw_->mutex);
    return fw_->memory;
}

void VirtualMouse::setMemory(const Memory& memory) {
    std::lock_guard lock(fw_->mutex);
    fw_->memory = memory;
}

bool VirtualMouse::scrambledSession() const {
    std::lock_guard lock(fw_->mutex);
    return fw_->scrambled;
}

std::vector<Frame> VirtualMouse::commandLog() const {
    std::lock_guard lock(fw_->mutex);
    return fw_->log;
}

void VirtualMouse::clearCommandLog() {
    std::lock_guard lock(fw_->mutex);
    fw_->log.clear();
}

int VirtualMouse::openHandles() const {
    std::lock_guard lock(fw_->mutex);
    return fw_->openHandles;
}

}  // namespace rx
