// Big data files: a record.ini of 100,000 sections read, listed, encoded and saved, and a
// str.ini near the size limit read and written; each step's wall time. Then rx240ctl export and
// import of a data folder with 10,000 and with 100,000 macros, and how their times grow.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include "macros/macro_codec.h"
#include "macros/macro_store.h"
#include "profile/atomic_file.h"
#include "profile/config_file.h"
#include "profile/folder_lock.h"
#include "profile/ini_file.h"
#include "profile/str_ini.h"

namespace {

// Prints each message's text on stderr and ignores the second argument, keeping stdout for the
// figures.
struct PrintMessages : rx::Messages {
    void show(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
};

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// Runs the step once, then prints the label padded to 52 columns and the wall time with one
// decimal.
void timed(const char* what, const std::function<void()>& step) {
    const auto start = Clock::now();
    step();
    const Ms ms = Clock::now() - start;
    std::printf("  %-52s %9.1f ms\n", what, ms.count());
}

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only when the file opens and every byte is written.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The longest time the folder's lock was held by someone else while watching: what another
// writer would have waited.
class LockWatch {
  public:
    // The thread is started in the constructor's body, after all members are initialised, because
    // run reads folder_, running_ and longest_.
    explicit LockWatch(QString folder) : folder_(std::move(folder)) {
        thread_ = std::thread([this] { run(); });
    }
    // Must be called before the object is destroyed, since destroying a joinable std::thread calls
    // std::terminate. longest_ is read only after the join, so the watcher thread is no longer
    // writing it.
    double stop() {
        running_ = false;
        thread_.join();
        return longest_.count();
    }

