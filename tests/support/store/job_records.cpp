/*
 * Keeps job records as JSON files, one per job. Writing and waiting both find the file through
 * job_file, so they agree on the path. new_test_job only builds a record and leaves no file
 * behind.
 */
#include "tests/support/store/job_records.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/uuid.h"
#include "store/data_directory.h"
#include "tests/support/poll_until.h"

namespace vantrel::testing {
namespace fs = std::filesystem;
namespace {

fs::path job_file(const std::string& id) { return store::resolve_data_directory() / "jobs" / (id + ".json"); }

}  // namespace

Json write_job_record(Json record) {
    if (!record.contains("id")) record["id"] = new_uuid_v4();
    const fs::path file = job_file(record["id"].get<std::string>());
    fs::create_directories(file.parent_path());
    MUST(write_json_atomically(file, record));
    return record;
}

Json new_test_job() {
    EXPECT_TRUE(store::ensure_data_directory().ok());
    return Json{{"id", new_uuid_v4()}, {"kind", "transcribe"}, {"status", "running"}, {"progress", 0u}};
}

Json wait_for_job_end(const std::string& job_id, std::chrono::milliseconds timeout) {
    Json job;
    const bool ended = poll_until(
        [&] {
            // A file that is missing or unreadable gives null and counts as not ended, so waiting
            // may start before the first record is written. A record without "status" counts as
            // ended.
            job = read_json_file(job_file(job_id)).value_or(Json());
            return !job.is_null() && job.value("status", "") != "running";
        },
        timeout);
    // This failure does not throw, so the caller still gets the last record.
    if (!ended) ADD_FAILURE() << "job still running: " << to_pretty_json(job);
    return job;
}

}  // namespace vantrel::testing
