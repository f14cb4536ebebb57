#pragma once
// The structured command line: a group and a command mapped onto a tool (or
// one of the command line's own commands), arguments checked against the
// input schema before anything runs, one JSON result on standard output.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::cli {

struct StructuredRunOutcome {
    Result<void> result;
    // The error class when the run knows it from where the failure arose
    // (the command line's own checks, whatever their words); empty:
    // classify by words.
    std::string_view error_class;
};

// Runs the structured words (without a leading "cli"); on success the result
// has been printed. Reached only through classify_cli_error.
Task<StructuredRunOutcome> run_structured_cli(std::vector<std::string> words);

}  // namespace vantrel::cli
