// The pointer settings of the GNOME family of desktops, kept in GSettings under
// org.gnome.desktop.peripherals.mouse. GIO's own headers stay out of this one: they clash with
// Qt's keywords.
//
// speed (-1..1, default 0) is libinput's acceleration speed, mapped as accelSpeedForSpeed maps it,
// rounded to the nearest speed when read. accel-profile "flat" is precision off, "default" and
// "adaptive" are on; turning it on keeps an accelerating profile already set, else "default".
// double-click is the time in milliseconds. Writing back the value just read leaves GNOME's
// exactly as it was, and every write is synced so that other programs see it.
#pragma once

#include <memory>

#include "platform/pointer_settings.h"

typedef struct _GSettingsSchemaSource GSettingsSchemaSource;
typedef struct _GSettingsBackend GSettingsBackend;

namespace rx {

inline constexpr const char* kGnomeMouseSchema = "org.gnome.desktop.peripherals.mouse";

// The settings of the mouse schema that source holds, stored through backend (nullptr: the
// desktop's own store). nullptr when source is nullptr or lacks the schema. A key the schema
// lacks, or holds with another type, leaves only its setting unavailable. GNOME has no wheel
// scroll amount, so ScrollLines is never available.
std::unique_ptr<PointerSettings> makeGSettingsPointerSettings(GSettingsSchemaSource* source,
                                                              GSettingsBackend* backend = nullptr);

}  // namespace rx
