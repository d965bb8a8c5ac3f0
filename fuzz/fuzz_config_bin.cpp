// Feeds arbitrary bytes to the config.bin loader: accepted bytes come back from a save with only
// the first-run flag changed; anything else is kept aside whole and the factory profile used.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/messages.h"
#include "profile/config_file.h"
#include "profile/dpi_tables.h"
#include "profile/factory_profile.h"
#include "profile/key_codes.h"

namespace {

struct QuietMessages : rx::Messages {
    void show(const std::string&, const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    if (!dir.isValid()) return 0;
    const QString path = rx::configFilePath(dir.path());
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        if (f.write(input) != input.size()) return 0;
    }
    QuietMessages messages;
    rx::ProfileState state;
    const rx::LoadStatus status = rx::LoadConfig(dir.path(), state, messages);
    if (status != rx::LoadStatus::Loaded) {
        // An unusable file is kept aside and the factory profile takes its place, saved at once.
        if (status != rx::LoadStatus::Replaced) std::abort();
        if (state.record != rx::factoryProfileRecord()) std::abort();
        QFile saved(path);
        if (!saved.open(QIODevice::ReadOnly) ||
            saved.readAll() != rx::configFileBytes(rx::factoryProfileRecord(), 1))
            std::abort();
        QFile bad(path + ".bad");
        if (!bad.open(QIODevice::ReadOnly) || bad.readAll() != input) std::abort();
        bad.remove();
        return 0;
    }
    // Everything built from a loaded record must stay in bounds whatever the bytes are.
    for (rx::Mode m : {rx::Mode::A, rx::Mode::B}) (void)rx::BuildKeyMatrix(state.record, m);
    for (int sensor = 0; sensor < 5; ++sensor) (void)rx::buildDpiBlock(state.record, sensor);
    (void)rx::buildLedBlock0(state.record);

    if (!rx::SaveConfig(dir.path(), state, messages)) std::abort();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    QByteArray expected = input;
    expected[0] = 1;
    if (f.readAll() != expected) std::abort();
    return 0;
}
