/*
 * Finds the mouse among the enumerated HID collections and opens two of them. One is the command
 * collection, whose handle carries feature reports and bulk chunks. The other is the notice
 * collection, whose reader is shared with a listener under a mutex. handshake() tells a scrambled
 * mouse from one that echoes plain probes and records which it is. Every later command frame then
 * goes through exchange(), scrambled with the key the probe made. Sequence objects nest on a depth
 * counter, and the outermost holds the exclusive lock on the command handle. bulkTransfer() adds
 * output or input chunks after the command frame and tracks chunks still owed after a time-out.
 */
#include "device/device_link.h"

#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "device/pause.h"
#include "platform/hid_access.h"

namespace rx {

namespace {

// Example: ("command report", 200, 9, 65) reads "reports a command report length of 200 bytes,
// outside the supported 9 to 65".
std::string lengthMessage(const char* what, unsigned length, unsigned low, unsigned high) {
    return "The gaming mouse reports a " + std::string(what) + " length of " +
           std::to_string(length) + " bytes, outside the supported " + std::to_string(low) +
           " to " + std::to_string(high) + "; that collection is not used.";
}

}  // namespace

DeviceLink::DeviceLink(HidBackend& backend, Messages& messages)
    : backend_(backend), messages_(messages) {}

DeviceLink::~DeviceLink() {
    close();
}

// Only the outermost Sequence asks for the lock. Nested ones, such as exchange() inside
// bulkTransfer(), only count.
DeviceLink::Sequence::Sequence(DeviceLink& link) : link_(link) {
    if (link_.sequenceDepth_++ == 0) link_.holdMouse();
}

// Only the outermost Sequence releases, and only when the lock was taken. A failed lockExclusive
// leaves the sequence running unlocked.
DeviceLink::Sequence::~Sequence() {
    if (--link_.sequenceDepth_ > 0 || !link_.mouseLocked_) return;
    link_.mouseLocked_ = false;
    if (link_.feature_) link_.feature_->unlock();
}

void DeviceLink::holdMouse() {
    // With no handle, or when the lock times out, the mouse is simply not held.
    mouseLocked_ = feature_ && feature_->lockExclusive(lockTimeoutMs_);
}

void DeviceLink::close() {
    // Dropping the reader first wakes a listener waiting on it before the command handle goes.
    setReader(nullptr);
    // Closing the handle lets go of the mouse too.
    feature_.reset();
    mouseLocked_ = false;
}

std::shared_ptr<HidReader> DeviceLink::reader() const {
    std::lock_guard lock(readerMutex_);
    return reader_;
}

void DeviceLink::setReader(std::shared_ptr<HidReader> reader) {
    std::shared_ptr<HidReader> old;
    {
        std::lock_guard lock(readerMutex_);
        // The swap happens under the mutex, and the wake happens outside it, so the woken listener
        // can call reader() without blocking on this thread.
        old = std::exchange(reader_, std::move(reader));
    }
    // A listener still waiting on the old reader must let go of it.
    if (old) old->wake();
}

void DeviceLink::signalListener() {
    // The event and the current reader are both signalled, so a listener is reached whether it
    // waits on one or the other.
    listenerEvent_.set();
    if (auto r = reader()) r->wake();
}

void DeviceLink::setConnected(bool on) {
    connected_.store(on);
    if (on) signalListener();
}

bool OpenFailure::permissionDenied() const {
    return error == EACCES || error == EPERM;
}

// A permission error gets the access diagnosis for the path. Error 0 gets a sentence without a
// cause. Any other error adds strerror's text.
std::string openFailureText(const OpenFailure& failure) {
    if (failure.permissionDenied())
        return hidAccessText(gatherHidAccessFacts(failure.path), failure.path);
    if (failure.error == 0)
        return "The RX-240 is connected, but " + failure.path + " could not be opened.";
    return "The RX-240 is connected, but " + failure.path +
           " could not be opened: " + std::strerror(failure.error) + ".";
}

// Both the mouse's command and notice collections must be present with readable caps, in any
// order. Other devices' collections are ignored.
bool mouseCollectionsPresent(const std::vector<HidCollectionInfo>& list) {
    bool command = false;
    bool notice = false;
    for (const HidCollectionInfo& c : list) {
        if (!isMouseId(c.vendorId, c.productId) || c.caps != HidCollectionInfo::Caps::Ok) continue;
        command |= c.usagePage == kCommandUsagePage && c.usage == kCommandUsage;
        notice |= c.usagePage == kNoticeUsagePage && c.usage == kNoticeUsage;
    }
    return command && notice;
}

// Collections are taken in enumeration order. The notice collection opens the reader and the scan
// goes on; the command collection opens the feature handle and ends the scan with true. A notice
// collection listed after the command one is therefore not opened in this call. An open failure
// returns false with openFailure_ set.
bool DeviceLink::discover() {
    openFailure_.reset();
    auto list = backend_.enumerate();
    if (!list) return false;
    // The first of the mouse's interfaces whose descriptor could not be had or read.
    std::optional<HidCollectionInfo::Caps> unreadable;
    for (const HidCollectionInfo& c : *list) {
        if (!isMouseId(c.vendorId, c.productId)) continue;
        if (c.caps != HidCollectionInfo::Caps::Ok) {
            // Often an interface we never use (the boot mouse or keyboard): it only matters
            // when the command collection is not found elsewhere.
            if (!unreadable) unreadable = c.caps;
            qWarning(
                "RX-240: the report descriptor of %s could not be %s; that interface is "
                "skipped.",
                c.path.c_str(),
                c.caps == HidCollectionInfo::Caps::NoDescriptor ? "read" : "parsed");
            continue;
        }
        // Matching on usage alone, then checking the page, lets any other page with this usage
        // fall through to the command test below.
        if (c.usage == kNoticeUsage) {
            if (c.usagePage != kNoticeUsagePage || c.inputReportLength == 0) continue;
            if (c.inputReportLength > kMaxReportLength) {
                messages_.show(
                    lengthMessage("notice report", c.inputReportLength, 1, kMaxReportLength));
                continue;
            }
            std::shared_ptr<HidReader> r = backend_.openReader(c.path);
            if (!r) {
                openFailure_ = OpenFailure{c.path, backend_.lastOpenError()};
                return false;
            }
            inputLength_.store(c.inputReportLength);
            setReader(std::move(r));
            signalListener();
            continue;
        }
        if (c.usage == kCommandUsage && c.usagePage == kCommandUsagePage &&
            c.featureReportLength != 0) {
            if (c.featureReportLength < kMinFeatureReportLength ||
                c.featureReportLength > kMaxFeatureReportLength) {
                messages_.show(lengthMessage("command report", c.featureReportLength,
                                             kMinFeatureReportLength, kMaxFeatureReportLength));
                continue;
            }
            if (c.inputReportLength > kMaxReportLength || c.outputReportLength > kMaxReportLength) {
                messages_.show(lengthMessage("data report",
                                             std::max(c.inputReportLength, c.outputReportLength), 0,
                                             kMaxReportLength));
                continue;
            }
            // Connected is set before the open, so an open failure still reports a connected
            // mouse. Resetting feature_ drops the old handle, and with it the old lock and the
            // chunks owed on it.
            connected_.store(true);
            feature_.reset();
            mouseLocked_ = false;
            owedChunks_ = 0;
            feature_ = backend_.open(c.path);
            if (!feature_) {
                openFailure_ = OpenFailure{c.path, backend_.lastOpenError()};
                return false;
            }
            // Found again within a sequence: the new handle is held as the old one was.
            if (sequenceDepth_ > 0) holdMouse();
            featureLength_ = c.featureReportLength;
            bulkInLength_ = c.inputReportLength;
            bulkOutLength_ = c.outputReportLength;
            return true;
        }
    }
    // Reached only when no usable command collection was found: a success returns above.
    if (unreadable == HidCollectionInfo::Caps::NoDescriptor)
        messages_.show("HidD_GetPreparsedData failed.\n");
    else if (unreadable == HidCollectionInfo::Caps::BadDescriptor)
        messages_.show("HidP_GetCaps failed.");
    return false;
}

void DeviceLink::traceBytes(std::string_view prefix, const uint8_t* bytes, size_t n) {
    if (!trace_) return;
    std::string line(prefix);
    char hex[4];
    for (size_t i = 0; i < n; ++i) {
        // hex has room for " xx" plus the terminator. Bytes {0x01, 0xab} after prefix "> " make ">
        // 01 ab".
        std::snprintf(hex, sizeof hex, i ? " %02x" : "%02x", bytes[i]);
        line += hex;
    }
    trace_(line);
}

void DeviceLink::sendNotice(int code) {
    if (noticeHandler_) noticeHandler_(code, 0);
}

// The probe is traced before scrambling, so the trace shows the plain frame. A scrambled attempt
// makes a fresh key table and keeps it in key_ for every later exchange.
bool DeviceLink::probe(bool scrambledAttempt) {
    uint8_t report[kMaxFeatureReportLength] = {};
    Frame f = kProbeFrame;
    traceBytes("> ", f.data(), f.size());
    if (scrambledAttempt) {
        key_ = makeScrambleKeyTable();
        scramble(f, key_);
    }
    report[0] = kCommandReportId;
    std::copy(f.begin(), f.end(), report + 1);
    const size_t length = featureLength_;
    if (feature_) feature_->setFeature(report, length);
    // The mouse needs time to prepare its answer before the feature report is read back.
    pauseMs(5);
    std::fill(std::begin(report), std::end(report), 0);
    report[0] = kCommandReportId;
    if (feature_) feature_->getFeature(report, length);
    Frame answer;
    std::copy(report + 1, report + 9, answer.begin());
    if (scrambledAttempt) unscramble(answer, key_);
    traceBytes("< ", answer.data(), answer.size());
    // The answer counts when its bytes 1 to 4 match the probe's. Bytes 0 and 7 are not compared.
    return std::equal(answer.begin() + 1, answer.begin() + 5, kProbeFrame.begin() + 1);
}

bool DeviceLink::handshake() {
    bool scrambledAnswered = false;
    {
        // Both probes run under one lock, so no other program's command comes between them.
        Sequence sequence(*this);
        const bool plainAnswered = probe(false);
        // The scrambled probe is tried only when the plain one was not echoed.
        scrambledAnswered = !plainAnswered && probe(true);
    }
    scrambled_ = scrambledAnswered;
    // A mouse that echoes the plain probe is not ours.
    if (scrambledAnswered) {
        sendNotice(kNoticeDetected);
        setConnected(true);
    } else {
        sendNotice(kNoticeNotDetected);
        setConnected(false);
    }
    return scrambledAnswered;
}

// The checksum is put in byte 7 before tracing and scrambling, so it covers the plain frame. Write
// commands return after setFeature with the frame as sent. Read commands replace the frame with
// the unscrambled answer.
void DeviceLink::exchange(Frame& frame) {
    Sequence sequence(*this);
    uint8_t report[kMaxFeatureReportLength] = {};
    frame[7] = frameChecksum(frame);
    traceBytes("> ", frame.data(), frame.size());
    Frame wire = frame;
    if (scrambled_) scramble(wire, key_);
    report[0] = kCommandReportId;
    std::copy(wire.begin(), wire.end(), report + 1);
    const size_t length = featureLength_;
    if (feature_) feature_->setFeature(report, length);
    if (!isReadCommand(frame[0])) return;
    std::fill(std::begin(report), std::end(report), 0);
    report[0] = kCommandReportId;
    if (feature_) feature_->getFeature(report, length);
    std::copy(report + 1, report + 9, wire.begin());
    if (scrambled_) unscramble(wire, key_);
    frame = wire;
    traceBytes("< ", frame.data(), frame.size());
}

// Called before each bulk read, so the read starts from an empty queue.
void DeviceLink::settleInput() {
    if (!feature_) return;
    // A chunk that missed its read's time-out arrives later; waiting for what is owed once
    // keeps it from being taken for the next answer.
    uint8_t sink[kMaxReportLength];
    while (owedChunks_ > 0 && feature_->readInput(sink, sizeof sink, bulkReadTimeoutMs_) > 0)
        --owedChunks_;
    // Whatever did not arrive in time is given up, so no later read waits for it again.
    owedChunks_ = 0;
    // The kernel gives every open handle a copy of every chunk, so answers to other programs'
    // reads wait in this handle's queue too.
    if (const int dropped = feature_->discardInput(); dropped > 0 && trace_)
        trace_("-- " + std::to_string(dropped) + " stale report(s) dropped");
}

// The data length is frame byte 2: the mouse's answer for a read, the length sent for a write. The
// chunk count rounds up, so a partly filled last chunk counts as one.
bool DeviceLink::bulkTransfer(Frame& frame, std::vector<uint8_t>& data) {
    Sequence sequence(*this);
    const bool read = isReadCommand(frame[0]);
    if (read) settleInput();
    exchange(frame);
    const size_t announced = frame[2];
    const size_t chunks = (announced + kDataChunkBytes - 1) / kDataChunkBytes;
    uint8_t report[kMaxReportLength];
    if (!read) {
        for (size_t i = 0; i < chunks; ++i) {
            std::fill(std::begin(report), std::end(report), 0);
            report[0] = kCommandReportId;
            const size_t from = i * kDataChunkBytes;
            // Chunks past the end of data go out as zeros, since report was cleared first.
            const size_t n = from < data.size() ? std::min(kDataChunkBytes, data.size() - from) : 0;
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(from), n, report + 1);
            traceBytes(">> ", report + 1, kDataChunkBytes);
            if (feature_) feature_->writeOutput(report, bulkOutLength_);
            pauseMs(3);
        }
        return true;
    }
    for (size_t i = 0; i < chunks; ++i) {
        std::fill(std::begin(report), std::end(report), 0);
        const int got =
            feature_ ? feature_->readInput(report, bulkInLength_, bulkReadTimeoutMs_) : -1;
        // 0 is a time-out, and the rest may still come. A negative result is an error, which owes
        // nothing.
        if (got <= 0) {
            // The rest would come after this one if at all: the next read waits for them.
            if (got == 0) owedChunks_ = static_cast<int>(chunks - i);
            return false;
        }
        traceBytes("<< ", report + 1, kDataChunkBytes);
        // Reading goes on past kMaxBulkReadBytes to drain the chunks, but bytes beyond that cap
        // are not kept.
        const size_t room = kMaxBulkReadBytes - std::min(kMaxBulkReadBytes, data.size());
        data.insert(data.end(), report + 1, report + 1 + std::min(kDataChunkBytes, room));
    }
    // A chunk left over means a late one from before came ahead of ours: this is not the answer.
    if (feature_ && feature_->discardInput() > 0) {
        if (trace_) trace_("-- a chunk came late: the answer is dropped");
        return false;
    }
    return true;
}

