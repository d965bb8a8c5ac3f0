// What a macro slot of the record holds at most, and how the event list marks presses and
// releases: the limits the validators, the codec and the store share.
#pragma once

#include <QString>
#include <cstddef>

namespace rx {

inline constexpr size_t kMacroSlotBytes = 128;
inline constexpr size_t kMacroEventBytes = 126;  // bytes 2..127
inline constexpr int kMacroCount = 12;
inline constexpr int kMacroNameMaxLength = 31;
// The longest delay a long group can carry: 255 hundreds plus 99.
inline constexpr int kMacroDelayMaxMs = 25599;
inline constexpr int kShortGroupMaxDelayMs = 1270;

inline const QString kPressMarker = QStringLiteral("   Dn");
inline const QString kReleaseMarker = QStringLiteral("   Up");

}  // namespace rx
