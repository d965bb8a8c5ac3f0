#include "app/murex_app.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/autostart.h"
#include "app/configurator_service.h"
#include "app/focus_follower.h"
#include "app/hotplug.h"
#include "app/message_box.h"
#include "app/profile_menu.h"
#include "app/qt_translations.h"
#include "app/single_instance.h"
#include "app/tray_icon.h"
#include "device/device_link.h"
#include "device/protocol.h"
#include "platform/active_window.h"
#include "platform/hidraw_backend.h"
#include "platform/pointer_settings.h"
#include "platform/sleep_watch.h"
#include "profile/data_transaction.h"
#include "profile/folder_lock.h"
#include "profile/language.h"
#include "profiles/named_profiles.h"
#include "ui/main/murex_dlg.h"
#include "vmouse/virtual_mouse.h"

namespace rx {

namespace {

// The virtual mouse has no buttons to press: the tray menu, which the window opens too,
// presses them.
void addVirtualMouseMenu(TrayIcon& tray, VirtualMouse& mouse, HotplugMonitor& hotplug) {
    for (int stage = 1; stage <= 4; ++stage)
        tray.addMenuEntry(QString("Virtual RX-240: DPI stage %1").arg(stage), [&mouse, stage] {
            mouse.sendNotice(kNoticeDpiStage, static_cast<uint8_t>(stage));
        });
    for (const auto& [hz, code] : {std::pair{1000, 1}, {500, 2}, {250, 4}, {125, 8}})
        tray.addMenuEntry(QString("Virtual RX-240: report rate %1 Hz").arg(hz), [&mouse, code] {
            mouse.sendNotice(kNoticeReportRate, static_cast<uint8_t>(code));
        });
    for (int matrix = 1; matrix <= 2; ++matrix)
        tray.addMenuEntry(QString("Virtual RX-240: key matrix %1").arg(matrix), [&mouse, matrix] {
            mouse.sendNotice(kNoticeKeyMatrix, static_cast<uint8_t>(matrix));
        });
    for (int macro = 1; macro <= 3; ++macro)
        tray.addMenuEntry(QString("Virtual RX-240: macro %1").arg(macro), [&mouse, macro] {
            mouse.sendNotice(kNoticeMacro, static_cast<uint8_t>(macro));
        });
    tray.addMenuSeparator();
    tray.addMenuEntry("Virtual RX-240: unplug", [&mouse, &hotplug] {
        mouse.unplug();
        hotplug.report(false);
    });
    tray.addMenuEntry("Virtual RX-240: plug in", [&mouse, &hotplug] {
        mouse.plug();
        hotplug.report(true);
    });
    tray.addMenuSeparator();
}

bool sameFolder(const QString& a, const QString& b) {
    const auto canonical = [](const QString& path) {
        const QFileInfo info(path);
        const QString real = info.canonicalFilePath();
        return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
    };
    return canonical(a) == canonical(b);
}

// A session that ends sends SIGTERM, a terminal SIGINT: both end the program as "Exit" does,
// through the event loop, since a signal handler may do next to nothing itself.
int stopPipe[2] = {-1, -1};

// Says "mapped" once the window is first on the screen. The window system tells of no mapping
// the widget sees, so it is looked for every 20 ms, but only while the window is shown: a
// program waiting in the notification area is not woken for it.
class MappedReport : public QObject {
  public:
    explicit MappedReport(QWidget& window) : window_(window) {
        check_.setInterval(20);
        connect(&check_, &QTimer::timeout, this, [this] {
            if (!window_.isVisible()) {
                check_.stop();
                return;
            }
            if (!window_.windowHandle() || !window_.windowHandle()->isExposed()) return;
            check_.stop();
            window_.removeEventFilter(this);
            std::fputs("mapped\n", stdout), std::fflush(stdout);
        });
        window_.installEventFilter(this);
        if (window_.isVisible()) check_.start();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show) check_.start();
        return false;
    }

  private:
    QWidget& window_;
    QTimer check_;
};

void onStopSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopPipe[1], &c, 1);
}

}  // namespace

CMurexApp::CMurexApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("rx240"));
    // Wayland desktops match the window to its desktop entry (name and icon) by this.
    setDesktopFileName(QLatin1String(kDesktopFileId));
    setQuitOnLastWindowClosed(false);
}

