/*
 * Keeps job records in one process-wide map, keyed by job id and guarded by one mutex. A newer
 * record for the same id replaces the older one. Lookups return copies, so callers never touch the
 * map outside the lock.
 */
#include "media/unsaved_job_records.h"

#include <map>
#include <mutex>
#include <string>

#include "base/files.h"
#include "base/json_fields.h"
#include "media/local_jobs.h"

namespace vantrel::media {
namespace {

struct HeldRecords {
    std::mutex mutex;
    std::map<std::string, Json, std::less<>> by_id;
};

HeldRecords& held_records() {
    static HeldRecords instance;
    return instance;
}

}  // namespace

void hold_unsaved_job_record(Json job) {
    const std::string* id = json_string_member(job, "id");
    // Without a text id there is no key to hold the record under, so it is dropped.
    if (!id) return;
    HeldRecords& records = held_records();
    const std::lock_guard lock(records.mutex);
    records.by_id.insert_or_assign(*id, std::move(job));
}

void retry_unsaved_job_records() {
    HeldRecords& records = held_records();
    const std::lock_guard lock(records.mutex);
    for (auto entry = records.by_id.begin(); entry != records.by_id.end();) {
        const auto path = job_file_path(entry->first);
        // erase returns the following entry, so the loop steps forward itself only when a record
        // stays. The lock is held during the writes, so holding or looking up a record waits for
        // them.
        if (path.ok() && write_json_atomically(*path, entry->second).ok()) entry = records.by_id.erase(entry);
        else ++entry;
    }
}

std::optional<Json> unsaved_job_record(std::string_view job_id) {
    HeldRecords& records = held_records();
    const std::lock_guard lock(records.mutex);
    const auto found = records.by_id.find(job_id);
    if (found == records.by_id.end()) return std::nullopt;
    return found->second;
}

}  // namespace vantrel::media
