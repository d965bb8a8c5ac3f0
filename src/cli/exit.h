// The exit statuses of rx240ctl, as README.md and --help document them.
#pragma once

namespace rx::ctl {

enum class Exit {
    Done = 0,
    NotDetected = 1,  // no mouse
    Usage = 2,        // a usage error, or a value set, macro or import refuses; nothing written
    // A file missing, unreadable or not saved, or the configurator runs on the folder.
    Failed = 3,
    CannotOpen = 4,  // the mouse is there but its hidraw node cannot be opened
};

}  // namespace rx::ctl