int CMurexApp::run(const StartOptions& options) {
    QString pathsProblem;
    const DataPaths paths = options.dataDir.isEmpty() ? DataPaths::forRunningProgram(&pathsProblem)
                                                      : DataPaths(options.dataDir);
    SingleInstance instance;
    if (!instance.acquire()) {
        const SingleInstance::Answer answer = instance.askFirstToShow(paths.folder());
        // The running one comes forward either way; a start meant for another folder says
        // which one is in use rather than ending as if it had worked.
        if (!answer.folderInUse.isEmpty() && !sameFolder(answer.folderInUse, paths.folder())) {
            std::fprintf(stderr,
                         "rx240: the configurator is already running with the data folder %s;\n"
                         "exit it (\"Exit\" in its menu) to start with %s.\n",
                         qPrintable(QDir::toNativeSeparators(answer.folderInUse)),
                         qPrintable(QDir::toNativeSeparators(paths.folder())));
            return 1;
        }
        return 0;
    }
    instance.setFolderInUse(paths.folder());
    // Whatever changes the folder's profile also keeps the current named profile's file in step.
    keepCurrentProfileInStep();
    if (!pathsProblem.isEmpty())
        std::fprintf(stderr, "rx240: the user's folder is not ready: %s\n",
                     qPrintable(pathsProblem));
    // A change that a crash cut short is finished or undone before anything is read.
    if (QString error; !recoverDataFolder(paths.folder(), &error))
        std::fprintf(stderr, "rx240: %s\n", qPrintable(error));
    // rx240ctl refuses to change files under a running configurator, whose next OK would
    // overwrite them. A folder where the mark cannot be made just goes without it.
    ConfiguratorPresence presence;
    presence.claim(paths.folder());

    const Language language = languageForId(systemLanguageId());
    if (!installQtTranslations(*this, language))
        std::fprintf(stderr,
                     "rx240: Qt's own texts stay English: its translations are not installed "
                     "(Debian: qt6-translations-l10n).\n");
    const UiTexts texts(language);
    TrayIcon tray(texts.qtext(ui_text::kExit));
    MessageBoxMessages messages;

    std::unique_ptr<HidBackend> backend;
    VirtualMouse* vmouse = nullptr;
    if (options.virtualSensor) {
        auto v = std::make_unique<VirtualMouse>(static_cast<uint8_t>(*options.virtualSensor));
        vmouse = v.get();
        backend = std::move(v);
    } else {
        backend = HidrawBackend::forSystem();
    }

    const std::unique_ptr<PointerSettings> pointer =
        makeDeferredPointerSettings(makeDesktopPointerSettings);
    MainWindowServices services{paths, backend.get(), &messages, &tray, tray.available(), language};
    services.pointer = pointer.get();
    services.menu = tray.menu();
    CMurexDlg window(services);
    messages.setParent(&window);

    HotplugMonitor hotplug;
    hotplug.setReadyCheck([&backend] {
        const auto list = backend->enumerate();
        return list && mouseCollectionsPresent(*list);
    });
    QObject::connect(&hotplug, &HotplugMonitor::arrived, &window, &CMurexDlg::onDeviceArrival);
    QObject::connect(&hotplug, &HotplugMonitor::removed, &window, &CMurexDlg::onDeviceRemoval);
    if (vmouse)
        addVirtualMouseMenu(tray, *vmouse, hotplug);
    else if (!hotplug.start())
        std::fprintf(
            stderr,
            "rx240: no device events from the system; plug the RX-240 in before starting.\n");

    // Starting with the desktop: the user's autostart entry, which starts this program.
    const QString program = applicationFilePath();
    // A copy started with the desktop uses the folder this one was told to use.
    const QStringList startArguments = autostartArguments(options.dataDir);
    tray.addCheckableEntry(autostartMenuText(language), autostartEnabled(), [&](bool on) {
        QString error;
        if (setAutostart(on, program, autostartEntryPath(), &error, startArguments)) return true;
        messages.show(("Starting with the desktop could not be " +
                       QString(on ? "set up" : "switched off") + ": " + error)
                          .toStdString(),
                      "Warning");
        return false;
    });

    // The named profiles, above Exit.
    ProfileMenu profiles(*tray.menu(), tray.exitAction(), paths, language,
                         [&window](const QString& name) { window.switchProfile(name); });
    // The window's header names the current profile, whoever changed it.
    QObject::connect(&profiles, &ProfileMenu::profilesChanged, &window,
                     &CMurexDlg::showCurrentProfileName);

    // Per-application profiles follow the focus where the desktop tells it: Hyprland's event
    // socket, sway's window events, a KWin script of ours, the X server's active window.
    std::unique_ptr<FocusFollower> follower;
    const DesktopSession desktop = DesktopSession::fromEnvironment();
    QString followedOn;
    // GNOME on Wayland tells the focus to our Shell extension only: is it there, and running?
    const GnomeExtension gnome = desktop.names("GNOME")
                                     ? gnomeExtensionState(QDBusConnection::sessionBus())
                                     : GnomeExtension::Missing;
    const QDBusConnection session = QDBusConnection::sessionBus();
    std::unique_ptr<ActiveWindowWatcher> watcher = makeFocusWatcher(
        desktop, platformName() == QLatin1String("xcb"), followedOn, gnome, &session);
    // The profiles popup says whether applications switch profiles here.
    window.setFocusNote(focusNote(language, followedOn, desktop, gnome));
    if (watcher)
        follower = std::make_unique<FocusFollower>(
            std::move(watcher), paths,
            [&window](const QString& name, FocusFollower::Switch kind) {
                return window.switchProfile(name, kind == FocusFollower::Switch::Back
                                                      ? CMurexDlg::ProfileOrigin::Back
                                                      : CMurexDlg::ProfileOrigin::Application);
            },
            [&window] { return !window.settled(); });

    // After sleep the mouse may have been without power: the next send is whole.
    SleepWatch sleep(QDBusConnection::systemBus());
    QObject::connect(&sleep, &SleepWatch::resumed, &window,
                     [&window] { window.session().forgetSent(); });

    // The configurator's own interface: rx240ctl and scripts change the settings through it.
    const auto showWindow = [&] {
        if (tray.available())
            window.onTrayClick();
        else
            window.bringForward();
    };
    ConfiguratorService service(
        window, ServiceFacts{paths, language,
                             [&pointer] { return QString::fromStdString(pointer->desktopName()); },
                             follower != nullptr, showWindow});
    // Without a session bus there is no one to tell; rx240ctl then works on the folder.
    if (QString error; QDBusConnection::sessionBus().isConnected() &&
                       !service.publish(QDBusConnection::sessionBus(), &error))
        std::fprintf(stderr,
                     "rx240: rx240ctl cannot change the settings through the configurator: %s.\n",
                     qPrintable(error));
    QObject::connect(&profiles, &ProfileMenu::profilesChanged, &service,
                     &ConfiguratorService::lookAgain);
    // After the window has found the mouse again, or found it gone.
    QObject::connect(&hotplug, &HotplugMonitor::arrived, &service, &ConfiguratorService::lookAgain);
    QObject::connect(&hotplug, &HotplugMonitor::removed, &service, &ConfiguratorService::lookAgain);

    QObject::connect(&tray, &TrayIcon::leftClicked, &window, &CMurexDlg::onTrayClick);
    QObject::connect(&tray, &TrayIcon::appeared, &window, &CMurexDlg::onTrayAppeared);
    QObject::connect(&tray, &TrayIcon::exitChosen, &window, &CMurexDlg::exitProgram);
    QObject::connect(&window, &CMurexDlg::exitRequested, this, &QCoreApplication::exit);
    QObject::connect(&instance, &SingleInstance::showRequested, &window, showWindow);

    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        stopNotifier = std::make_unique<QSocketNotifier>(stopPipe[0], QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &window, [&window] {
            char c;
            while (::read(stopPipe[0], &c, 1) > 0) {
            }
            window.exitProgram();
        });
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }

    window.initialise();
    if (!tray.available()) window.bringForward();
    // Benchmarks and the start-up checks watch for the first turn of the event loop, and for
    // the window's first showing on the screen.
    std::unique_ptr<MappedReport> mapped;
    if (qEnvironmentVariableIsSet("RX240_REPORT_READY")) {
        QTimer::singleShot(0, [] { std::fputs("ready\n", stdout), std::fflush(stdout); });
        mapped = std::make_unique<MappedReport>(window);
        // And a focus that waits for the window's changes to be applied.
        if (follower)
            QObject::connect(follower.get(), &FocusFollower::waiting,
                             [] { std::fputs("focus waits\n", stdout), std::fflush(stdout); });
    }
    const int code = exec();
    tray.hide();
    return code;
}

}  // namespace rx