  private:
    // Polls about once a millisecond. A failed lock attempt opens a held period, and the first
    // successful attempt after it closes that period. A hold still open when stop is called is not
    // counted, and a hold shorter than one poll interval may be missed.
    void run() {
        std::optional<Clock::time_point> heldSince;
        while (running_) {
            const auto now = Clock::now();
            const bool free = rx::FolderLock(folder_, 0).locked();
            if (!free && !heldSince) heldSince = now;
            if (free && heldSince) {
                longest_ = std::max(longest_, Ms(now - *heldSince));
                heldSince.reset();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    QString folder_;
    std::atomic<bool> running_{true};
    Ms longest_{0};
    std::thread thread_;
};

// Adds user and system time of child processes that have been waited for, as seconds times 1000
// plus microseconds divided by 1000. For example, 1 s user time and 250000 us system time give
// 1250 ms.
double childCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// One rx240ctl run: wall time and the processor time it used, which a busy machine does not
// stretch; negative when it failed.
struct Run {
    double wallMs = -1;
    double cpuMs = -1;
};

// LC_ALL is fixed to C.UTF-8 for each run, and the child's stderr is forwarded. There is no
// timeout. A crash or a nonzero exit returns the default Run with both fields at -1.
Run rx240ctl(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    const double cpuBefore = childCpuMs();
    const auto start = Clock::now();
    p.start(QCoreApplication::applicationDirPath() + "/rx240ctl", args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "rx240ctl %s failed\n", qPrintable(args.join(' ')));
        return {};
    }
    // The processor time is read after waitForFinished, so it counts this child, which has been
    // waited for by then.
    return {Ms(Clock::now() - start).count(), childCpuMs() - cpuBefore};
}

struct RoundTrip {
    Run exported;
    Run imported;
    double lockMs = -1;
    // Tests cpuMs because a failed run leaves it at -1. A changed record.ini also clears imported,
    // which makes this false.
    bool ok() const { return exported.cpuMs >= 0 && imported.cpuMs >= 0; }
};

// A data folder of factory files and a record.ini of n two-event macros, exported to a profile
// file and imported back; record.ini must come out as it went in.
RoundTrip exportImport(int n, PrintMessages& messages) {
    // The temporary directory, and with it the data folder and the profile file, is removed when
    // this function returns, including on early failure.
    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    const QString bin = QCoreApplication::applicationDirPath();
    if (!QDir().mkpath(folder) || !QFile::copy(bin + "/config.bin", folder + "/config.bin") ||
        !QFile::copy(bin + "/str.ini", folder + "/str.ini")) {
        std::fprintf(stderr, "no factory files in %s\n", qPrintable(bin));
        return {};
    }
    // Loop counts the import accepts for the twelve macros that have slots.
    rx::ProfileState state;
    rx::LoadConfig(folder, state, messages);
    // Every macro slot gets a loop count of 1, and the settings are saved before the export, so
    // the profile file carries these counts.
    for (int k = 0; k < rx::ProfileRecord::kMacroSlots; ++k)
        rx::setMacroLoopCount(state.record.macroSlot(k), 1);
    rx::SaveConfig(folder, state, messages);

    QByteArray ini;
    // Each macro section takes 43 bytes plus the digits of k, so the file grows in step with n.
    for (int k = 0; k < n; ++k)
        ini += "[M" + QByteArray::number(k) + "]\nItemCount=2\nItem0=A   Dn\nItem1=A   Up\n";
    const QString recordIni = folder + "/record.ini";
    const QString profile = dir.filePath("profile.json");
    if (!writeAll(recordIni, ini)) return {};

    RoundTrip t;
    t.exported = rx240ctl({"--data-dir", folder, "export", profile});
    // Watches the lock only during the import, so lockMs reflects how long another writer would
    // have waited while the import held the folder.
    LockWatch watch(folder);
    t.imported = rx240ctl({"--data-dir", folder, "import", profile});
    t.lockMs = watch.stop();
    std::printf("  %7d macros: record.ini %lld bytes, profile file %lld bytes\n", n,
                static_cast<long long>(ini.size()),
                static_cast<long long>(QFileInfo(profile).size()));
    std::printf("  %7d macros: export %9.1f ms (processor %9.1f ms)\n", n, t.exported.wallMs,
                t.exported.cpuMs);
    std::printf("  %7d macros: import %9.1f ms (processor %9.1f ms), folder lock held %.1f ms\n", n,
                t.imported.wallMs, t.imported.cpuMs, t.lockMs);
    // The comparison is byte for byte. On a mismatch, imported is reset, so ok() fails and main
    // returns 1.
    if (t.ok() && readAll(recordIni) != ini) {
        std::fprintf(stderr,
                     "record.ini of %d macros changed on its way through the profile file\n", n);
        t.imported = {};
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString recordIni = dir.filePath("record.ini");
    QByteArray big;
    // Each section is a key press followed by a delay of k % 1000 ms. For example, k=1234 gives
    // "Item1=234 ms".
    for (int k = 0; k < 100000; ++k)
        big += "[Macro" + QByteArray::number(k) +
               "]\nItemCount=2\nItem0=A   Dn\nItem1=" + QByteArray::number(k % 1000) + " ms\n";
    {
        QFile f(recordIni);
        if (!f.open(QIODevice::WriteOnly) || f.write(big) != big.size()) return 1;
    }
    std::printf("record.ini: 100,000 sections, %lld bytes\n", static_cast<long long>(big.size()));
    rx::ProfileRecord record;
    const rx::UiTexts texts;
    PrintMessages messages;
    // The store is constructed before the timed steps, so its construction is not part of any
    // figure.
    rx::MacroStore store(recordIni, record, texts, messages);
    rx::IniDocument doc;
    timed("parse", [&] { doc = rx::IniDocument::fromBytes(big); });
    timed("list the sections", [&] { (void)doc.sectionNames(); });
    timed("look up ItemCount of every section", [&] {
        for (const QString& name : doc.sectionNames()) (void)rx::MacroStore::itemCount(doc, name);
    });
    // These steps run in order on one store: load before encode, select(11) before confirm, and
    // deleteSelected acts on that selection.
    timed("macro store: load (page 2 shown)", [&] { store.load(); });
    timed("macro store: encode all slots", [&] { store.encodeAllSlots(); });
    timed("macro store: select the last listed macro", [&] { store.select(11); });
    timed("macro store: confirm (save and encode)", [&] { store.confirm(); });
    timed("macro store: delete (save and encode)", [&] { store.deleteSelected(); });

    // Declares 2147483647 items but holds a single one at index 2000000000. The figure shows
    // whether readEntries' time follows the declared count or the entries that are present.
    QByteArray sparse = "[Sparse]\nItemCount=2147483647\nItem2000000000=A   Dn\n";
    rx::IniDocument sparseDoc = rx::IniDocument::fromBytes(sparse);
    timed("entries of a sparse ItemCount=2147483647 section",
          [&] { (void)rx::MacroStore::readEntries(sparseDoc, "Sparse"); });

    const QString strIni = dir.filePath("str.ini");
    QByteArray captions = "[Setting-EN]\n";
    // Each padding line is 29 bytes, so the loop stops with a size from 64 to 36 bytes below
    // kMaxIniFileBytes.
    while (captions.size() < rx::kMaxIniFileBytes - 64)
        captions += "; padding line of a big file\n";
    {
        QFile f(strIni);
        if (!f.open(QIODevice::WriteOnly) || f.write(captions) != captions.size()) return 1;
    }
    std::printf("str.ini: %lld bytes\n", static_cast<long long>(captions.size()));
    const rx::StrIni str(strIni, rx::Language::English);
    rx::ButtonCaptions read;
    timed("read the captions", [&] { read = str.readCaptions(); });
    timed("write the captions (Apply)", [&] { str.writeCaptions(read); });

    std::printf("rx240ctl export and import\n");
    // The same round trip with ten times the macros. The ratios printed below compare the two.
    const RoundTrip small = exportImport(10000, messages);
    const RoundTrip large = exportImport(100000, messages);
    if (!small.ok() || !large.ok()) return 1;
    // Ten times the macros should take about ten times as long.
    std::printf(
        "  100,000 / 10,000 macros: export %.1f times as long (processor %.1f), import "
        "%.1f times (processor %.1f)\n",
        large.exported.wallMs / small.exported.wallMs, large.exported.cpuMs / small.exported.cpuMs,
        large.imported.wallMs / small.imported.wallMs, large.imported.cpuMs / small.imported.cpuMs);
    return 0;
}
