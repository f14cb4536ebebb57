#pragma once
// The classes a failed structured run is sorted into, by where it failed or
// else by the words of its message, and the error document scripts read
// from standard error.

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::cli {

// "REVISION_CONFLICT", "JOB_TIMEOUT", "INVALID_ARGUMENT" or
// "OPERATION_FAILED" for a failure's whole message chain.
std::string_view classify_error_text(std::string_view text);

// {"code": code, "message": message} as compact JSON.
std::string error_document_text(std::string_view code, std::string_view message);

// Runs the structured words; a failure's message is the error document.
Task<Result<void>> classify_cli_error(std::vector<std::string> words);

}  // namespace vantrel::cli
