// The main window's controls as the keyboard and assistive technology reach them. The window is
// one picture, so each page describes its painted controls (ui/dialogs/painted_controls.h) and
// how the keyboard works them: as a click at their centre does, so the record changes exactly
// as with the mouse.
#pragma once

#include "ui/dialogs/painted_controls.h"

namespace rx {

// The groups of both pages.
namespace control_group {
inline constexpr int kModes = 1;  // "Mode A", "Mode B"
inline constexpr int kReportRate = 2;
inline constexpr int kLoopColours = 3;
inline constexpr int kLoopColourTicks = 4;
inline constexpr int kLedCells = 5;
}  // namespace control_group

}  // namespace rx
