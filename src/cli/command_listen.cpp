#include <unistd.h>

#include <QCoreApplication>
#include <QDBusServiceWatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "cli/configurator_client.h"
#include "cli/folder_steps.h"
#include "device/device_link.h"
#include "device/listener.h"
#include "device/notice_delivery.h"
#include "device/notices.h"
#include "platform/messages.h"
#include "profile/config_file.h"
#include "profile/language.h"
#include "profile/ui_texts.h"
#include "vmouse/virtual_mouse.h"

namespace rx::ctl {

namespace {

struct QuietMessages : Messages {
    void show(const std::string&, const std::string&) override {}
};

// What the configurator would show in its balloon; the record names the DPI stages' values.
struct NoticePrinter {
    const UiTexts texts{languageForId(systemLanguageId())};
    ProfileRecord record;
    const DeviceLink* link = nullptr;

    void operator()(int code, int value) const {
        const auto balloon =
            balloonForNotice(code, value, texts, record, link ? link->currentSensorType() : 0);
        std::cout << "notice " << code << " value " << value;
        if (balloon) std::cout << ": " << balloon->text;
        std::cout << std::endl;
    }
};

int sigintPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(sigintPipe[1], &c, 1);
}

// Ctrl+C and the end of the session end the event loop: the handler writes to a pipe that the
// loop reads.
std::unique_ptr<QSocketNotifier> quitOnSignals() {
    if (::pipe(sigintPipe) != 0) return nullptr;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    auto interrupted = std::make_unique<QSocketNotifier>(sigintPipe[0], QSocketNotifier::Read);
    QObject::connect(interrupted.get(), &QSocketNotifier::activated, QCoreApplication::instance(),
                     &QCoreApplication::quit);
    return interrupted;
}

// The configurator holds the mouse: its notices come over the session bus.
Exit listenThrough(ConfiguratorClient& via) {
    ConfiguratorNotices printer;
    if (!via.bus().connect(QStringLiteral("example.rx240.configurator"),
                           QStringLiteral("/example/rx240/configurator"),
                           QStringLiteral("example.rx240.Configurator1"), QStringLiteral("Notice"),
                           &printer, SLOT(notice(int, int, QString)))) {
        std::cerr << "rx240ctl: the configurator's notices cannot be listened to" << std::endl;
        return Exit::Failed;
    }
    QDBusServiceWatcher watcher(QStringLiteral("example.rx240.configurator"), via.bus(),
                                QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceOwnerChanged, &printer,
                     &ConfiguratorNotices::ended);
    const auto interrupted = quitOnSignals();
    std::cout << "listening for notices through the configurator; Ctrl+C ends" << std::endl;
    QCoreApplication::exec();
    return Exit::Done;
}

Exit runListen(Context& context) {
    DeviceLink& link = *context.link;
    VirtualMouse* vmouse = context.vmouse;
    if (!vmouse) {
        if (const auto via = ConfiguratorClient::find(context.paths)) return listenThrough(*via);
    }
    NoticePrinter printer;
    printer.link = &link;
    QuietMessages quiet;
    ProfileState state;
    LoadConfig(context.paths.folder(), state, quiet);
    printer.record = state.record;
    link.setNoticeHandler(printer);
    if (const Exit status = connect(link); status != Exit::Done) return status;
    link.refreshSensorBlock();
    NoticeDelivery delivery(printer);
    Listener listener(link, delivery);
    listener.start();

    const auto interrupted = quitOnSignals();

    // The virtual mouse has no hand on it: press its buttons once each so there is something to
    // see.
    QTimer presses;
    int step = 0;
    if (vmouse) {
        std::cout << "virtual RX-240: pressing its buttons once a second" << std::endl;
        const std::vector<std::pair<uint8_t, uint8_t>> script = {
            {kNoticeDpiStage, 2},   {kNoticeDpiStage, 3}, {kNoticeReportRate, 2},
            {kNoticeKeyMatrix, 2},  {kNoticeMacro, 3},    {kNoticeKeyMatrix, 1},
            {kNoticeReportRate, 1}, {kNoticeDpiStage, 1}};
        QObject::connect(&presses, &QTimer::timeout, [vmouse, script, &step] {
            if (step < static_cast<int>(script.size())) {
                vmouse->sendNotice(script[step].first, script[step].second);
                ++step;
            }
        });
        presses.start(1000);
    }
    std::cout << "listening for notices; Ctrl+C ends" << std::endl;
    QCoreApplication::exec();
    listener.stop();
    return Exit::Done;
}

}  // namespace

extern const Command listenCommand{
    "listen",
    "  listen           print every notice of the mouse as it arrives, until interrupted\n", 0,
    nullptr, runListen};

}  // namespace rx::ctl
