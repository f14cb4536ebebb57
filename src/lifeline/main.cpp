// vantrel-lifeline PARENT-PID PROGRAM [ARGUMENT...]
//
// Arms the parent-death signal (SIGKILL), which survives exec, and becomes
// PROGRAM with its arguments. posix_spawn cannot set the signal in the child
// it starts, so the child-process facility starts this first. PROGRAM is a
// path the facility has already checked; nothing is looked up here.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: vantrel-lifeline PARENT-PID PROGRAM [ARGUMENT...]\n", stderr);
        return 127;
    }
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        std::fprintf(stderr, "vantrel-lifeline: %s\n", std::strerror(errno));
        return 127;
    }
    // The parent may have died before the signal was armed; then nobody
    // would ever send it.
    if (std::to_string(::getppid()) != argv[1]) return 127;
    ::execv(argv[2], argv + 2);
    std::fprintf(stderr, "%s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
