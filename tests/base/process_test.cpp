/*
 * Starts real child processes and checks their streams, exit status, signals, process groups and
 * lifetime. Cases that only need the final output go through run, which blocks until the child has
 * ended. Cases that act on a living child mostly spawn a ChildProcess inside a coroutine, on that
 * coroutine's executor, and await its end there. Whatever would kill or shut down the test process
 * itself happens in a fork made by in_other_process, which reports back through a file in a
 * temporary folder because the two processes share no variables.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sstream>
#include <thread>
#include <unistd.h>

#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>

#include "base/executable_path.h"
#include "base/process.h"
#include "base/runtime.h"
#include "tests/support/child_processes.h"
#include "tests/support/executable_directory.h"
#include "tests/support/poll_until.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel {
namespace {
namespace fs = std::filesystem;

ProcessSpec shell(std::string script) { return ProcessSpec{.program = "/bin/sh", .args = {"-c", std::move(script)}}; }

// For specs that are expected to start: the result goes straight into MUST. Tests of start
// failures call run_process themselves and look at the error.
CapturedOutput run(ProcessSpec spec, CaptureLimits limits = {}) {
    return MUST(block_on(run_process(std::move(spec), limits)));
}

TEST(RunProcess, ReadsBothStreamsAtOnceAndReportsTheExitCode) {
    // 1 MiB on each stream fills both pipes many times over: reading one
    // after the other would deadlock.
    const auto output = run(shell("head -c 1048576 /dev/zero; head -c 1048576 /dev/zero >&2; "
                                  "head -c 1048576 /dev/zero; exit 3"));
    EXPECT_EQ(output.status.code, 3);
    EXPECT_FALSE(output.status.success());
    // Two of the three 1 MiB writes go to stdout, the middle one to stderr.
    EXPECT_EQ(output.stdout_bytes.size(), 2u * 1048576u);
    EXPECT_EQ(output.stderr_bytes.size(), 1048576u);
}

TEST(RunProcess, EndBySignalIsNotSuccess) {
    // $$ is the shell's own pid, so the shell kills itself and ends by a signal instead of an exit
    // code.
    const auto output = run(shell("kill -9 $$"));
    EXPECT_EQ(output.status.signal, SIGKILL);
    EXPECT_FALSE(output.status.success());
}

TEST(RunProcess, KeepsTheHeadOfStdoutAndTheTailOfStderrButReadsAll) {
    const auto output = run(shell("printf 0123456789; printf abcdefghij >&2"),
                            CaptureLimits{.stdout_keep = 4, .stderr_keep = 3});
    // Ten bytes arrive on each stream. A limit of 4 keeps the first four of stdout, a limit of 3
    // the last three of stderr, and both totals still say 10, which is how a caller can tell that
    // output was cut.
    EXPECT_TRUE(output.status.success());
    EXPECT_EQ(output.stdout_bytes, "0123");
    EXPECT_EQ(output.stdout_total, 10u);
    EXPECT_EQ(output.stderr_bytes, "hij");
    EXPECT_EQ(output.stderr_total, 10u);
}

TEST(CappedBuffer, KeepsItsEndAcrossAppendsAndCountsAll) {
    const struct {
        std::size_t limit;
        const char* head;
        const char* tail;
    } cases[] = {{0, "", ""}, {1, "a", "f"}, {4, "abcd", "cdef"}, {6, "abcdef", "abcdef"}, {kUnlimited, "abcdef", "abcdef"}};
    for (const auto& c : cases) {
        HeadBuffer head(c.limit);
        TailBuffer tail(c.limit);
        // The pieces add up to six bytes. With limit 4 the head takes "ab" and then only "cd" of
        // "cde", while the tail holds "bcde" and must slide to "cdef" when "f" arrives. Limit 6 is
        // the exact fit, where neither may lose a byte.
        for (std::string_view piece : {"ab", "", "cde", "f"}) {
            head.append(piece);
            tail.append(piece);
        }
        EXPECT_EQ(head.bytes(), c.head) << c.limit;
        EXPECT_EQ(tail.bytes(), c.tail) << c.limit;
        EXPECT_EQ(head.total(), 6u);
        EXPECT_EQ(tail.total(), 6u);
    }
}

TEST(RunProcess, StartFailuresCarryTheSystemText) {
    testing::TempDir dir;
    const fs::path not_executable = dir.path() / "script";
    testing::write_text(not_executable, "#!/bin/sh\necho hi\n");
    struct Case {
        fs::path program;
        std::string message;
    };
    // A program that cannot be started gives an error result with the text of the errno, not an
    // exit status, so it cannot be mistaken for a program that ran and failed. The script exists
    // but may not be executed, hence EACCES where the missing ones give ENOENT.
    const std::vector<Case> cases = {
        {dir.path() / "missing", std::strerror(ENOENT)},
        {not_executable, std::strerror(EACCES)},
        {"vantrel-no-such-program", std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        auto result = block_on(run_process(ProcessSpec{.program = c.program}));
        ASSERT_FALSE(result.ok()) << c.program;
        EXPECT_EQ(result.error().message(), c.message) << c.program;
    }
}

TEST(RunProcess, ChildGetsNullStdinNoInheritedDescriptorsAndDefaultSignals) {
    // A descriptor opened without close-on-exec must not reach the child.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 0);
    const auto listing = run(ProcessSpec{.program = "/bin/ls", .args = {"/proc/self/fd"}});
    ::close(leaky);
    std::set<std::string> fds;
    std::istringstream lines(listing.stdout_bytes);
    for (std::string line; std::getline(lines, line);) fds.insert(line);
    // 3 is the folder ls itself opened to list.
    EXPECT_EQ(fds, (std::set<std::string>{"0", "1", "2", "3"}));

    // With /dev/null as stdin, cat meets the end of input at once. On an inherited terminal it
    // would wait for typing and hang the test.
    EXPECT_EQ(run(ProcessSpec{.program = "/bin/cat"}).stdout_bytes, "");
    EXPECT_EQ(run(shell("readlink /proc/self/fd/0")).stdout_bytes, "/dev/null\n");
    // This process ignores SIGPIPE; its children must not.
    const std::string ignored = run(shell("sed -n 's/^SigIgn:\\t//p' /proc/self/status")).stdout_bytes;
    // SigIgn is a hexadecimal mask in which signal n has bit n - 1. SIGPIPE is 13 on Linux, so bit
    // 12 (0x1000) has to be clear.
    EXPECT_EQ((std::stoull(ignored, nullptr, 16) >> (SIGPIPE - 1)) & 1u, 0u) << ignored;
}

TEST(RunProcess, EnvironmentChangesAndWorkingDirectory) {
    testing::TempDir dir;
    // Set in this process first; otherwise its absence in the child would prove nothing.
    testing::ScopedEnv removed("VANTREL_TEST_REMOVED", "present");
    ProcessSpec spec = shell("echo \"$VANTREL_TEST_SET:${VANTREL_TEST_REMOVED-unset}\"; pwd");
    // nullopt removes a variable instead of setting it to an empty text. The script can tell the
    // two apart: ${NAME-unset}, without a colon, prints "unset" only if the variable does not
    // exist.
    spec.environment = {{"VANTREL_TEST_SET", "value"}, {"VANTREL_TEST_REMOVED", std::nullopt}};
    spec.working_directory = dir.path();
    EXPECT_EQ(run(spec).stdout_bytes, "value:unset\n" + dir.path().string() + "\n");
}

TEST(ChildProcess, DroppingTheHandleKillsAndReapsTheChild) {
    pid_t pid = -1;
    {
        auto child = MUST(ChildProcess::spawn(new_runtime_strand(), ProcessSpec{.program = "/bin/sleep", .args = {"30"}}));
        // Copied out because the check below needs the pid after the handle is gone.
        pid = *child.pid();
        EXPECT_TRUE(process_exists(pid));
    }
    EXPECT_TRUE(testing::reaped_and_gone(pid));
}

TEST(ChildProcess, StreamsStdinToStdoutAndWaitsAsynchronously) {
    auto task = []() -> Task<Result<std::string>> {
        ProcessSpec spec{.program = "/bin/cat", .stdin_mode = StreamMode::pipe, .stderr_mode = StreamMode::null};
        const auto executor = co_await asio::this_coro::executor;
        auto child = CO_TRY(ChildProcess::spawn(executor, spec));
        co_await asio::async_write(child.stdin_pipe(), asio::buffer(std::string_view("line\n")), asio::use_awaitable);
        // cat ends only when its stdin does. Without this close it would keep its stdout open and
        // drain_pipe would never finish.
        child.stdin_pipe().close();
        HeadBuffer out(kUnlimited);
        auto drained = co_await drain_pipe(child.stdout_pipe(), out);
        CO_TRY(std::move(drained));
        auto waited = co_await child.wait();
        const ExitStatus status = CO_TRY(std::move(waited));
        // Once the child is reaped the system may give its pid to an unrelated process, so the
        // handle must no longer report one.
        if (!status.success() || child.pid()) co_return Error("unexpected status");
        CO_TRY(child.kill());  // after the reap: nothing to signal, no error
        co_return std::move(out).take();
    };
    EXPECT_EQ(MUST(block_on(task())), "line\n");
}

TEST(ChildProcess, TerminateEndsTheChildWithSigterm) {
    auto task = []() -> Task<Result<ExitStatus>> {
        const auto executor = co_await asio::this_coro::executor;
        auto child = CO_TRY(ChildProcess::spawn(executor, ProcessSpec{.program = "/bin/sleep", .args = {"30"}}));
        // No status yet means that the child is still running, which the 30 s sleep makes certain
        // at this point.
        EXPECT_FALSE(MUST(child.try_wait()).has_value());
        CO_TRY(child.terminate());
        co_return co_await child.wait();
    };
    EXPECT_EQ(MUST(block_on(task())).signal, SIGTERM);
}

// Orphans of this test process's children are handed to it, so that a
// grandchild can be reaped and shown gone.
class AdoptedOrphans {
public:
    // The setting belongs to the whole process and must be on before the grandchild's parent dies.
    // Otherwise the orphan goes to another reaper and waitpid here can never collect it.
    AdoptedOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~AdoptedOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    // waitpid fails for this pid until the orphan has been handed over, and gives 0 while it still
    // runs, so both count as "not yet" and the poll goes on.
    static bool reap(pid_t pid) {
        return testing::poll_until([pid] {
            int status = 0;
            return ::waitpid(pid, &status, WNOHANG) == pid;
        });
    }
};

TEST(ChildProcess, ANewGroupIsLedByTheChildAndOneSignalStopsItAll) {
    AdoptedOrphans adopted;
    testing::TempDir dir;
    const fs::path grandchild_file = dir.path() / "grandchild";
    // The shell starts one sleep in the background, writes down its pid and then turns into the
    // second sleep. exec keeps the pid, so the child that was spawned still leads the group, and
    // no shell is left that could reap the grandchild.
    ProcessSpec spec = shell("/bin/sleep 300 & echo $! > '" + grandchild_file.string() + "'; exec /bin/sleep 300");
    spec.stdout_mode = StreamMode::null;
    spec.stderr_mode = StreamMode::null;
    spec.new_process_group = true;
    pid_t child_pid = -1;
    pid_t grandchild = -1;
    auto task = [&]() -> Task<Result<ExitStatus>> {
        const auto executor = co_await asio::this_coro::executor;
        auto child = CO_TRY(ChildProcess::spawn(executor, spec));
        child_pid = *child.pid();
        grandchild = testing::wait_for_pid_file(grandchild_file);
        // A group's id is the pid of its leader. The test's own group has to be a different one,
        // or the group signal below would hit this process too.
        EXPECT_EQ(::getpgid(child_pid), child_pid);
        EXPECT_EQ(::getpgid(grandchild), child_pid);
        EXPECT_NE(::getpgrp(), child_pid);
        CO_TRY(child.signal_group(SIGTERM));
        co_return co_await child.wait();
    };
    EXPECT_EQ(MUST(block_on(task())).signal, SIGTERM);
    ASSERT_GT(grandchild, 0);
    // Must come before the check that the grandchild is gone: until someone waits for it, a killed
    // process stays as a zombie and its pid still exists.
    EXPECT_TRUE(AdoptedOrphans::reap(grandchild));
    EXPECT_TRUE(testing::reaped_and_gone(child_pid));
    EXPECT_TRUE(testing::reaped_and_gone(grandchild));
}

TEST(ChildProcess, AChildInOurGroupRefusesAGroupSignal) {
    auto task = []() -> Task<Result<void>> {
        const auto executor = co_await asio::this_coro::executor;
        auto child = CO_TRY(ChildProcess::spawn(executor, ProcessSpec{.program = "/bin/sleep", .args = {"30"}}));
        // Without new_process_group the child shares the group of this test process, so a group
        // signal would end the tests along with it. That is why signal_group has to refuse. The
        // sleep is ended by the handle going out of scope.
        EXPECT_EQ(::getpgid(*child.pid()), ::getpgrp());
        co_return child.signal_group(SIGTERM);
    };
    const Result<void> signalled = block_on(task());
    ASSERT_FALSE(signalled.ok());
    EXPECT_EQ(signalled.error().message(), "子进程不是进程组组长");
}

TEST(Runtime, CancellingATaskKillsItsChild) {
    testing::TempDir dir;
    const fs::path pid_file = dir.path() / "pid";
    // exec keeps the pid, so the number the shell writes is also that of the sleep.
    auto handle = spawn_task(run_process(shell("echo $$ > '" + pid_file.string() + "'; exec sleep 30")));
    // Waiting for the file makes sure that the child is running before the cancel. A cancel that
    // came earlier could end the task with no child to kill.
    const pid_t pid = testing::wait_for_pid_file(pid_file);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(process_exists(pid));
    handle.cancel();
    // A cancelled task has no output to give, so wait() throws. The test leaves the type of the
    // exception open.
    EXPECT_ANY_THROW(handle.wait());
    EXPECT_TRUE(testing::reaped_and_gone(pid));
}

// Runs `body` in a forked copy of this test process (only this thread goes
// with it), which then dies as `body` decides.
template <typename Body>
void in_other_process(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // If the body returns, the copy must leave through _exit below; going back to the caller
        // would make it run the remaining tests a second time.
        body();
        ::_exit(0);
    }
    int status = 0;
    // Checks only that the copy was reaped; its status is not looked at. A failed expectation
    // inside the body is recorded in the copy's memory and lost with it, so the body has to leave
    // its findings in a file.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
}

// Started in a process that is then killed: the lifeline program beside
// the main one arms the parent-death signal, so the child goes too.
TEST(ChildProcess, AChildBoundToItsParentDiesWhenTheParentIsKilled) {
    // The unbound run is the counterpart: its child must outlive the killed parent, which shows
    // that in the bound run it is the binding that ends the child.
    for (const bool bound : {true, false}) {
        testing::TempDir dir;
        const fs::path pid_file = dir.path() / "pid";
        in_other_process([&] {
            set_executable_directory_for_testing(fs::path(VANTREL_BINARY_DIR) / "src" / "cli");
            // fork copies only the calling thread, so threads of the runtime do not exist here.
            // The spawn gets a local context, which is never run.
            asio::io_context context;
            ProcessSpec spec{.program = "sleep", .args = {"30"}, .die_with_parent = bound};
            auto child = ChildProcess::spawn(context.get_executor(), spec);
            if (child.ok()) testing::write_text(pid_file, std::to_string(*child->pid()) + "\n");
            ::raise(SIGKILL);
        });
        const pid_t pid = testing::wait_for_pid_file(pid_file);
        ASSERT_GT(pid, 0);
        // The bound child may need a moment to die, so this polls. For the unbound one the full
        // second has to pass before "still running" counts.
        const bool ended = testing::poll_until([&] { return !testing::process_running(pid); }, std::chrono::seconds(1));
        EXPECT_EQ(ended, bound) << (bound ? "bound" : "unbound");
        ::kill(pid, SIGKILL);
    }
}

TEST(ChildProcess, ABoundChildIsTheProgramItselfAndFailsToStartAsItWould) {
    testing::ScopedExecutableDirectory lifeline(fs::path(VANTREL_BINARY_DIR) / "src" / "cli");
    // With sh -c, the words after the script become $0 and $1, so "zero one" shows that the
    // arguments arrive unchanged. The exe link shows which program runs under the shell's pid; the
    // expected path is made canonical because /bin/sh is often a symbolic link.
    ProcessSpec spec = shell("echo \"$0 $1\"; readlink /proc/$$/exe");
    spec.args.insert(spec.args.end(), {"zero", "one"});
    spec.die_with_parent = true;
    const CapturedOutput output = run(spec);
    EXPECT_TRUE(output.status.success());
    EXPECT_EQ(output.stdout_bytes, "zero one\n" + fs::canonical("/bin/sh").string() + "\n");
    testing::TempDir dir;
    testing::write_text(dir.path() / "script", "#!/bin/sh\n");
    // Binding puts another program between the spawn and the target, yet a target that cannot
    // start has to give the same error text as in a direct start. A folder exists but cannot be
    // executed, so it counts as EACCES.
    for (const auto& [program, message] : std::vector<std::pair<fs::path, std::string>>{
             {dir.path() / "missing", std::strerror(ENOENT)},
             {dir.path() / "script", std::strerror(EACCES)},
             {dir.path(), std::strerror(EACCES)},
             {"vantrel-no-such-program", std::strerror(ENOENT)}}) {
        auto result = block_on(run_process(ProcessSpec{.program = program, .die_with_parent = true}));
        ASSERT_FALSE(result.ok()) << program;
        EXPECT_EQ(result.error().message(), message) << program;
    }
}

// The last step of the program: every child killed and waited for, and no
// child after it.
TEST(ChildProcess, StoppingAllChildrenKillsEveryOneAndRefusesNewOnes) {
    testing::TempDir dir;
    const fs::path report = dir.path() / "report";
    // Done in a fork because the refusal of new children lasts: in this process it would break the
    // tests that come after.
    in_other_process([&] {
        asio::io_context context;
        std::vector<ChildProcess> children;
        std::vector<pid_t> pids;
        for (int i = 0; i < 2; ++i) {
            children.push_back(MUST(ChildProcess::spawn(context.get_executor(), ProcessSpec{.program = "/bin/sleep", .args = {"30"}})));
            pids.push_back(*children.back().pid());
        }
        stop_all_children();
        std::string text;
        // Looked at once, without polling: the children must already have ended when
        // stop_all_children returns.
        for (const pid_t pid : pids) text += testing::process_running(pid) ? "running " : "ended ";
        auto later = ChildProcess::spawn(context.get_executor(), ProcessSpec{.program = "/bin/sleep", .args = {"30"}});
        text += later.ok() ? std::string("started") : later.error().message();
        testing::write_text(report, text + "\n");
        ::_exit(0);
    });
    EXPECT_EQ(testing::read_text(report), "ended ended 程序正在退出，不再启动子进程\n");
}

TEST(Runtime, BlockingWorkRunsOnThePoolAndHandsBackItsValue) {
    auto task = []() -> Task<std::pair<std::thread::id, std::thread::id>> {
        const auto caller = std::this_thread::get_id();
        const auto worker = co_await run_blocking([] { return std::this_thread::get_id(); });
        co_await sleep_for(std::chrono::milliseconds(1));
        co_return std::pair(caller, worker);
    };
    const auto [caller, worker] = block_on(task());
    // The blocking function may run neither on the thread that runs the coroutine nor on the one
    // held by block_on, since it would stall either of them.
    EXPECT_NE(caller, worker);
    EXPECT_NE(worker, std::this_thread::get_id());
}

}  // namespace
}  // namespace vantrel
