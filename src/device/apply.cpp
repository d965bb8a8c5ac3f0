/*
 * Writes a profile record to the mouse over a DeviceLink, block by block, and keeps the bytes in a
 * DeviceImage. Apply always sends everything: it reads LED blocks first, writes all blocks, then
 * reads the macros back. ApplyChanged compares freshly built blocks with the image and writes only
 * those that differ. An image not yet marked sent falls back to the full sequence. Both then save
 * config.bin and the captions. Each send runs inside one DeviceLink::Sequence, which closes before
 * saving begins.
 */
#include "device/apply.h"

#include <algorithm>

#include "device/device_link.h"
#include "device/pause.h"
#include "platform/messages.h"
#include "profile/config_file.h"
#include "profile/profile_save.h"

namespace rx {

namespace {

constexpr int kBlockPauseMs = 2;
constexpr int kChunkPauseMs = 3;

// A short answer fills only its length and leaves the rest of block as it was. A long one is cut
// to N bytes.
template <size_t N>
void copyAnswer(std::array<uint8_t, N>& block, const std::vector<uint8_t>& answer) {
    std::copy_n(answer.begin(), std::min(N, answer.size()), block.begin());
}

// An answer whose chunks did not all come is not the block: it is dropped like one that
// names no block.
void readLedBlocks(DeviceLink& link, DeviceImage& image) {
    // The block is stored under the index the mouse names in its answer, not the one asked for. An
    // answer naming anything other than 0 to 2 is ignored.
    for (uint8_t index = 0; index < 3; ++index) {
        const BlockAnswer answer = link.readLedBlock(index);
        pauseMs(kBlockPauseMs);
        if (!answer.complete) continue;
        if (answer.named == 0) {
            copyAnswer(image.led0, answer.data);
        } else if (answer.named == 1) {
            copyAnswer(image.led1, answer.data);
            // Only block 1 records that it was read: blocks 0 and 2 are rebuilt from the record
            // before they are written.
            image.led1Read = true;
        } else if (answer.named == 2) {
            copyAnswer(image.led2, answer.data);
        }
    }
}

// Every slot is written, then every slot is read back. The image ends up holding the bytes the
// mouse reports, stored by the number its answer names. An incomplete answer, or one naming no
// slot, leaves the sent bytes in the image.
void sendMacros(DeviceLink& link, DeviceImage& image, const ProfileRecord& record) {
    for (int slot = 0; slot < ProfileRecord::kMacroSlots; ++slot) {
        const auto from = record.macroSlot(slot);
        std::copy(from.begin(), from.end(), image.macros[slot].begin());
    }
    for (int n = 1; n <= ProfileRecord::kMacroSlots; ++n) {
        link.writeMacro(static_cast<uint8_t>(n), image.macros[n - 1]);
        pauseMs(kBlockPauseMs);
    }
    for (int n = 1; n <= ProfileRecord::kMacroSlots; ++n) {
        const BlockAnswer answer = link.readMacro(static_cast<uint8_t>(n));
        if (answer.complete && answer.named >= 1 && answer.named <= ProfileRecord::kMacroSlots)
            copyAnswer(image.macros[answer.named - 1], answer.data);
        pauseMs(kBlockPauseMs);
    }
}

// The whole command sequence as one, so that no other program's commands land inside it.
// The files are saved after it: a data folder lock must never be waited for while the mouse is
// held.
void sendProfile(DeviceLink& link, DeviceImage& image, const ProfileRecord& record) {
    DeviceLink::Sequence sequence(link);
    image.reportRate = record.reportRate();
    link.writeReportRate(image.reportRate);

    readLedBlocks(link, image);

    // Outside modes 1-3 the mouse keeps the effect arguments it was last given.
    const uint8_t mode = record.effectMode();
    if (mode >= 1 && mode <= 3) {
        image.effect[0] = mode;
        // The mouse takes the parameter plus one. Mode 2 with parameter 4 goes out as {2, 5, 3}.
        image.effect[1] = static_cast<uint8_t>(record.effectParam(mode) + 1);
    }
    // The third effect byte is always 3, in both the full and the changed send.
    image.effect[2] = 3;

    image.led0 = buildLedBlock0(record);
    const auto options = record.ledOptions();
    // Record options are copied over the start of the four bytes. Any bytes past them keep what
    // the read put there.
    std::copy(options.begin(), options.end(), image.led2.begin());
    link.writeLedBlock(0, image.led0);
    pauseMs(kBlockPauseMs);
    // Block 1 holds the mouse's own tables: what was never read from it is not written over them.
    if (image.led1Read) {
        link.writeLedBlock(1, image.led1);
        pauseMs(kBlockPauseMs);
    }
    link.writeLedBlock(2, image.led2);
    pauseMs(kBlockPauseMs);

    link.writeEffect(image.effect[0], image.effect[1], image.effect[2]);

    // The DPI block depends on the sensor type the link currently knows, so a different sensor can
    // change it with no change to the record.
    image.dpi = buildDpiBlock(record, link.currentSensorType());
    link.writeDpiBlock(image.dpi);

    sendMacros(link, image, record);

    // Only the first and third matrices come from the record (modes A and B). The second and
    // fourth are written as the value-initialized matrices left by this reset.
    image.matrices = {};
    image.matrices[0] = BuildKeyMatrix(record, Mode::A);
    image.matrices[2] = BuildKeyMatrix(record, Mode::B);
    for (uint8_t m = 1; m <= 4; ++m) {
        link.writeKeyMatrix(m, image.matrices[m - 1]);
        pauseMs(kBlockPauseMs);
    }
    image.sent = true;
}

// What differs from the image, and nothing else, in the same order and with the same pauses.
// No LED block is read: block 1, the mouse's own tables, is not written at all.
void sendChanged(DeviceLink& link, DeviceImage& image, const ProfileRecord& record) {
    if (!image.sent) {
        sendProfile(link, image, record);
        return;
    }
    // The image is updated block by block just before each write. A later comparison therefore
    // sees what was written, even if the connection fails halfway.
    DeviceLink::Sequence sequence(link);
    if (record.reportRate() != image.reportRate) {
        image.reportRate = record.reportRate();
        link.writeReportRate(image.reportRate);
    }
    if (const auto led0 = buildLedBlock0(record); led0 != image.led0) {
        image.led0 = led0;
        link.writeLedBlock(0, image.led0);
        pauseMs(kBlockPauseMs);
    }
    // Built from zero and not from image.led2, so it compares only the record's options against
    // the bytes last sent.
    std::array<uint8_t, 4> led2{};
    const auto options = record.ledOptions();
    std::copy(options.begin(), options.end(), led2.begin());
    if (led2 != image.led2) {
        image.led2 = led2;
        link.writeLedBlock(2, image.led2);
        pauseMs(kBlockPauseMs);
    }
    // Starting from the image keeps the last mode and parameter bytes when the record's mode is
    // outside 1 to 3. Only byte 2 is then set.
    auto effect = image.effect;
    const uint8_t mode = record.effectMode();
    if (mode >= 1 && mode <= 3) {
        effect[0] = mode;
        effect[1] = static_cast<uint8_t>(record.effectParam(mode) + 1);
    }
    effect[2] = 3;
    if (effect != image.effect) {
        image.effect = effect;
        link.writeEffect(effect[0], effect[1], effect[2]);
    }
    if (const DpiBlock dpi = buildDpiBlock(record, link.currentSensorType()); dpi != image.dpi) {
        image.dpi = dpi;
        link.writeDpiBlock(image.dpi);
    }
    // Only the macros written in this call are read back, in the order they were written.
    std::vector<uint8_t> written;
    for (int slot = 0; slot < ProfileRecord::kMacroSlots; ++slot) {
        const auto from = record.macroSlot(slot);
        if (std::equal(from.begin(), from.end(), image.macros[slot].begin())) continue;
        std::copy(from.begin(), from.end(), image.macros[slot].begin());
        link.writeMacro(static_cast<uint8_t>(slot + 1), image.macros[slot]);
        pauseMs(kBlockPauseMs);
        written.push_back(static_cast<uint8_t>(slot + 1));
    }
    for (const uint8_t n : written) {
        const BlockAnswer answer = link.readMacro(n);
        if (answer.complete && answer.named >= 1 && answer.named <= ProfileRecord::kMacroSlots)
            copyAnswer(image.macros[answer.named - 1], answer.data);
        pauseMs(kBlockPauseMs);
    }
    std::array<KeyMatrix, 4> matrices{};
    matrices[0] = BuildKeyMatrix(record, Mode::A);
    matrices[2] = BuildKeyMatrix(record, Mode::B);
    for (uint8_t m = 1; m <= 4; ++m) {
        if (matrices[m - 1] == image.matrices[m - 1]) continue;
        image.matrices[m - 1] = matrices[m - 1];
        link.writeKeyMatrix(m, image.matrices[m - 1]);
        pauseMs(kBlockPauseMs);
    }
}

// The caption names go to SaveConfig only when both the str.ini and the captions are given.
// Otherwise a default SavedCaptions is passed.
bool saveAsApply(const ProfileState& state, const ApplyFiles& files, Messages& messages) {
    SavedCaptions names;
    if (files.strIni && files.captions)
        names = {files.strIni->path(), files.strIni->language(), files.captions};
    return SaveConfig(files.dataDir, state, messages, names, files.tx);
}

}  // namespace

bool Apply(DeviceLink& link, DeviceImage& image, const ProfileState& state, const ApplyFiles& files,
           Messages& messages) {
    // sendProfile's Sequence ends when it returns, so the mouse is released before SaveConfig
    // runs.
    sendProfile(link, image, state.record);
    return saveAsApply(state, files, messages);
}

bool ApplyChanged(DeviceLink& link, DeviceImage& image, const ProfileState& state,
                  const ApplyFiles& files, Messages& messages) {
    sendChanged(link, image, state.record);
    return saveAsApply(state, files, messages);
}

// Chunk pauses are counted at 32 bytes a chunk, rounded up, 3 ms each, plus the 2 ms pauses after
// blocks. LED: 6 + (1+1+1)·3 + 6 = 21. DPI: 3, total 24. Macros: 12·(4·3 + 2) = 168, total 192.
// Macro reads: 24, total 216. Matrices: 4·(2·3 + 2) = 32. Sum: 248 ms.
int applyPauseMs() {
    auto chunks = [](int bytes) { return (bytes + 31) / 32; };
    int ms = 3 * kBlockPauseMs;                                                       // LED reads
    ms += (chunks(24) + chunks(24) + chunks(4)) * kChunkPauseMs + 3 * kBlockPauseMs;  // LED writes
    ms += chunks(8) * kChunkPauseMs;                                                  // DPI block
    ms += 12 * (chunks(128) * kChunkPauseMs + kBlockPauseMs);  // macro writes
    ms += 12 * kBlockPauseMs;                                  // macro reads
    ms += 4 * (chunks(64) * kChunkPauseMs + kBlockPauseMs);    // key matrices
    return ms;
}

}  // namespace rx
