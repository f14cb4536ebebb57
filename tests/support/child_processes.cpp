#include "tests/support/child_processes.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/poll_until.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace fs = std::filesystem;

bool reaped_and_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

pid_t wait_for_pid_file(const fs::path& file, std::chrono::milliseconds timeout) {
    pid_t pid = -1;
    const bool written = poll_until(
        [&] {
            const std::string text = read_text(file);
            if (text.find('\n') == std::string::npos) return false;
            pid = static_cast<pid_t>(std::stol(text));
            return true;
        },
        timeout);
    if (!written) ADD_FAILURE() << "child never wrote " << file;
    return pid;
}

std::vector<pid_t> children_mentioning(const std::string& needle) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm, state;
        pid_t parent = 0;
        if (!(stat >> pid >> comm >> state >> parent) || parent != ::getpid()) continue;
        std::ifstream cmdline_file(entry.path() / "cmdline");
        const std::string cmdline((std::istreambuf_iterator<char>(cmdline_file)), std::istreambuf_iterator<char>());
        if (cmdline.find(needle) != std::string::npos) found.push_back(std::stoi(name));
    }
    return found;
}

}  // namespace vantrel::testing
