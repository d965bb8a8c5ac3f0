// Big data files: a record.ini of 100,000 sections read, listed, encoded and saved, and a
// str.ini near the size limit read and written; each step's wall time.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>

#include "macros/macro_store.h"
#include "profile/atomic_file.h"
#include "profile/ini_file.h"
#include "profile/str_ini.h"

namespace {

struct PrintMessages : rx::Messages {
    void show(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
};

void timed(const char* what, const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
    std::printf("  %-52s %9.1f ms\n", what, ms.count());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString recordIni = dir.filePath("record.ini");
    QByteArray big;
    for (int k = 0; k < 100000; ++k)
        big += "[Macro" + QByteArray::number(k) + "]\nItemCount=2\nItem0=A   Dn\nItem1=" +
               QByteArray::number(k % 1000) + " ms\n";
    {
        QFile f(recordIni);
        if (!f.open(QIODevice::WriteOnly) || f.write(big) != big.size()) return 1;
    }
    std::printf("record.ini: 100,000 sections, %lld bytes\n", static_cast<long long>(big.size()));
    rx::ProfileRecord record;
    const rx::UiTexts texts;
    PrintMessages messages;
    rx::MacroStore store(recordIni, record, texts, messages);
    rx::IniDocument doc;
    timed("parse", [&] { doc = rx::IniDocument::fromBytes(big); });
    timed("list the sections", [&] { (void)doc.sectionNames(); });
    timed("look up ItemCount of every section", [&] {
        for (const QString& name : doc.sectionNames()) (void)rx::MacroStore::itemCount(doc, name);
    });
    timed("macro store: load (page 2 shown)", [&] { store.load(); });
    timed("macro store: encode all slots", [&] { store.encodeAllSlots(); });
    timed("macro store: select the last listed macro", [&] { store.select(11); });
    timed("macro store: confirm (save and encode)", [&] { store.confirm(); });
    timed("macro store: delete (save and encode)", [&] { store.deleteSelected(); });

    QByteArray sparse = "[Sparse]\nItemCount=2147483647\nItem2000000000=A   Dn\n";
    rx::IniDocument sparseDoc = rx::IniDocument::fromBytes(sparse);
    timed("entries of a sparse ItemCount=2147483647 section",
          [&] { (void)rx::MacroStore::readEntries(sparseDoc, "Sparse"); });

    const QString strIni = dir.filePath("str.ini");
    QByteArray captions = "[Setting-EN]\n";
    while (captions.size() < rx::kMaxIniFileBytes - 64) captions += "; padding line of a big file\n";
    {
        QFile f(strIni);
        if (!f.open(QIODevice::WriteOnly) || f.write(captions) != captions.size()) return 1;
    }
    std::printf("str.ini: %lld bytes\n", static_cast<long long>(captions.size()));
    const rx::StrIni str(strIni, rx::Language::English);
    rx::ButtonCaptions read;
    timed("read the captions", [&] { read = str.readCaptions(); });
    timed("write the captions (Apply)", [&] { str.writeCaptions(read); });
    return 0;
}
