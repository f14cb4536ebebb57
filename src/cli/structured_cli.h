#pragma once
// The structured command line: a group and a command mapped onto a tool.

#include <string>
#include <vector>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::cli {

// Runs the structured words (without a leading "cli"); a failure's text is
// the classified error document.
Task<Result<void>> run_structured_cli(std::vector<std::string> words);

}  // namespace vantrel::cli
