#include "app/focus_follower.h"

#include "cli/named_profiles.h"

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
                    pending_ = app;
                    pendingInstance_ = instance;
                    settle_.start();
                });
}

FocusFollower::~FocusFollower() = default;

void FocusFollower::focusSettled() {
    if (busy_ && busy_()) return;
    // A rule names the window's class or its instance name.
    const std::vector<ctl::ApplicationRule> rules = ctl::applicationRules(paths_);
    std::optional<QString> wanted = ctl::profileForApplication(rules, pending_);
    if (!wanted && !pendingInstance_.isEmpty())
        wanted = ctl::profileForApplication(rules, pendingInstance_);
    const QString current = ctl::currentProfile(paths_).value_or(QString());
    if (wanted) {
        if (!before_) before_ = current;
        if (*wanted != current && switchTo_) switchTo_(*wanted);
        return;
    }
    // A window no profile names: the profile from before comes back.
    const std::optional<QString> back = std::exchange(before_, std::nullopt);
    if (back && !back->isEmpty() && *back != current && switchTo_) switchTo_(*back);
}

}  // namespace rx
