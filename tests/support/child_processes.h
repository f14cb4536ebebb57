#pragma once
// Looking at the child processes a test made the code start.

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vantrel::testing {

// True when `pid` has ended and been reaped (no zombie left either).
bool reaped_and_gone(pid_t pid);

// The process id a child wrote as a line into `file`, once it has (a failed
// test and -1 when it has not within `timeout`).
pid_t wait_for_pid_file(const std::filesystem::path& file, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Children of this process whose command line holds `needle`.
std::vector<pid_t> children_mentioning(const std::string& needle);
// Running processes (zombies do not count), of any parent, whose command
// line holds `needle`.
std::vector<pid_t> processes_mentioning(const std::string& needle);

// `pid` names a process that has not ended (a zombie has).
bool process_running(pid_t pid);

// The processes of the process group `group` that have not ended.
std::vector<pid_t> running_group_members(pid_t group);

}  // namespace vantrel::testing
