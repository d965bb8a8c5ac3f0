/*
 * Waits out a pause precisely: it sleeps until 200 microseconds before the deadline, then yields
 * until the deadline passes.
 */
#include "device/pause.h"

#include <chrono>
#include <thread>

namespace rx {

void pauseMs(int ms) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(ms);
    const auto early = deadline - microseconds(200);
    if (steady_clock::now() < early) std::this_thread::sleep_until(early);
    while (steady_clock::now() < deadline) std::this_thread::yield();
}

}  // namespace rx
