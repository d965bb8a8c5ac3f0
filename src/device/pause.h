// The pauses the mouse needs between transfers.
#pragma once

namespace rx {

// Waits ms milliseconds, never less and only a little more: the sleep ends a bit early and
// the rest is waited out, so that many short pauses do not add up their oversleep.
void pauseMs(int ms);

}  // namespace rx
