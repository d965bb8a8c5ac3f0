// How rx240ctl counts a macro's events: its presses and releases, delays and other lines not
// counted, as show and macro list print them.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "macros/macro_codec.h"

namespace rx::ctl {

inline int macroEventCount(const QStringList& entries) {
    int n = 0;
    for (const QString& e : entries)
        if (macroEntryKind(e) != MacroEntryKind::Other) ++n;
    return n;
}

// "1 event", "13 events".
inline std::string eventsText(const QStringList& entries) {
    const int n = macroEventCount(entries);
    return std::to_string(n) + (n == 1 ? " event" : " events");
}

}  // namespace rx::ctl
