// Per-application profiles: when a window of an application that a profile names gets the
// focus, that profile is made current; when the focus goes to a window no profile names, what
// was current before comes back, changes applied meanwhile included (the named profile's file
// follows every save; with no profile current, the switch keeps the settings aside first). A
// focus that lasts less than the debounce time switches nothing. While a popup is open or the
// window holds changes not applied, nothing is switched: the follower waits until they are
// applied or cancelled, whether the window is hidden, minimised or shown.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "platform/active_window.h"
#include "platform/gnome_active_window.h"
#include "platform/pointer_settings.h"
#include "profile/data_paths.h"
#include "profile/language.h"

namespace rx {

class FocusFollower : public QObject {
    Q_OBJECT

  public:
    // An application's profile to make current, or Back to what was current before it (an
    // empty name: the settings kept aside). True when it was switched to.
    enum class Switch { ToApplication, Back };
    using SwitchTo = std::function<bool(const QString& profile, Switch kind)>;
    using Busy = std::function<bool()>;
    static constexpr int kDebounceMs = 500;

    FocusFollower(std::unique_ptr<ActiveWindowWatcher> watcher, DataPaths paths, SwitchTo switchTo,
                  Busy busy, int debounceMs = kDebounceMs, QObject* parent = nullptr);

    // The configurator's own windows, by class and app id: their focus switches nothing, so
    // that opening the window to change an application's profile keeps that profile.
    static bool isOwnWindow(const QString& app, const QString& instance);
    ~FocusFollower() override;

  signals:
    // A focus that settled waits: a popup is open or the window holds changes not applied.
    void waiting();

  private:
    void focusSettled();

    std::unique_ptr<ActiveWindowWatcher> watcher_;
    DataPaths paths_;
    SwitchTo switchTo_;
    Busy busy_;
    QTimer settle_;
    QString pending_;
    QString pendingInstance_;
    // The profile current before an application's own one (empty: none, its settings kept
    // aside); it comes back after, unless the user chose another profile meanwhile.
    std::optional<QString> before_;
    // The profile this follower made current last.
    QString brought_;
};

// The desktop's own way of telling which window has the focus: Hyprland's event socket, sway's
// window events, a KWin script, the X server's active window (x11: the program is an X client,
// not a Wayland one), our GNOME Shell extension where the Shell runs it (gnome; its calls come
// to session, the connection of the configurator's bus name). nullptr where the desktop tells
// nothing; followedOn names the desktop whose way it is ("sway", "KDE Plasma", ...).
std::unique_ptr<ActiveWindowWatcher> makeFocusWatcher(
    const DesktopSession& desktop, bool x11, QString& followedOn,
    GnomeExtension gnome = GnomeExtension::Missing, const QDBusConnection* session = nullptr);

// What the profiles popup says about applications' windows switching profiles: that they do,
// on followedOn; on GNOME on Wayland, how to enable our Shell extension where it is installed,
// else that the Shell tells programs nothing; that this desktop tells programs nothing.
QString focusNote(Language language, const QString& followedOn, const DesktopSession& desktop,
                  GnomeExtension gnome = GnomeExtension::Missing);

}  // namespace rx
