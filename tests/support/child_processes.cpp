/*
 * Looks up processes by scanning /proc afresh on each call, so an answer is a snapshot that may be
 * out of date once returned. The searches parse each numbered folder's stat entry first, then
 * filter by parent, group, state or command line.
 */
#include "tests/support/child_processes.h"

#include <cerrno>
#include <csignal>
#include <iterator>
#include <optional>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/files.h"
#include "tests/support/poll_until.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace fs = std::filesystem;

// Signal 0 delivers nothing and only tests whether the pid exists. A zombie still exists, so the
// call succeeds for it; a failure such as EPERM also means a live pid, hence the check for ESRCH.
bool reaped_and_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

pid_t wait_for_pid_file(const fs::path& file, std::chrono::milliseconds timeout) {
    pid_t pid = -1;
    const bool written = poll_until(
        [&] {
            const std::string text = read_text(file);
            // The newline shows the number is complete: without this check a half-written "12" of
            // "1234" would be taken as the pid.
            if (text.find('\n') == std::string::npos) return false;
            pid = static_cast<pid_t>(std::stol(text));
            return true;
        },
        timeout);
    if (!written) ADD_FAILURE() << "child never wrote " << file;
    return pid;
}

namespace {

struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    char state = '?';
};

// A process may end while it is read: its files then read as nothing.
std::string read_proc_file(const fs::path& file) { return read_file_bytes(file).value_or(std::string()); }

std::optional<ProcessEntry> read_entry(const fs::path& folder) {
    const std::string text = read_proc_file(folder / "stat");
    // The command name may hold spaces: the fields after it follow its ")".
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    // For "42 (a b) S 7 42 ..." the stream starts at " S 7 42", giving state S, parent 7 and group
    // 42.
    std::istringstream rest(text.substr(close + 1));
    ProcessEntry entry;
    if (!(rest >> entry.state >> entry.parent >> entry.group)) return std::nullopt;
    // Parsing stops at the space after the leading number, so the whole stat text can be passed.
    entry.pid = static_cast<pid_t>(std::stol(text));
    return entry;
}

bool names_process(const fs::path& folder) {
    const std::string name = folder.filename().string();
    return name.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<pid_t> mentioning(const std::string& needle, bool only_children) {
    std::vector<pid_t> found;
    for (const auto& folder : fs::directory_iterator("/proc")) {
        if (!names_process(folder.path())) continue;
        const auto entry = read_entry(folder.path());
        // An entry that vanished during the scan is skipped, not treated as an error.
        if (!entry || (only_children && entry->parent != ::getpid()) || (!only_children && entry->state == 'Z'))
            continue;
        const std::string cmdline = read_proc_file(folder.path() / "cmdline");
        if (cmdline.find(needle) != std::string::npos) found.push_back(entry->pid);
    }
    return found;
}

}  // namespace

std::vector<pid_t> children_mentioning(const std::string& needle) { return mentioning(needle, true); }

std::vector<pid_t> processes_mentioning(const std::string& needle) { return mentioning(needle, false); }

bool process_running(pid_t pid) {
    const auto entry = read_entry("/proc/" + std::to_string(pid));
    return entry && entry->state != 'Z';
}

std::vector<pid_t> running_group_members(pid_t group) {
    std::vector<pid_t> found;
    for (const auto& folder : fs::directory_iterator("/proc")) {
        if (!names_process(folder.path())) continue;
        const auto entry = read_entry(folder.path());
        if (entry && entry->group == group && entry->state != 'Z') found.push_back(entry->pid);
    }
    return found;
}

}  // namespace vantrel::testing
