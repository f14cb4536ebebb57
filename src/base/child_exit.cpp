/*
 * Asks the kernel whether a child has ended while leaving it to be reaped, unless the child object
 * already holds an exit status.
 */
#include "base/child_exit.h"

#include <cerrno>
#include <sys/wait.h>

namespace vantrel {

Result<bool> child_has_exited(const ChildProcess& child) {
    if (child.exit_status()) return true;
    const std::optional<pid_t> pid = child.pid();
    if (!pid) return Error("子进程不存在");
    for (;;) {
        siginfo_t info{};
        // With WNOHANG a running child also returns 0, leaving si_pid at zero.
        if (::waitid(P_PID, static_cast<id_t>(*pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            return info.si_pid == *pid;
        if (errno != EINTR) return Error::from_errno(errno);
    }
}

}  // namespace vantrel