// The sensor fields are bytes 1 to 4 of the answer frame.
SensorBlock DeviceLink::readSensorBlock() {
    Frame f = makeFrame(command::kReadSensorBlock);
    exchange(f);
    return SensorBlock{f[1], f[2], f[3], f[4]};
}

void DeviceLink::writeSensorBlock(const SensorBlock& b) {
    Frame f =
        makeFrame(command::kWriteSensorBlock, {b.sensorType, b.rate, b.option1, b.option2, 0, 0});
    exchange(f);
}

void DeviceLink::refreshSensorBlock() {
    // Reading, setting the bit and writing back happen under one lock, so the block is not changed
    // by another program in between. sensor_ keeps the value written.
    Sequence sequence(*this);
    sensor_ = readSensorBlock();
    sensor_.option2 |= kSensorOption2Bit;
    writeSensorBlock(sensor_);
}

void DeviceLink::writeReportRate(uint8_t code) {
    Frame f = makeFrame(command::kReportRate, {code, 0, 0, 0, 0, 0});
    exchange(f);
}

void DeviceLink::writeEffect(uint8_t mode, uint8_t parameterPlusOne, uint8_t third) {
    Frame f = makeFrame(command::kEffect, {mode, parameterPlusOne, third, 0, 0, 0});
    exchange(f);
}

