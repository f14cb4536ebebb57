/*
 * Starts a child with posix_spawn, sends its output to a log file and keeps its exit status once
 * it has been reaped. The pid and the stored status together are the state: while there is a pid
 * and no status, the child can be signalled and waited for. The destructor uses the same two
 * methods to end it.
 */
#include "tests/e2e/desktop/logged_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/poll_until.h"

extern char** environ;

namespace vantrel::testing {

LoggedProgram::LoggedProgram(const std::vector<std::string>& argv, const std::filesystem::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Comes after the open, so that stderr joins the log and not the test's own stdout.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // posix_spawn returns the error number itself, so errno is not consulted.
    const int failed = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        pid_ = -1;
        ADD_FAILURE() << "could not start " << argv[0] << ": " << std::strerror(failed);
    }
}

LoggedProgram::~LoggedProgram() {
    if (pid_ < 0 || status_) return;
    signal(SIGTERM);
    if (!wait(std::chrono::seconds(30))) {
        signal(SIGKILL);
        wait(std::chrono::seconds(30));
    }
}

std::optional<int> LoggedProgram::wait(std::chrono::milliseconds patience) {
    // A child can be reaped once, so later calls answer from the stored status.
    if (pid_ < 0 || status_) return status_;
    poll_until(
        [this] {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
            // A child ended by SIGTERM (15) gives 143.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        },
        patience);
    return status_;
}

void LoggedProgram::signal(int number) {
    // After reaping, the system may give the pid to another process, so nothing is sent then.
    if (pid_ > 0 && !status_) ::kill(pid_, number);
}

}  // namespace vantrel::testing
