#pragma once
// How a failed command-line run is shown on standard error, and the status
// it ends with.

#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::cli {

// The parsed error text when it is JSON, else
// {"code":"OPERATION_FAILED","message":text}.
Json structured_error_json(const Result<Json>& parsed, const Error& error);

// 130, 4, 2 or 3 for the codes CANCELLED, JOB_TIMEOUT, INVALID_ARGUMENT and
// REVISION_CONFLICT; 1 for anything else.
int structured_exit_status(const Json& document);

// The status of a run ended by Ctrl-C or SIGTERM (CANCELLED).
inline constexpr int kInterruptedStatus = 130;

struct FailureReport {
    std::string text;  // one line, line feed included
    int status;
};

// Structured form: the error document; legacy form: {"error": text}, 1.
FailureReport report_failure(const Error& error, bool structured);

// A run ended by Ctrl-C or SIGTERM: shown as report_failure shows it, and
// ending with the interruption's status in either form.
FailureReport report_interruption(const Error& error, bool structured);

}  // namespace vantrel::cli
