#pragma once
// A program of the story run as a child with its output appended to a log
// file: the window and the driver write more than a pipe holds unread, and
// the log stays for whoever looks into a failed run.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vantrel::testing {

class LoggedProgram {
public:
    // `argv[0]` is the program's path; the environment is the test's.
    LoggedProgram(const std::vector<std::string>& argv, const std::filesystem::path& log);
    // Stops the program (SIGTERM) when it still runs, and reaps it.
    ~LoggedProgram();
    LoggedProgram(const LoggedProgram&) = delete;
    LoggedProgram& operator=(const LoggedProgram&) = delete;

    pid_t pid() const noexcept { return pid_; }
    // The exit status (128 + signal when killed) once the program has ended;
    // nullopt when it still runs after `patience`.
    std::optional<int> wait(std::chrono::milliseconds patience);
    void signal(int number);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace vantrel::testing
