// Apply figures: the wall time of a full Apply against the virtual RX-240 as a ratio to the
// pauses the protocol requires (goal <= 1.03), and the time of load + encode + save.
#include "device/apply.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "device/device_link.h"
#include "macros/macro_store.h"
#include "profile/config_file.h"
#include "profile/factory_profile.h"
#include "profile/ui_texts.h"
#include "vmouse/virtual_mouse.h"

namespace {

// Sends each message's text to stderr and ignores the second argument, so that problems during the
// run show up without mixing into the figures printed on stdout.
struct PrintMessages : rx::Messages {
    void show(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
};

// Succeeds only when the file opens and every byte is written. A short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Takes the vector by value, so sorting leaves the caller's order alone. With an even count it
// returns the upper of the two middle values: 10 values give index 5, the sixth smallest. It needs
// at least one value.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using Clock = std::chrono::steady_clock;
    QTemporaryDir dir;
    PrintMessages messages;
    QByteArray record;
    // Builds 12 sections of 40 items each, an even item holding a key and an odd item a delay. For
    // i=0 it adds "Item0=A   Dn" and "Item1=10 ms". For i=2, 2 % 4 is nonzero, so it adds "Item2=C
    // Up" and "Item3=12 ms".
    for (int k = 0; k < 12; ++k) {
        record += "[Macro" + QByteArray::number(k) + "]\nItemCount=40\n";
        for (int i = 0; i < 40; i += 2) {
            record += "Item" + QByteArray::number(i) + "=" + QByteArray(1, char('A' + i % 26)) +
                      (i % 4 ? "   Up\n" : "   Dn\n");
            record +=
                "Item" + QByteArray::number(i + 1) + "=" + QByteArray::number(10 + i) + " ms\n";
        }
    }
    // Both files must exist before LoadConfig reads the folder. If either write fails, the run
    // ends with exit code 1.
    if (!writeFile(dir.filePath("config.bin"), rx::factoryConfigBin()) ||
        !writeFile(dir.filePath("record.ini"), record)) {
        std::fprintf(stderr, "cannot write the test files\n");
        return 1;
    }

    rx::VirtualMouse mouse;
    rx::DeviceLink link(mouse, messages);
    // Because of short-circuiting, the handshake is attempted only after discovery succeeds.
    // Either failure ends the run with 1 and prints nothing.
    if (!link.discover() || !link.handshake()) return 1;
    link.refreshSensorBlock();
    rx::ProfileState state;
    rx::LoadConfig(dir.path(), state, messages);
    const rx::StrIni strIni(dir.filePath("str.ini"), rx::Language::English);
    const rx::ButtonCaptions captions;
    rx::DeviceImage image;

    std::vector<double> ratios;
    // Each run's time is divided by the required pauses. For example, 103 ms against 100 ms of
    // pauses gives 1.03. The printed millisecond figure is the median ratio multiplied back by the
    // pauses.
    for (int i = 0; i < 10; ++i) {
        const auto start = Clock::now();
        rx::Apply(link, image, state, {dir.path(), &strIni, &captions}, messages);
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        ratios.push_back(took.count() / rx::applyPauseMs());
    }
    // The median shows the machine as it is; the best run shows the link's own overhead.
    std::printf(
        "full Apply: %.1f ms against %d ms of required pauses, ratio %.4f median, %.4f best of %zu "
        "(goal <= 1.03)\n",
        median(ratios) * rx::applyPauseMs(), rx::applyPauseMs(), median(ratios),
        *std::min_element(ratios.begin(), ratios.end()), ratios.size());

    // A switch between two profiles that differ in one DPI stage's level only, after the first
    // send of the connection: only the DPI block goes (plus the files' save, as Apply saves).
    std::vector<double> fulls, switches;
    // The copy differs from state in DPI stage 1's level alone: a level of 3 becomes 4, and any
    // other level becomes 3.
    rx::ProfileState other = state;
    other.record.setDpiLevel(1, static_cast<uint8_t>(state.record.dpiLevel(1) == 3 ? 4 : 3));
    // Each round first sends state in full. The ApplyChanged of other that follows therefore
    // always starts from a device that holds state, which makes the switch times comparable.
    for (int i = 0; i < 10; ++i) {
        auto start = Clock::now();
        rx::Apply(link, image, state, {dir.path(), &strIni, &captions}, messages);
        fulls.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        rx::ApplyChanged(link, image, other, {dir.path(), &strIni, &captions}, messages);
        switches.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf(
        "switch to a profile that differs in DPI only: %.2f ms against a full Apply's %.1f ms, "
        "ratio %.3f (medians of %zu; goal under 0.2)\n",
        median(switches), median(fulls), median(switches) / median(fulls), switches.size());

    // Each of the 50 rounds starts from an empty ProfileState, so the load, the encoding of
    // record.ini and the save all fall inside the timed span, measured in microseconds.
    const rx::UiTexts texts(rx::Language::English);
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        const auto start = Clock::now();
        rx::ProfileState s;
        rx::LoadConfig(dir.path(), s, messages);
        rx::MacroStore store(dir.filePath("record.ini"), s.record, texts, messages);
        store.encodeAllSlots();
        rx::SaveConfig(dir.path(), s, messages);
        const std::chrono::duration<double, std::micro> took = Clock::now() - start;
        times.push_back(took.count());
    }
    std::printf(
        "load config.bin + encode 12 macros from record.ini + save: %.0f us (median of %zu)\n",
        median(times), times.size());
    return 0;
}
