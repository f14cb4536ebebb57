#include "cli/run_application.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <boost/asio/signal_set.hpp>

#include "base/files.h"
#include "base/unicode.h"
#include "agent/acp_connection.h"
#include "agent/agent_registries.h"
#include "cli/agent_services.h"
#include "cli/command_table.h"
#include "cli/desktop_entry.h"
#include "cli/error_report.h"
#include "cli/legacy_cli.h"
#include "cli/process_end.h"
#include "media/running_jobs.h"

namespace vantrel::cli {
namespace {

constexpr std::string_view kInterruptionDocument =
    R"({"code":"CANCELLED","message":"CLI interrupted; cancellation requested for local jobs. Completed edits remain."})";

[[noreturn]] void stop_on_fault(const std::string& message) {
    (void)write_all(STDERR_FILENO, message + "\n");
    exit_process(101);
}

Task<Result<void>> run_command(std::vector<std::string> words) {
    try {
        co_return co_await dispatch_cli_command(std::move(words));
    } catch (const boost::system::system_error& e) {
        if (e.code() == asio::error::operation_aborted) throw;  // dropped by the signal race
        co_return Error(e.what());
    } catch (const std::exception& e) {
        co_return Error(e.what());
    }
}

}  // namespace

Task<void> wait_for_shutdown_signal() {
    asio::signal_set signals(co_await asio::this_coro::executor);
    boost::system::error_code error;
    signals.add(SIGTERM, error);
    if (error) stop_on_fault("signal handler: " + error.message());
    signals.add(SIGINT, error);
    if (error) co_return;
    co_await signals.async_wait(asio::use_awaitable);
}

namespace {

// Ends when the run is to be dropped: at a shutdown signal, or when a
// running agent turn, told to stop then, had the grace to stop its agent
// (session/cancel) and end by itself.
Task<void> interruption(bool& interrupted) {
    co_await wait_for_shutdown_signal();
    interrupted = true;
    if (!agent::any_agent_turn_running()) co_return;
    agent::cancel_all_agent_turns();
    co_await sleep_for(kShutdownGrace);
}

}  // namespace

Task<CliOutcome> run_cli_with_interrupt(std::vector<std::string> words, bool structured) {
    const bool agent_turn = is_agent_turn_command(words);
    bool interrupted = false;
    Task<Result<void>> command = run_command(std::move(words));
    std::optional<Result<void>> outcome = co_await race_cancellable(std::move(command), interruption(interrupted));
    // A run that completed before the stop reached it stands.
    if (outcome && (!interrupted || outcome->ok())) co_return CliOutcome{.result = std::move(*outcome)};
    // Interrupted: the command has ended or been dropped; agents first,
    // then jobs.
    agent::cancel_all_agent_turns();
    media::stop_local_jobs();
    if (structured) co_return CliOutcome{.result = Error(std::string(kInterruptionDocument)), .interrupted = true};
    if (agent_turn) co_return CliOutcome{.result = Error(agent::kAgentStoppedMessage), .interrupted = true};
    co_return CliOutcome{.interrupted = true};
}

void run_application(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (!is_valid_utf8(argv[i]))
            stop_on_fault("argument " + std::to_string(i) + " is not valid UTF-8: " + lossy_utf8(argv[i]));
    }
    std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    if (words.empty()) {
        run_desktop_entry();  // does not return when the desktop is built in
        (void)write_all(STDERR_FILENO, "vantrel: this program has no desktop application\n");
        exit_process(1);
    }
    const bool structured = is_structured_cli(words);
    CliOutcome outcome;
    try {
        outcome = block_on(run_cli_with_interrupt(std::move(words), structured));
    } catch (const std::exception& e) {
        outcome.result = Error(e.what());
    }
    // Pending tasks are dropped; blocking work gets at most the grace period.
    shut_down_runtime(std::chrono::steady_clock::now() + kShutdownGrace);
    // A job this run started and did not see to the end (a timed-out wait)
    // goes with the process: dropped tasks do not stop their children, and
    // work the grace period gave up on may still hold one. Every child is
    // killed and waited for, and no new one starts.
    media::end_local_jobs_at_exit();
    if (outcome.result.ok()) exit_process(0);
    const FailureReport report = outcome.interrupted ? report_interruption(outcome.result.error(), structured)
                                                     : report_failure(outcome.result.error(), structured);
    (void)write_all(STDERR_FILENO, report.text);
    exit_process(report.status);
}

}  // namespace vantrel::cli
