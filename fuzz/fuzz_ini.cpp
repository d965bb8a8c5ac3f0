// Feeds arbitrary bytes to the ini reader and checks that what it reads survives a rewrite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "profile/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const rx::IniDocument doc = rx::IniDocument::parse(rx::IniDocument::decode(bytes, "GB18030"));
    const rx::IniDocument again = rx::IniDocument::parse(doc.toText());
    const QStringList names = doc.sectionNames();
    if (again.sectionNames() != names) std::abort();
    for (const QString& section : names) {
        for (const QString& key : doc.keys(section)) {
            if (again.value(section, key) != doc.value(section, key)) std::abort();
        }
    }
    rx::IniDocument edited = doc;
    if (!names.isEmpty()) {
        edited.replaceSection(names.front(), {{"ItemCount", "1"}, {"Item0", " A   Dn "}});
        edited.removeSection(names.back());
    }
    edited.setValue("Tail", "Key", "\"v\"");
    const rx::IniDocument reread = rx::IniDocument::parse(QString::fromUtf8(edited.toUtf8()));
    if (reread.value("Tail", "Key") != QStringLiteral("\"v\"")) std::abort();
    return 0;
}
