// Feeds arbitrary bytes to the ini reader: an untouched document gives back its bytes exactly,
// and what it reads survives edits and a rewrite in any form and code page.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "profile/ini_file.h"

namespace {

// Names the failed property's line before stopping, so a finding is read at once.
void check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_ini.cpp:%d: property does not hold\n", line);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the UI language's code page, the rest is the file.
    static const char* const kFallbacks[] = {"windows-1252", "GB18030", "Big5"};
    const QByteArray fallback = kFallbacks[data[0] % 3];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const rx::IniDocument doc = rx::IniDocument::fromBytes(bytes, fallback);
    check(doc.toBytes() == bytes);

    const QStringList names = doc.sectionNames();
    const rx::IniDocument again = rx::IniDocument::fromBytes(doc.toBytes(), fallback);
    check(again.sectionNames() == names);

    // Edits: the changed values read back whatever code page their section is in, and the
    // sections and values not touched stay as they were.
    rx::IniDocument edited = doc;
    const QString wide = QStringLiteral("宏 café ÿ €");
    // A name read from a file may be one we would not write (a NUL, a '['): then it is refused.
    const bool replaced =
        !names.isEmpty() &&
        edited.replaceSection(names.front(), {{"ItemCount", "1"}, {"Item0", " A   Dn "}});
    if (!names.isEmpty()) {
        check(replaced == rx::IniDocument::canHoldSectionName(names.front()));
        if (names.size() > 1) edited.removeSection(names.back());
    }
    check(edited.setValue("Setting-CHS", "Item1", wide));
    check(edited.setValue("Setting-EN", "Item2", QStringLiteral("café")));
    check(edited.setValue("Tail", "Key", "\"v\""));
    bool converted = false;
    const QByteArray written = edited.toBytes(&converted);
    const rx::IniDocument reread = rx::IniDocument::fromBytes(written, fallback);
    check(reread.value("Tail", "Key") == QStringLiteral("\"v\""));
    check(reread.value("Setting-CHS", "Item1") == wide);
    check(reread.value("Setting-EN", "Item2") == QStringLiteral("café"));
    if (replaced) check(reread.value(names.front(), "Item0") == QStringLiteral(" A   Dn "));
    const QStringList kept = edited.sectionNames();
    for (const QString& section : kept) {
        if (section.compare(QStringLiteral("Setting-CHS"), Qt::CaseInsensitive) == 0) continue;
        if (section.compare(QStringLiteral("Setting-EN"), Qt::CaseInsensitive) == 0) continue;
        if (section.compare(QStringLiteral("Tail"), Qt::CaseInsensitive) == 0) continue;
        for (const QString& key : edited.keys(section)) {
            // Without a conversion every untouched line keeps its bytes, so it reads the same.
            if (!converted) check(reread.value(section, key) == edited.value(section, key));
        }
    }
    return 0;
}
