#include "app/focus_follower.h"

#include "app/autostart.h"
#include "platform/hyprland_pointer.h"
#include "platform/kwin_active_window.h"
#include "profile/ui_texts.h"
#include "profiles/named_profiles.h"

namespace rx {

FocusFollower::FocusFollower(std::unique_ptr<ActiveWindowWatcher> watcher, DataPaths paths,
                             SwitchTo switchTo, Busy busy, int debounceMs, QObject* parent)
    : QObject(parent),
      watcher_(std::move(watcher)),
      paths_(std::move(paths)),
      switchTo_(std::move(switchTo)),
      busy_(std::move(busy)) {
    settle_.setSingleShot(true);
    settle_.setInterval(debounceMs);
    connect(&settle_, &QTimer::timeout, this, &FocusFollower::focusSettled);
    if (watcher_)
        connect(watcher_.get(), &ActiveWindowWatcher::activeApplication, this,
                [this](const QString& app, const QString& instance) {
                    if (isOwnWindow(app, instance)) {
                        settle_.stop();
                        return;
                    }
                    pending_ = app;
                    pendingInstance_ = instance;
                    settle_.start();
                });
}

FocusFollower::~FocusFollower() = default;

bool FocusFollower::isOwnWindow(const QString& app, const QString& instance) {
    for (const QString& own : {QStringLiteral("rx240"), QString::fromLatin1(kDesktopFileId)})
        if (app.compare(own, Qt::CaseInsensitive) == 0 ||
            instance.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void FocusFollower::focusSettled() {
    // Looked at again until the popup is closed and the changes applied or cancelled.
    if (busy_ && busy_()) {
        settle_.start();
        emit waiting();
        return;
    }
    // A rule names the window's class or its instance name.
    const std::vector<ApplicationRule> rules = applicationRules(paths_);
    std::optional<QString> wanted = profileForApplication(rules, pending_);
    if (!wanted && !pendingInstance_.isEmpty())
        wanted = profileForApplication(rules, pendingInstance_);
    const QString current = currentProfile(paths_).value_or(QString());
    if (wanted) {
        if (*wanted == current) return;
        // Coming from a window no rule names, or the user chose a profile since the last
        // switch: what is current now is what comes back later.
        const bool arriving = !before_ || current != brought_;
        if (switchTo_ && switchTo_(*wanted, Switch::ToApplication)) {
            if (arriving) before_ = current;
            brought_ = *wanted;
        }
        return;
    }
    // A window no profile names: what was there before comes back, unless the user switched
    // to another profile meanwhile.
    const std::optional<QString> back = std::exchange(before_, std::nullopt);
    if (!back || current != brought_) return;
    if (back->isEmpty() || *back != current)
        if (switchTo_) switchTo_(*back, Switch::Back);
}

std::unique_ptr<ActiveWindowWatcher> makeFocusWatcher(const DesktopSession& desktop, bool x11,
                                                      QString& followedOn, GnomeExtension gnome,
                                                      const QDBusConnection* session) {
    std::unique_ptr<ActiveWindowWatcher> watcher;
    if (!desktop.hyprlandSignature.empty() && !desktop.runtimeDir.empty()) {
        watcher = makeHyprlandActiveWindowWatcher(
            hyprlandEventSocketPath(desktop.runtimeDir, desktop.hyprlandSignature));
        followedOn = QStringLiteral("Hyprland");
    } else if (!desktop.swaySocket.empty()) {
        watcher = makeSwayActiveWindowWatcher(desktop.swaySocket);
        followedOn = QStringLiteral("sway");
    }
    // KWin tells its scripts the focus on Wayland and X11 alike.
    if (!watcher && desktop.names("KDE") && !desktop.busAddress().empty()) {
        watcher = makeKWinActiveWindowWatcher(desktop.busAddress());
        followedOn = QStringLiteral("KDE Plasma");
    }
    if (!watcher && x11 && desktop.waylandDisplay.empty()) {
        watcher = makeX11ActiveWindowWatcher(desktop.display);
        followedOn = QStringLiteral("X11");
    }
    // GNOME on Wayland tells only its extensions.
    if (!watcher && gnome == GnomeExtension::Enabled && session) {
        watcher = makeGnomeShellActiveWindowWatcher(*session);
        followedOn = QStringLiteral("GNOME");
    }
    if (!watcher) followedOn.clear();
    return watcher;
}

namespace {

constexpr LanguageTexts kFollowed{"Applications' windows switch profiles here (%1).",
                                  "应用程序窗口在此会切换配置文件（%1）。",
                                  "應用程式視窗在此會切換設定檔（%1）。"};
constexpr LanguageTexts kGnomeTellsNothing{
    "GNOME on Wayland tells no program which window has the focus: applications' windows do not "
    "switch profiles here.",
    "Wayland 上的 GNOME 不告诉程序哪个窗口有焦点：应用程序窗口不会在此切换配置文件。",
    "Wayland 上的 GNOME 不告訴程式哪個視窗有焦點：應用程式視窗不會在此切換設定檔。"};
constexpr LanguageTexts kGnomeEnable{
    "Applications' windows switch profiles on GNOME once our Shell extension is enabled: run "
    "\"gnome-extensions enable %1\", then log out and in once.",
    "启用我们的 Shell 扩展后，应用程序窗口会在 GNOME 上切换配置文件：运行"
    "“gnome-extensions enable %1”，然后注销并重新登录一次。",
    "啟用我們的 Shell 擴充功能後，應用程式視窗會在 GNOME 上切換設定檔：執行"
    "「gnome-extensions enable %1」，然後登出並重新登入一次。"};
constexpr LanguageTexts kTellsNothing{
    "This desktop tells no program which window has the focus: applications' windows do not "
    "switch profiles here.",
    "此桌面不告诉程序哪个窗口有焦点：应用程序窗口不会在此切换配置文件。",
    "此桌面不告訴程式哪個視窗有焦點：應用程式視窗不會在此切換設定檔。"};

}  // namespace

QString focusNote(Language language, const QString& followedOn, const DesktopSession& desktop,
                  GnomeExtension gnome) {
    if (!followedOn.isEmpty()) return languageText(language, kFollowed).arg(followedOn);
    const bool gnomeWayland = desktop.names("GNOME") && !desktop.waylandDisplay.empty();
    if (gnomeWayland && gnome == GnomeExtension::Installed)
        return languageText(language, kGnomeEnable).arg(QLatin1String(kGnomeExtensionUuid));
    return languageText(language, gnomeWayland ? kGnomeTellsNothing : kTellsNothing);
}

}  // namespace rx
