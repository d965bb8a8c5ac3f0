// The pointer settings of Hyprland, over its request socket
// ($XDG_RUNTIME_DIR/hypr/$HYPRLAND_INSTANCE_SIGNATURE/.socket.sock): one request per connection,
// the answer up to the socket's end. "keyword input:sensitivity X" (-1..1) and
// "keyword input:accel_profile flat|adaptive" set them (answered "ok"); "j/getoption ..." reads
// them as JSON ("float" for the sensitivity, "str" for the profile, where an empty profile is
// libinput's own, adaptive for a mouse). Like every keyword they last until Hyprland reloads its
// configuration. Hyprland has neither a double-click time nor wheel lines.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/pointer_settings.h"

namespace rx {

// The socket of the instance that signature names, under runtimeDir.
std::string hyprlandSocketPath(const std::string& runtimeDir, const std::string& signature);
// Its event socket, beside the request socket.
std::string hyprlandEventSocketPath(const std::string& runtimeDir, const std::string& signature);

// Sends request and returns the whole answer; nothing when no answer came in time.
std::optional<std::string> hyprlandRequest(const std::string& socketPath,
                                           const std::string& request);

// nullptr when nothing answers on socketPath.
std::unique_ptr<PointerSettings> makeHyprlandPointerSettings(const std::string& socketPath);

}  // namespace rx
