#pragma once
// The command of every command-line run: the structured form is handed on;
// everything else is the legacy form, a first word from a short table or a
// tool name followed by its JSON arguments.

#include <string>
#include <vector>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::cli {

// Runs the words (at least one). Results go to standard output; a failure
// is returned for the caller to report.
Task<Result<void>> dispatch_cli_command(std::vector<std::string> words);

}  // namespace vantrel::cli
