#pragma once
// Keeps the project's job records in its conversation stream.

#include <string_view>

#include "base/result.h"

namespace vantrel::agent {

// Appends, as "job" events, the project's job records that differ from the
// stored ones: every running one and the 256 newest finished ones, plus any
// older one the store last saw running, so that it gets its final record.
// Each appended record is announced as "job-progress", a finished one also
// with "project-changed".
Result<void> sync_project_jobs_to_stream(std::string_view project_id);

}  // namespace vantrel::agent
