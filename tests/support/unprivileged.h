// Runs a piece of a test as an ordinary user. As root every permission check passes, so what
// a user without access meets can only be seen after giving root up: in a child process that
// becomes "nobody". Not as root, the piece runs as it is.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace rx::test {

inline constexpr uid_t kNobody = 65534;

// The piece's exit status (0 for success); -1 when the child could not be run.
inline int runUnprivileged(const std::function<int()>& piece) {
    if (::geteuid() != 0) return piece();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(99);
        const int status = piece();
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace rx::test