BlockAnswer DeviceLink::readBlock(uint8_t command, uint8_t index) {
    Frame f = makeFrame(command, {index, 0, 0, 0, 0, 0});
    BlockAnswer answer;
    answer.complete = bulkTransfer(f, answer.data);
    // named is set even for an incomplete transfer; callers check complete before using it.
    answer.named = f[1];
    // The answer's own length, never more than was read.
    answer.data.resize(std::min<size_t>(answer.data.size(), f[2]));
    return answer;
}

BlockAnswer DeviceLink::readLedBlock(uint8_t index) {
    return readBlock(command::kReadLedBlock, index);
}

void DeviceLink::writeBlock(uint8_t command, uint8_t index, std::span<const uint8_t> block) {
    std::vector<uint8_t> data(block.begin(), block.end());
    // Byte 2 carries the length, which bulkTransfer reads to count the output chunks. It is cast
    // to 8 bits.
    Frame f = makeFrame(command, {index, static_cast<uint8_t>(data.size()), 0, 0, 0, 0});
    bulkTransfer(f, data);
}

void DeviceLink::writeLedBlock(uint8_t index, std::span<const uint8_t> block) {
    writeBlock(command::kWriteLedBlock, index, block);
}

void DeviceLink::writeDpiBlock(std::span<const uint8_t, 8> block) {
    // The DPI block goes out under kDpiStages in the index byte, not under a block number.
    writeBlock(command::kDpiBlock, kDpiStages, block);
}

void DeviceLink::writeKeyMatrix(uint8_t matrix, std::span<const uint8_t, 64> entries) {
    writeBlock(command::kKeyMatrix, matrix, entries);
}

void DeviceLink::writeMacro(uint8_t number, std::span<const uint8_t, 128> macro) {
    writeBlock(command::kWriteMacro, number, macro);
}

BlockAnswer DeviceLink::readMacro(uint8_t number) {
    return readBlock(command::kReadMacro, number);
}

}  // namespace rx
