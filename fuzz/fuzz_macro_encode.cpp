// Arbitrary record.ini text through the macro store's encoder: slots stay inside the macro area
// and a slot that is encoded holds exactly its events.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "macros/macro_store.h"

namespace {

// Every message the store would show is dropped, so a malformed record.ini produces no dialog or
// output while fuzzing.
struct Quiet : rx::Messages {
    void show(const std::string&, const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Built once per process from the process id, so fuzzing processes sharing the temp folder
    // each keep their own file; every run then rewrites that same file.
    static const QString path =
        QDir::tempPath() +
        QStringLiteral("/fuzz_record_%1.ini").arg(QCoreApplication::applicationPid());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(bytes);
    }
    rx::ProfileRecord record;
    // Every byte starts as 0xA5, so any write the encoder makes outside the macro area shows up as
    // a changed byte in the loop below.
    std::fill(record.bytes().begin(), record.bytes().end(), uint8_t(0xA5));
    const rx::UiTexts texts;
    Quiet quiet;
    rx::MacroStore store(path, record, texts, quiet);
    store.load();
    store.encodeAllSlots();

    // Nothing outside the macro area changes.
    for (size_t i = 0; i < rx::ProfileRecord::kSize; ++i) {
        const bool inArea = i >= rx::ProfileRecord::kMacroArea &&
                            i < rx::ProfileRecord::kMacroArea + rx::ProfileRecord::kMacroAreaSize;
        if (!inArea && record.data()[i] != 0xA5) std::abort();
    }
    // The file is read a second time, apart from the store, to get the expected encoding of each
    // slot.
    const rx::IniDocument doc = rx::IniFile(path).load();
    const QStringList sections = doc.sectionNames();
    // Slot k is checked against the k-th section, for at most kMacroCount slots and only as many
    // as there are sections.
    for (int k = 0; k < rx::kMacroCount && k < sections.size(); ++k) {
        const std::vector<uint8_t> groups =
            rx::encodeMacroEvents(rx::MacroStore::readEntries(doc, sections[k]));
        // A macro whose encoding exceeds kMacroEventBytes is skipped, so what the store writes for
        // an oversized macro is left unchecked.
        if (groups.size() > rx::kMacroEventBytes) continue;
        const auto slot = record.macroSlot(k);
        // The slot's first two bytes are not compared; the encoded groups must start at offset 2.
        if (!std::equal(groups.begin(), groups.end(), slot.begin() + 2)) std::abort();
        // Past the groups the slot must be all zero, so none of the 0xA5 filler may survive in an
        // encoded slot.
        if (std::any_of(slot.begin() + 2 + qsizetype(groups.size()), slot.end(),
                        [](uint8_t b) { return b != 0; }))
            std::abort();
    }
    return 0;
}
