#pragma once
// Job records in the test data directory: written as the process running a
// job leaves them, and awaited as a caller would.

#include <chrono>
#include <string>

#include "base/json.h"

namespace vantrel::testing {

// Writes `record` into the data directory's jobs folder, giving it a new id
// when it has none, and returns it.
Json write_job_record(Json record);

// A running job record of its own, not saved, for code that only saves
// progress; the data directory exists afterwards.
Json new_test_job();

// The job's record once it has left "running" (the test fails, and the last
// record read comes back, when it has not within `timeout`).
Json wait_for_job_end(const std::string& job_id, std::chrono::milliseconds timeout = std::chrono::seconds(120));

}  // namespace vantrel::testing
