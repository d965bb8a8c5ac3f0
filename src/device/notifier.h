// Notifier: what the window hands its balloons to; TrayIcon is the one the program uses.
#pragma once

#include "device/notices.h"

namespace rx {

class Notifier {
  public:
    virtual ~Notifier() = default;
    virtual void notify(const Balloon& balloon) = 0;
};

}  // namespace rx
