// Feeds arbitrary bytes to the config.bin loader and, when it accepts them, checks that a save
// gives them back with only the first-run flag changed.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/messages.h"
#include "profile/config_file.h"
#include "profile/dpi_tables.h"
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
        if (state.record != rx::ProfileRecord{}) std::abort();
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
