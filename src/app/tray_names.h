// The names the notification icon goes by, shared by the icon and its StatusNotifierItem.
#pragma once

namespace rx {

constexpr char kAppTitle[] = "RX-240";
constexpr char kAppIconName[] = "rx240";
constexpr char kToolTip[] = "Gaming mouse setting";

constexpr char kMenuPath[] = "/MenuBar";

}  // namespace rx
