/*
 * Prints each notice of the mouse as it arrives, until Ctrl+C, SIGTERM or, with --count, a set
 * number of notices. Without a virtual mouse, when ConfiguratorClient::find returns a client, the
 * notices are taken from the configurator's Notice signal on the session bus. Otherwise a
 * NoticePrinter is set as the link's notice handler, the link is connected, and a Listener with a
 * NoticeDelivery runs while the Qt event loop does. Both paths quit the loop through
 * quitOnSignals, which turns signals into bytes on a pipe. With a virtual mouse, a one-second
 * timer also plays a fixed script of button presses.
 */
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusServiceWatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <iostream>
#include <memory>
#include <string>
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

// LoadConfig's messages are thrown away here, so a config problem does not interrupt listening.
struct QuietMessages : Messages {
    void show(const std::string&, const std::string&) override {}
};

// What the configurator would show in its balloon; the record names the DPI stages' values.
struct NoticePrinter {
    // The texts are in the system's language, not the data folder's language.
    const UiTexts texts{languageForId(systemLanguageId())};
    ProfileRecord record;
    const DeviceLink* link = nullptr;

    // The notices still to come before listening ends; 0: until interrupted. Shared by the
    // copies that the link and the delivery hold.
    std::shared_ptr<int> left = std::make_shared<int>(0);

    // Each notice prints as a line of code and value, followed by the balloon text when
    // balloonForNotice gives one; the sensor type is 0 when no link is set.
    void operator()(int code, int value) const {
        const auto balloon =
            balloonForNotice(code, value, texts, record, link ? link->currentSensorType() : 0);
        std::cout << "notice " << code << " value " << value;
        if (balloon) std::cout << ": " << balloon->text;
        std::cout << std::endl;
        // Counting happens only while *left is positive: with --count 3, the third notice brings
        // it to 0 and ends listening, while 0 never ends.
        if (*left > 0 && --*left == 0) endListening();
    }
};

constexpr int kMostNotices = 1000000;

const char* const kUsage = "usage: listen [--count N]  (N: 1 to 1000000 notices, then it ends)";

// The number of notices after which listening ends; 0 without --count, -1 when the words are
// wrong.
int countOf(const std::vector<std::string>& words) {
    if (words.empty()) return 0;
    if (words.size() != 2 || words[0] != "--count") return -1;
    const std::string& n = words[1];
    if (n.empty() || n.size() > 7 || n[0] == '0' ||
        !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int value = std::stoi(n);
    return value <= kMostNotices ? value : -1;
}

// An empty string means the words are accepted; otherwise the usage line is the refusal.
std::string checkListen(const Options& options) {
    return countOf(options.words) < 0 ? kUsage : std::string();
}

// The read and write ends of the pipe; both are -1 until quitOnSignals creates them.
int sigintPipe[2] = {-1, -1};

// The handler only writes one byte, because write is async-signal-safe and quitting the event loop
// from inside the handler is not; the result is ignored.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(sigintPipe[1], &c, 1);
}

// Ctrl+C and the end of the session end the event loop: the handler writes to a pipe that the
// loop reads.
std::unique_ptr<QSocketNotifier> quitOnSignals() {
    // If the pipe cannot be made, no handlers are installed and nullptr is returned, so Ctrl+C
    // keeps its default effect.
    if (::pipe(sigintPipe) != 0) return nullptr;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    auto interrupted = std::make_unique<QSocketNotifier>(sigintPipe[0], QSocketNotifier::Read);
    // Any byte on the read end makes the notifier fire, which quits the application's event loop.
    QObject::connect(interrupted.get(), &QSocketNotifier::activated, QCoreApplication::instance(),
                     &QCoreApplication::quit);
    return interrupted;
}

// For example, 0 gives "Ctrl+C ends", 1 gives "ends after 1 notice" and 5 gives "ends after 5
// notices".
std::string endsWhen(int count) {
    if (count == 0) return "Ctrl+C ends";
    return "ends after " + std::to_string(count) + (count == 1 ? " notice" : " notices");
}

// The configurator holds the mouse: its notices come over the session bus.
Exit listenThrough(ConfiguratorClient& via, int count) {
    ConfiguratorNotices printer;
    printer.count = count;
    // If the subscription to the Notice signal fails, listening through the configurator is
    // impossible, so this stops at once.
    if (!via.bus().connect(QStringLiteral("example.rx240.configurator"),
                           QStringLiteral("/example/rx240/configurator"),
                           QStringLiteral("example.rx240.Configurator1"), QStringLiteral("Notice"),
                           &printer, SLOT(notice(int, int, QString)))) {
        std::cerr << "rx240ctl: the configurator's notices cannot be listened to" << std::endl;
        return Exit::Failed;
    }
    // A change of the service's owner, such as the configurator exiting, is passed to the
    // printer's ended slot.
    QDBusServiceWatcher watcher(QStringLiteral("example.rx240.configurator"), via.bus(),
                                QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceOwnerChanged, &printer,
                     &ConfiguratorNotices::ended);
    // The notifier must outlive exec, so it is held until this function returns.
    const auto interrupted = quitOnSignals();
    std::cout << "listening for notices through the configurator; " << endsWhen(count) << std::endl;
    QCoreApplication::exec();
    return Exit::Done;
}

Exit runListen(Context& context) {
    DeviceLink& link = *context.link;
    VirtualMouse* vmouse = context.vmouse;
    const int count = countOf(context.options.words);
    // The configurator path is tried only for the real mouse; a virtual mouse is always listened
    // to directly.
    if (!vmouse) {
        if (const auto via = ConfiguratorClient::find(context.paths))
            return listenThrough(*via, count);
    }
    NoticePrinter printer;
    printer.link = &link;
    *printer.left = count;
    QuietMessages quiet;
    ProfileState state;
    // The loaded record gives the DPI stages' values for the balloons; a load problem is not
    // reported here.
    LoadConfig(context.paths.folder(), state, quiet);
    printer.record = state.record;
    // The handler is installed before connect, so notices that arrive while connecting are printed
    // too.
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
    // The lambda captures step by reference; this is valid because exec returns before step goes
    // out of scope.
    int step = 0;
    if (vmouse) {
        std::cout << "virtual RX-240: pressing its buttons once a second" << std::endl;
        const std::vector<std::pair<uint8_t, uint8_t>> script = {
            {kNoticeDpiStage, 2},   {kNoticeDpiStage, 3}, {kNoticeReportRate, 2},
            {kNoticeKeyMatrix, 2},  {kNoticeMacro, 3},    {kNoticeKeyMatrix, 1},
            {kNoticeReportRate, 1}, {kNoticeDpiStage, 1}};
        QObject::connect(&presses, &QTimer::timeout, [vmouse, script, &step] {
            // After the eighth press the timer keeps firing but sends nothing more.
            if (step < static_cast<int>(script.size())) {
                vmouse->sendNotice(script[step].first, script[step].second);
                ++step;
            }
        });
        presses.start(1000);
    }
    std::cout << "listening for notices; " << endsWhen(count) << std::endl;
    QCoreApplication::exec();
    // The listener is stopped only after the event loop has returned.
    listener.stop();
    return Exit::Done;
}

}  // namespace

extern const Command listenCommand{
    "listen",
    "  listen [--count N]\n"
    "                   print every notice of the mouse as it arrives, until interrupted or,\n"
    "                   with --count, until N notices have come\n",
    Takes::Words, checkListen, runListen};

}  // namespace rx::ctl
