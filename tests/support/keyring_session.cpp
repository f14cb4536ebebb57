/*
 * Reruns the current test in a child process of the same binary, under a private session bus with
 * an unlocked keyring. An environment variable marks the child, so the same call returns true
 * there and the test body goes on. In the parent the call starts the child, waits for it, records
 * a failure if it failed and returns false.
 */
#include "tests/support/keyring_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "base/env.h"
#include "base/process.h"
#include "base/runtime.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInsideSession = "VANTREL_TEST_INSIDE_KEYRING_SESSION";

// Empty entries are skipped. With "/bin::/usr/bin" the entries span 0 to 4, 5 to 5 (empty) and 6
// to 14; `start` then becomes 15, past the size of 14, and the loop ends.
bool on_path(const std::string& program) {
    const auto path = env_var("PATH");
    if (!path) return false;
    std::size_t start = 0;
    while (start <= path->size()) {
        const std::size_t end = std::min(path->find(':', start), path->size());
        const fs::path candidate = fs::path(path->substr(start, end - start)) / program;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::optional<std::string> missing_keyring_programs(const std::vector<std::string>& also) {
    std::vector<std::string> needed{"dbus-run-session", "dbus-send", "gnome-keyring-daemon", "timeout"};
    needed.insert(needed.end(), also.begin(), also.end());
    std::string missing;
    for (const std::string& program : needed)
        if (!on_path(program)) missing += (missing.empty() ? "" : ", ") + program;
    if (missing.empty()) return std::nullopt;
    return "needs " + missing + " (scripts/install-deps installs them)";
}

bool inside_keyring_session() {
    if (env_var(kInsideSession) == "1") return true;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    TempDir home;
    fs::create_directories(home.path() / "run");
    fs::permissions(home.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
    // The pipeline's status is the daemon's, so a failed unlock exits with 3 before the test
    // starts. `exec` puts the test binary in the shell's place, which makes its exit status the
    // result.
    const std::string script =
        "printf %s vantrel-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 3\n"
        "exec \"$@\"";
    // The "sh" after the script fills $0, so "$@" begins with the test binary. /proc/self/exe is
    // resolved here because inside the shell it would name the shell.
    ProcessSpec spec{
        .program = "timeout",
        .args = {"90", "dbus-run-session", "--", "sh", "-c", script, "sh", fs::read_symlink("/proc/self/exe").string(),
                 std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
        .environment = {{kInsideSession, "1"},
                        {"HOME", home.path().string()},
                        {"XDG_DATA_HOME", (home.path() / "data").string()},
                        {"XDG_CONFIG_HOME", (home.path() / "config").string()},
                        {"XDG_CACHE_HOME", (home.path() / "cache").string()},
                        {"XDG_RUNTIME_DIR", (home.path() / "run").string()},
                        {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                        {"DISPLAY", std::nullopt},
                        {"WAYLAND_DISPLAY", std::nullopt}},
    };
    const auto run = block_on(run_process(spec));
    EXPECT_TRUE(run.ok() && run->status.success())
        << (run.ok() ? run->stdout_bytes + run->stderr_bytes : run.error().full_text());
    // A failed run gets here too: EXPECT_TRUE records the failure without leaving the function.
    return false;
}

}  // namespace vantrel::testing
