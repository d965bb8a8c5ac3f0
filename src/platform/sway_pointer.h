// The pointer settings of sway (and of other compositors speaking its IPC), over the socket that
// SWAYSOCK names, in i3's framing: "i3-ipc", the payload's length and the message type (32 bits
// each, native order), then the payload. Commands go to every pointer ("input type:pointer
// pointer_accel X", "accel_profile adaptive|flat"); they are read back from get_inputs, from the
// RX-240 where sway lists it, else from the first pointer. sway has neither a double-click time
// nor wheel lines (its scroll_factor is a multiplier), so those are unavailable.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/pointer_settings.h"

namespace rx {

class SwayIpc {
  public:
    enum Type : uint32_t { RunCommand = 0, GetInputs = 100 };

    explicit SwayIpc(std::string socketPath) : path_(std::move(socketPath)) {}
    // The payload of the answer, or nothing when none came whole and of the same type in time.
    std::optional<std::string> request(uint32_t type, const std::string& payload) const;
    // Runs command; false when sway refuses it (its reason in error) or does not answer.
    bool runCommand(const std::string& command, std::string* error = nullptr) const;

  private:
    std::string path_;
};

// nullptr when nothing answers on socketPath.
std::unique_ptr<PointerSettings> makeSwayPointerSettings(const std::string& socketPath);

}  // namespace rx
