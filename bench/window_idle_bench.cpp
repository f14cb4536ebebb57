// The real window standing idle: the desktop program with 10 projects of
// 200 clips, 2,000 captions and 50 history entries each in its data folder,
// the first of them open, nothing happening but the page's one-second poll.
// Reports the CPU time of the program and of every process below it (the
// web view's processes) over a minute, as a share of one core. Run on a
// display of its own:
//   tests/support/with-own-display BUILD/bench/window_idle_bench [settle-seconds] [seconds]

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "base/uuid.h"
#include "bench/bench_projects.h"
#include "tests/support/spawned_program.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using namespace vantrel;
using namespace vantrel::testing;

struct ProcessTimes {
    pid_t parent = 0;
    long long ticks = 0;  // user and system time, in clock ticks
    std::string name;
};

// Fields of /proc/PID/stat after the command name, which may hold spaces.
std::map<pid_t, ProcessTimes> read_processes() {
    std::map<pid_t, ProcessTimes> processes;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream file(entry.path() / "stat");
        std::string line;
        if (!std::getline(file, line)) continue;
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        long long values[13] = {};
        rest >> state;
        for (long long& value : values) rest >> value;
        // After the state: ppid, pgrp, session, tty, tpgid, flags, minflt,
        // cminflt, majflt, cmajflt, utime, stime.
        processes[std::stoi(name)] = {static_cast<pid_t>(values[0]), values[10] + values[11], line.substr(open + 1, close - open - 1)};
    }
    return processes;
}

// The ticks of `root` and every process below it, by process.
std::map<pid_t, ProcessTimes> tree_of(pid_t root) {
    const auto all = read_processes();
    std::map<pid_t, ProcessTimes> tree;
    for (const auto& [pid, times] : all) {
        for (pid_t at = pid; at > 1;) {
            if (at == root) {
                tree[pid] = times;
                break;
            }
            const auto found = all.find(at);
            if (found == all.end()) break;
            at = found->second.parent;
        }
    }
    return tree;
}

}  // namespace

int main(int argc, char** argv) {
    const int settle_seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    TempHome home;
    for (int i = 0; i < 10; ++i) {
        Json document = bench::project_in_use(200, 50, 2000);
        document["id"] = new_uuid_v4();
        document["name"] = "bench " + std::to_string(i);
        write_project(home, document);
    }
    SpawnedProgram program({});
    // The window opens, the page starts and opens the first project.
    std::this_thread::sleep_for(std::chrono::seconds(settle_seconds));
    const auto before = tree_of(program.pid());
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto after = tree_of(program.pid());
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const auto& [pid, times] : after) {
        const auto earlier = before.find(pid);
        const long long used = times.ticks - (earlier == before.end() ? 0 : earlier->second.ticks);
        total += used / tick;
        std::printf("  %-24s %8.2f %% of a core\n", times.name.c_str(), 100.0 * used / tick / elapsed);
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("idle window, %zu processes, %.0f s: %.2f %% of one core\n", after.size(), elapsed, 100.0 * total / elapsed);
    std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    program.signal(SIGTERM);
    program.finish();
    return 0;
}
