/*
 * Forks a worker, waits on a pipe until it reports that its preparation is done, kills it after a
 * busy delay and checks from the wait status what ended it.
 */
#include "tests/support/killed_child.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel::testing {

bool kill_child_mid_loop(const std::function<bool()>& prepare, const std::function<bool()>& step, int spins) {
    int ready[2];
    if (::pipe(ready) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::close(ready[0]);
        if (!prepare()) ::_exit(1);
        const char started = 's';
        (void)::write(ready[1], &started, 1);
        for (;;)
            if (!step()) ::_exit(2);
    }
    ::close(ready[1]);
    char started = 0;
    // Needs the parent's write end closed: if the child exits in `prepare`, the read then returns
    // 0 instead of blocking.
    const bool prepared = ::read(ready[0], &started, 1) == 1;
    ::close(ready[0]);
    // volatile keeps the compiler from removing the empty loop.
    volatile int spin = 0;
    while (prepared && spin < spins) spin = spin + 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return prepared && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace vantrel::testing
