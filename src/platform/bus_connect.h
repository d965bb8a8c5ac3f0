// A session bus connection made within a timeout or not at all: a bus address whose socket
// accepts but never answers would otherwise hold the caller for D-Bus's default 25 s.
#pragma once

#include <string>

// GIO's connection type, named here without GIO's header (its "signals" field clashes with Qt).
struct _GDBusConnection;

namespace rx {

inline constexpr int kBusConnectTimeoutMs = 1000;

// An authenticated message bus connection (g_object_unref when done), or nullptr.
_GDBusConnection* connectBusWithin(const std::string& address,
                                   int timeoutMs = kBusConnectTimeoutMs);

// Whether a message bus at address authenticates and says hello within timeoutMs.
bool busAnswers(const std::string& address, int timeoutMs = kBusConnectTimeoutMs);

}  // namespace rx
