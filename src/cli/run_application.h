#pragma once
// The program's entry: the desktop without arguments, otherwise one
// command-line run raced against SIGINT and SIGTERM, reported and ended with
// its exit status.

#include <string>
#include <vector>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::cli {

// Never returns: ends the process with the run's status.
[[noreturn]] void run_application(int argc, char** argv);

struct CliOutcome {
    Result<void> result = ok();
    bool interrupted = false;
};

// The command of the words against the shutdown signals. On a signal a
// running agent turn is told to stop first and gets the shut-down grace to
// pass that on to its agent and end; then the command is dropped, agent
// turns and local jobs are cancelled, and the structured form fails with the
// interruption document, an agent turn with the agent's stop message.
Task<CliOutcome> run_cli_with_interrupt(std::vector<std::string> words, bool structured);

// Completes on SIGINT or SIGTERM (at once when the SIGINT listener cannot be
// installed).
Task<void> wait_for_shutdown_signal();

}  // namespace vantrel::cli
