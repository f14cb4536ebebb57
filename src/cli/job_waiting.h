#pragma once
// Waiting for a job that a structured command started or reads: polling its
// status tool, a progress line on standard error per change of status, and
// giving up after the optional wait limit.

#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::cli {

// `kind` is "stock", "generation" or anything else for a local job;
// `limit_seconds` is --timeout (none: no limit). Returns the final response.
Task<Result<Json>> wait_for_job(Json response, std::string kind, std::optional<std::string> project,
                                std::optional<double> limit_seconds);

}  // namespace vantrel::cli
