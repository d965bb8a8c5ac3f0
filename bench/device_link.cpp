// Device link figures against the virtual RX-240: the listener thread's context switches while
// the mouse is idle, and the round-trip time of one exchange.
#include "device/device_link.h"

#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "device/listener.h"
#include "device/notice_delivery.h"
#include "vmouse/virtual_mouse.h"

namespace {

// Prints each message's text on stderr and ignores the second argument.
struct NoMessages : rx::Messages {
    void show(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
};

// The substring "ctxt_switches:" matches both the voluntary and the nonvoluntary line, so the
// total is their sum. An unreadable status file gives 0.
long contextSwitches(int tid) {
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    long total = 0;
    std::string line;
    while (std::getline(status, line)) {
        if (line.find("ctxt_switches:") != std::string::npos)
            total += std::atol(line.substr(line.find(':') + 1).c_str());
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    rx::VirtualMouse mouse;
    NoMessages messages;
    rx::DeviceLink link(mouse, messages);
    if (!link.discover() || !link.handshake()) {
        std::fprintf(stderr, "virtual RX-240 not connected\n");
        return 1;
    }

    // The callback ignores its arguments, so delivering notices adds no work of its own to the
    // measurement.
    rx::NoticeDelivery delivery([](int, int) {});
    rx::Listener listener(link, delivery);
    listener.start();
    while (listener.readsStarted() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long before = contextSwitches(listener.threadId());
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const long after = contextSwitches(listener.threadId());
    std::printf("listener context switches over %d idle seconds: %ld (goal 0)\n", idleSeconds,
                after - before);
    listener.stop();

    // Times 20000 exchanges together and reports the mean. For example, 40000 us in total gives
    // 2.00 us per exchange.
    constexpr int kRounds = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) link.readSensorBlock();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    std::printf("one exchange (read command, scrambled) round trip: %.2f us (mean of %d)\n",
                took.count() / kRounds, kRounds);
    return 0;
}
