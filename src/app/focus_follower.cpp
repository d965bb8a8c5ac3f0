/*
 * Follows the focused application and switches profiles for it. The watcher's activeApplication
 * signal records the window's class and instance name and restarts a single-shot timer, so only a
 * focus that outlasts the interval reaches focusSettled. That step rereads the application rules
 * and the current profile from the data paths each time, calls the switch callback, and keeps
 * before_ and brought_ so that the profile current before an application's own one can come back.
 * makeFocusWatcher picks the desktop's watcher in a fixed order of preference, and focusNote turns
 * its result into the text the profiles popup shows.
 */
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
    // Without a watcher nothing ever starts the timer, so the follower stays idle.
    if (watcher_)
        connect(watcher_.get(), &ActiveWindowWatcher::activeApplication, this,
                [this](const QString& app, const QString& instance) {
                    // Stopping the timer drops a switch still pending: focusing application A and
                    // then the configurator within the debounce time switches nothing.
                    if (isOwnWindow(app, instance)) {
                        settle_.stop();
                        return;
                    }
                    pending_ = app;
                    pendingInstance_ = instance;
                    // Each focus change restarts the timer, so only the last of a quick run of
                    // changes is settled.
                    settle_.start();
                });
}

FocusFollower::~FocusFollower() = default;

bool FocusFollower::isOwnWindow(const QString& app, const QString& instance) {
    // Both the class and the instance are compared, case-insensitively, so either one matching is
    // enough.
    for (const QString& own : {QStringLiteral("rx240"), QString::fromLatin1(kDesktopFileId)})
        if (app.compare(own, Qt::CaseInsensitive) == 0 ||
            instance.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void FocusFollower::focusSettled() {
    // Looked at again until the popup is closed and the changes applied or cancelled.
    if (busy_ && busy_()) {
        // Tries again after another full interval for as long as busy returns true; pending_ stays
        // as it was unless a newer focus replaces it.
        settle_.start();
        emit waiting();
        return;
    }
    // A rule names the window's class or its instance name.
    const std::vector<ApplicationRule> rules = applicationRules(paths_);
    // The class is tried first; the instance name is asked only when no rule names the class.
    std::optional<QString> wanted = profileForApplication(rules, pending_);
    if (!wanted && !pendingInstance_.isEmpty())
        wanted = profileForApplication(rules, pendingInstance_);
    // No current profile reads as an empty name, the same name that Back uses for the settings
    // kept aside.
    const QString current = currentProfile(paths_).value_or(QString());
    if (wanted) {
        // Already current: nothing switches, and before_ and brought_ stay as they are.
        if (*wanted == current) return;
        // Coming from a window no rule names, or the user chose a profile since the last
        // switch: what is current now is what comes back later.
        const bool arriving = !before_ || current != brought_;
        if (switchTo_ && switchTo_(*wanted, Switch::ToApplication)) {
            // before_ and brought_ change only when the switch succeeded.
            if (arriving) before_ = current;
            brought_ = *wanted;
        }
        return;
    }
    // A window no profile names: what was there before comes back, unless the user switched
    // to another profile meanwhile.
    const std::optional<QString> back = std::exchange(before_, std::nullopt);
    // If the user chose another profile since the follower's last switch, that choice is kept.
    if (!back || current != brought_) return;
    // Nothing is switched when the earlier profile is already current; an empty name, standing for
    // the settings kept aside, is always switched back to.
    if (back->isEmpty() || *back != current)
        if (switchTo_) switchTo_(*back, Switch::Back);
}

std::unique_ptr<ActiveWindowWatcher> makeFocusWatcher(const DesktopSession& desktop, bool x11,
                                                      QString& followedOn, GnomeExtension gnome,
                                                      const QDBusConnection* session) {
    std::unique_ptr<ActiveWindowWatcher> watcher;
    // Tried in order: Hyprland, sway, KWin, the X server, then the GNOME Shell extension; each
    // later step runs only while no watcher has been made.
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
    // The X server's active window is used only when the program is an X client and no Wayland
    // display is set.
    if (!watcher && x11 && desktop.waylandDisplay.empty()) {
        watcher = makeX11ActiveWindowWatcher(desktop.display);
        followedOn = QStringLiteral("X11");
    }
    // GNOME on Wayland tells only its extensions.
    if (!watcher && gnome == GnomeExtension::Enabled && session) {
        watcher = makeGnomeShellActiveWindowWatcher(*session);
        followedOn = QStringLiteral("GNOME");
    }
    // followedOn is left empty when no watcher was made, which focusNote reads as the desktop
    // telling nothing.
    if (!watcher) followedOn.clear();
    return watcher;
}

namespace {

constexpr LanguageTexts kFollowed{"Applications' windows switch profiles here (%1).",
                                  "应用程序窗口在此会切换配置文件（%1）。",
                                  "應用程式視窗在此會切換設定檔（%1）。"};
// Short enough to be read whole under the profiles popup's list, in each language.
constexpr LanguageTexts kGnomeTellsNothing{
    "GNOME on Wayland does not tell which window has the focus: no profile switching by "
    "application here.",
    "Wayland 上的 GNOME 不告知焦点窗口：此处不按应用程序切换配置文件。",
    "Wayland 上的 GNOME 不告知焦點視窗：此處不依應用程式切換設定檔。"};
constexpr LanguageTexts kGnomeEnable{
    "To switch profiles by application, run gnome-extensions enable %1, then log in again.",
    "要按应用程序切换配置文件，请运行 gnome-extensions enable %1，然后重新登录。",
    "要依應用程式切換設定檔，請執行 gnome-extensions enable %1，然後重新登入。"};
constexpr LanguageTexts kTellsNothing{
    "This desktop does not tell which window has the focus: no profile switching by "
    "application here.",
    "此桌面不告知焦点窗口：此处不按应用程序切换配置文件。",
    "此桌面不告知焦點視窗：此處不依應用程式切換設定檔。"};

}  // namespace

QString focusNote(Language language, const QString& followedOn, const DesktopSession& desktop,
                  GnomeExtension gnome) {
    // A non-empty followedOn wins; otherwise GNOME on Wayland gets the enable hint when the
    // extension is installed, and every other case the matching "tells nothing" text.
    if (!followedOn.isEmpty()) return languageText(language, kFollowed).arg(followedOn);
    const bool gnomeWayland = desktop.names("GNOME") && !desktop.waylandDisplay.empty();
    if (gnomeWayland && gnome == GnomeExtension::Installed)
        return languageText(language, kGnomeEnable).arg(QLatin1String(kGnomeExtensionUuid));
    return languageText(language, gnomeWayland ? kGnomeTellsNothing : kTellsNothing);
}

}  // namespace rx
