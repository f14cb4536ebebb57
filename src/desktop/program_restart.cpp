#include "desktop/program_restart.h"

#include <linux/close_range.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "agent/agent_registries.h"
#include "desktop/window_events.h"

namespace vantrel::desktop {

Result<void> restart_program(const std::filesystem::path& program) {
    run_shutdown_steps();
    // The new program is the same process: children it never started would
    // outlive it, and their guards wait for this process id to end.
    agent::stop_all_kept_agents();
    // Sockets and files opened without close-on-exec must not reach the new
    // program; marking them (rather than closing) keeps them working should
    // the exec fail.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    std::fflush(nullptr);
    const std::string path = program.string();
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    ::execv(path.c_str(), argv);
    const int failure = errno;
    return Error("Unable to start " + path + ": " + std::strerror(failure));
}

}  // namespace vantrel::desktop
