/*
 * Replaces a forked child with a small script to test a successful restart, and tries a missing
 * program in the test's own process to test a failed one.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "desktop/program_restart.h"
#include "desktop/window_events.h"
#include "tests/support/shell_script.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;

TEST(ProgramRestart, TheInstalledProgramTakesOverTheProcessWithoutArguments) {
    testing::TempHome home;
    const fs::path seen = home.root() / "seen";
    // The script writes its process id, argument count and own path, for example "4711 0
    // /tmp/x/vantrel". An unchanged process id proves that no new process was started.
    const fs::path program =
        testing::write_script(home.root() / "vantrel", "echo \"$$ $# $0\" > '" + seen.string() + "'\n");
    set_agent_turn_cancel_for_testing([] {});

    // The test's process has no other thread yet, so the fork may go on.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The restart returns only if it failed. Status 3 then tells that case apart, and _exit keeps
    // the child from running the rest of the tests.
    if (child == 0) {
        (void)restart_program(program);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testing::read_text(seen), std::to_string(child) + " 0 " + program.string() + "\n");
}

TEST(ProgramRestart, AProgramThatCannotStartIsReportedAndTheProcessGoesOn) {
    testing::TempHome home;
    bool agents_told = false;
    // The turn cancel is called even when the program cannot start.
    set_agent_turn_cancel_for_testing([&] { agents_told = true; });
    const Result<void> restarted = restart_program(home.root() / "missing" / "vantrel");
    ASSERT_FALSE(restarted.ok());
    EXPECT_EQ(restarted.error().message(),
              "Unable to start " + (home.root() / "missing" / "vantrel").string() + ": No such file or directory");
    EXPECT_TRUE(agents_told);
}

}  // namespace
}  // namespace vantrel::desktop
