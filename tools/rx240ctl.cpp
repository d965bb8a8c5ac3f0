// rx240ctl: the command-line companion of the configurator, on the same core.
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/listener.h"
#include "device/notice_delivery.h"
#include "platform/hidraw_backend.h"
#include "vmouse/virtual_mouse.h"

namespace {

constexpr const char* kUsage =
    "Usage: rx240ctl [--virtual[=SENSOR]] [--trace] COMMAND\n"
    "\n"
    "Commands:\n"
    "  status    find the RX-240, run the handshake and print its sensor block\n"
    "  listen    print every notice of the mouse as it arrives, until interrupted\n"
    "\n"
    "Options:\n"
    "  --virtual[=SENSOR]  use the built-in virtual RX-240 (sensor type 0-3, default 0)\n"
    "  --trace             print every transfer: '> ' frame sent, '< ' answer,\n"
    "                      '>> ' data chunk written, '<< ' data chunk read\n"
    "  --help              show this help\n"
    "  --version           show the version\n"
    "\n"
    "Exit status: 0 connected, 1 mouse not detected, 2 usage error.\n";

constexpr const char* kNotDetected = "The system did not detect the gaming mouse!";

struct Options {
    std::string command;
    bool trace = false;
    std::optional<int> virtualSensor;
};

class StderrMessages : public rx::Messages {
  public:
    void show(const std::string& text, const std::string& caption) override {
        std::string t = text;
        while (!t.empty() && t.back() == '\n') t.pop_back();
        std::cerr << (caption.empty() ? "" : caption + ": ") << t << std::endl;
    }
};

int usageError(const std::string& why) {
    std::cerr << "rx240ctl: " << why << "\n\n" << kUsage;
    return 2;
}

std::string noticeText(int code, int value) {
    static const char* const kStages[] = {"first", "second", "third", "fourth"};
    switch (code) {
        case rx::kNoticeReportRate:
            switch (value) {
                case 1:
                    return "Switch report rate into 1000HZ";
                case 2:
                    return "Switch report rate into 500HZ";
                case 4:
                    return "Switch report rate into 250HZ";
                case 8:
                    return "Switch report rate into 125HZ";
            }
            break;
        case rx::kNoticeDpiStage:
            if (value >= 1 && value <= 4)
                return std::string("Switch DPI into the ") + kStages[value - 1] + " stage ";
            break;
        case rx::kNoticeKeyMatrix:
            if (value == 1 || value == 2) return "Switch to key matrix " + std::to_string(value);
            break;
        case rx::kNoticeMacro:
            if (value != 0) return "Switch to macro key" + std::to_string(value);
            break;
        case rx::kNoticeDetected:
            return "The system detect the gaming mouse.";
        case rx::kNoticeNotDetected:
            return kNotDetected;
    }
    return {};
}

void printNotice(int code, int value) {
    const std::string text = noticeText(code, value);
    std::cout << "notice " << code << " value " << value;
    if (!text.empty()) std::cout << ": " << text;
    std::cout << std::endl;
}

int sigintPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(sigintPipe[1], &c, 1);
}

int runStatus(rx::DeviceLink& link) {
    if (!link.discover() || !link.handshake()) {
        link.setConnected(false);
        std::cout << "connected: no" << std::endl;
        std::cerr << kNotDetected << std::endl;
        return 1;
    }
    const rx::SensorBlock s = link.readSensorBlock();
    std::printf("connected: yes\nscrambled: %s\n", link.scrambled() ? "yes" : "no");
    std::printf("sensor block: type %u, rate %u, option 1 0x%02x, option 2 0x%02x\n", s.sensorType,
                s.rate, s.option1, s.option2);
    return 0;
}

int runListen(QCoreApplication& app, rx::DeviceLink& link, rx::VirtualMouse* vmouse) {
    link.setNoticeHandler(printNotice);
    if (!link.discover() || !link.handshake()) {
        link.setConnected(false);
        std::cerr << kNotDetected << std::endl;
        return 1;
    }
    link.refreshSensorBlock();
    rx::NoticeDelivery delivery(printNotice);
    rx::Listener listener(link, delivery);
    listener.start();

    if (::pipe(sigintPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    QSocketNotifier interrupted(sigintPipe[0], QSocketNotifier::Read);
    QObject::connect(&interrupted, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    // The virtual mouse has no hand on it: press its buttons once each so there is something to
    // see.
    QTimer presses;
    int step = 0;
    if (vmouse) {
        std::cout << "virtual RX-240: pressing its buttons once a second" << std::endl;
        const std::vector<std::pair<uint8_t, uint8_t>> script = {{7, 2}, {7, 3}, {5, 2}, {8, 2},
                                                                 {9, 3}, {8, 1}, {5, 1}, {7, 1}};
        QObject::connect(&presses, &QTimer::timeout, [vmouse, script, &step] {
            if (step < static_cast<int>(script.size())) {
                vmouse->sendNotice(script[step].first, script[step].second);
                ++step;
            }
        });
        presses.start(1000);
    }
    std::cout << "listening for notices; Ctrl+C ends" << std::endl;
    app.exec();
    listener.stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--version") {
            std::cout << "rx240ctl " << RX_VERSION << std::endl;
            return 0;
        }
        if (a == "--trace") {
            opt.trace = true;
        } else if (a == "--virtual") {
            opt.virtualSensor = 0;
        } else if (a.rfind("--virtual=", 0) == 0) {
            const std::string v = a.substr(10);
            if (v.size() != 1 || v[0] < '0' || v[0] > '3')
                return usageError("the sensor type of --virtual is 0, 1, 2 or 3");
            opt.virtualSensor = v[0] - '0';
        } else if (a.rfind("-", 0) == 0) {
            return usageError("unknown option " + a);
        } else if (opt.command.empty()) {
            opt.command = a;
        } else {
            return usageError("unexpected argument " + a);
        }
    }
    if (opt.command != "status" && opt.command != "listen")
        return usageError(opt.command.empty() ? "no command given"
                                              : "unknown command " + opt.command);

    QCoreApplication app(argc, argv);
    StderrMessages messages;
    std::unique_ptr<rx::HidBackend> backend;
    rx::VirtualMouse* vmouse = nullptr;
    if (opt.virtualSensor) {
        auto v = std::make_unique<rx::VirtualMouse>(static_cast<uint8_t>(*opt.virtualSensor));
        vmouse = v.get();
        backend = std::move(v);
    } else {
        backend = std::make_unique<rx::HidrawBackend>();
    }
    rx::DeviceLink link(*backend, messages);
    if (opt.trace) link.setTrace([](std::string_view line) { std::cout << line << std::endl; });

    if (opt.command == "status") return runStatus(link);
    return runListen(app, link, vmouse);
}
