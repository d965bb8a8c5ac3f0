// Per-application profiles: when a window of an application that a profile names gets the
// focus, that profile is made current; when the focus goes to a window no profile names, the
// profile that was current before comes back. A focus that lasts less than the debounce time
// switches nothing, and nothing is switched while the window or one of its popups is open.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "platform/active_window.h"
#include "platform/pointer_settings.h"
#include "profile/data_paths.h"
#include "profile/language.h"

namespace rx {

class FocusFollower : public QObject {
    Q_OBJECT

  public:
    using SwitchTo = std::function<void(const QString& profile)>;
    using Busy = std::function<bool()>;
    static constexpr int kDebounceMs = 500;

    FocusFollower(std::unique_ptr<ActiveWindowWatcher> watcher, DataPaths paths, SwitchTo switchTo,
                  Busy busy, int debounceMs = kDebounceMs, QObject* parent = nullptr);
    ~FocusFollower() override;

  private:
    void focusSettled();

    std::unique_ptr<ActiveWindowWatcher> watcher_;
    DataPaths paths_;
    SwitchTo switchTo_;
    Busy busy_;
    QTimer settle_;
    QString pending_;
    QString pendingInstance_;
    // The profile current before an application's own one; it comes back after.
    std::optional<QString> before_;
};

// The desktop's own way of telling which window has the focus: Hyprland's event socket, sway's
// window events, a KWin script, the X server's active window (x11: the program is an X client,
// not a Wayland one). nullptr where the desktop tells nothing; followedOn names the desktop
// whose way it is ("sway", "KDE Plasma", ...).
std::unique_ptr<ActiveWindowWatcher> makeFocusWatcher(const DesktopSession& desktop, bool x11,
                                                      QString& followedOn);

// What the profiles popup says about applications' windows switching profiles: that they do,
// on followedOn, or that this desktop (GNOME on Wayland named as such) tells programs nothing.
QString focusNote(Language language, const QString& followedOn, const DesktopSession& desktop);

}  // namespace rx
