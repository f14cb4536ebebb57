// vantrel-lifeline [--group] PARENT-PID PROGRAM [ARGUMENT...]
//
// Arms the parent-death signal (SIGKILL), which survives exec, and becomes
// PROGRAM with its arguments. posix_spawn cannot set the signal in the child
// it starts, so the child-process facility starts this first. PROGRAM is a
// path the facility has already checked; nothing is looked up here.
//
// With --group (PROGRAM leads a process group of its own) the signal alone
// would reach PROGRAM only, not what it starts in its group: an adapter's
// wrapper may even end before the agent below it. So a guard is left in the
// group first: a process outside PROGRAM's family (its own parent has gone),
// deaf to every signal but SIGKILL and holding none of PROGRAM's streams,
// that waits for PARENT-PID to end and then kills the whole group, itself
// included. The parent kills the group on an orderly stop, which ends the
// guard too.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "vantrel-lifeline: %s: %s\n", what, std::strerror(errno));
    return 127;
}

// The guard's life: until the parent ends, then the group's end.
[[noreturn]] void guard_group(int parent_fd) {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, nullptr);
    ::chdir("/");
    const int null_fd = ::open("/dev/null", O_RDWR);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::dup2(null_fd, fd);
    const int kept = ::dup2(parent_fd, STDERR_FILENO + 1);
    ::close_range(static_cast<unsigned>(kept) + 1, ~0U, 0);
    pollfd parent{kept, POLLIN, 0};
    while (::poll(&parent, 1, -1) < 0 && errno == EINTR) {}
    ::kill(0, SIGKILL);
    ::_exit(0);
}

// Forks twice, so that the guard is nobody's child here: PROGRAM never sees
// it among its own children.
int start_guard(int parent_fd) {
    const pid_t middle = ::fork();
    if (middle < 0) return fail("fork");
    if (middle == 0) {
        const pid_t guard = ::fork();
        if (guard == 0) guard_group(parent_fd);
        ::_exit(guard < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0) {
        if (errno != EINTR) return fail("waitpid");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        errno = EAGAIN;
        return fail("fork");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool group = argc > 1 && std::string_view(argv[1]) == "--group";
    char** rest = argv + (group ? 2 : 1);
    if (argc - (rest - argv) < 2) {
        std::fputs("usage: vantrel-lifeline [--group] PARENT-PID PROGRAM [ARGUMENT...]\n", stderr);
        return 127;
    }
    // Opened before the check below: a parent still there after it is the
    // process this descriptor names.
    const int parent_fd = group ? static_cast<int>(::syscall(SYS_pidfd_open, std::stoi(rest[0]), 0)) : -1;
    if (group && parent_fd < 0) return fail("pidfd_open");
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return fail("prctl");
    // The parent may have died before the signal was armed; then nobody
    // would ever send it.
    if (std::to_string(::getppid()) != rest[0]) return 127;
    if (group) {
        if (const int failed = start_guard(parent_fd)) return failed;
        ::close(parent_fd);
    }
    ::execv(rest[1], rest + 1);
    std::fprintf(stderr, "%s: %s\n", rest[1], std::strerror(errno));
    return 127;
}
