/*
 * Carries a job's record from start to end. Starting writes a "running" record and then sets a
 * reserve aside; finishing changes the caller's job, saves it with the reserve's room if needed,
 * and reports the outcome. Readers first retry the final records this process could not write,
 * prefer one still held over its file, and otherwise may mark a job with a dead creator as
 * interrupted. Cancelling only leaves a marker and does not touch the record.
 */
#include "media/local_jobs.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "base/analytics.h"
#include "base/env.h"
#include "base/files.h"
#include "base/frontend_events.h"
#include "base/json_fields.h"
#include "base/paths.h"
#include "base/process.h"
#include "base/time.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "media/job_record_reserve.h"
#include "media/unsaved_job_records.h"
#include "store/agent_workspace.h"
#include "store/data_directory.h"
#include "store/project_document.h"
#include "store/project_lookup.h"

namespace vantrel::media {
namespace fs = std::filesystem;
namespace {

// The trimmed request id of the agent request this job runs under, if any.
Result<std::optional<std::string>> agent_request_id(std::string_view project_id) {
    const auto variable = env_var("VANTREL_AGENT_REQUEST_ID");
    // The variable decides whether there is a request at all: without it the file is not looked
    // at, so the file can replace an id but not supply one.
    if (!variable || !is_valid_utf8(*variable)) return std::optional<std::string>();
    const fs::path workspace = TRY(store::agent_workspace_dir(project_id));
    std::string candidate = *variable;
    // The file names the request currently active; a file that is not text
    // counts as unreadable.
    if (auto file = read_file_bytes(workspace / "active-request-id"); file.ok() && is_valid_utf8(file.value()))
        candidate = std::move(file).value();
    const std::string_view trimmed = trim_white_space(candidate);
    // A readable file holding only white space has already replaced the variable, so the job then
    // carries no request id.
    if (trimmed.empty()) return std::optional<std::string>();
    return std::optional<std::string>(std::string(trimmed));
}

// A "running" record stays so only while its creating process lives.
bool creator_alive(const Json& job) {
    const Json* pid = json_member(job, "pid");
    if (!pid) return false;
    std::int64_t value = 0;
    if (pid->is_number_unsigned()) {
        const auto unsigned_value = pid->get<std::uint64_t>();
        // Checked before the cast, as a larger value does not fit the signed type.
        if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        value = static_cast<std::int64_t>(unsigned_value);
    } else if (pid->is_number_integer()) {
        value = pid->get<std::int64_t>();
    } else {
        return false;
    }
    // Only the low 32 bits are used: 4294967295 becomes -1 and counts as dead. Zero and negative
    // numbers are refused because POSIX calls such as kill take them for process groups, not for
    // one process.
    const auto low_bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
    return low_bits > 0 && process_exists(low_bits);
}

// A creation time that is missing or cannot be parsed gives a duration of 0, so the outcome is
// still reported.
std::uint64_t millis_since_creation(const Json& job) {
    const std::string* created_at = json_string_member(job, "createdAt");
    if (!created_at) return 0;
    const auto created = parse_rfc3339_millis(*created_at);
    if (!created) return 0;
    return reported_duration_ms(unix_time_millis() - *created);
}

void report_job_finished(const Json& job) {
    const Json* epoch = json_member(job, "analyticsEpoch");
    // Reports only under the epoch the job was started in: a job begun in epoch 3 and finished in
    // epoch 4 sends nothing, and neither does a record without an epoch.
    if (!epoch || !epoch->is_number_unsigned() || epoch->get<std::uint64_t>() != analytics_epoch()) return;
    const std::string status = string_member_equals(job, "status", "done")        ? "success"
                               : string_member_equals(job, "status", "cancelled") ? "cancelled"
                                                                                  : "failed";
    const std::uint64_t duration = millis_since_creation(job);
    const std::uint64_t current = analytics_epoch();
    // Jobs of a kind other than "export" and "transcribe" send no event.
    if (string_member_equals(job, "kind", "export")) {
        const char* event = status == "success" ? "export_completed"
                            : status == "cancelled" ? "export_cancelled"
                                                    : "export_failed";
        record_analytics_event(current, event,
                               Json{{"feature", "export"}, {"status", status}, {"duration_ms", duration}});
    } else if (string_member_equals(job, "kind", "transcribe")) {
        record_analytics_event(
            current, "feature_used",
            Json{{"feature", "transcribe"}, {"status", status}, {"duration_ms", duration}});
    }
}

void set_member(Json& object, std::string_view key, Json value) { object[std::string(key)] = std::move(value); }

// A job ends also when its final record cannot be written: the reserve
// gives room for it, and failing that this process holds the record, tells
// the page, and writes it when there is room again. The previous file stays
// whole meanwhile.
void save_final_job_record(const Json& job) {
    Result<void> saved = save_job_and_notify(job);
    const std::string* id = json_string_member(job, "id");
    // Given back even when the first save succeeded, since the job is over and needs it no longer.
    // A second save is tried only if a reserve was really removed, because otherwise no room was
    // gained.
    const bool released = id && release_job_record_reserve(*id);
    if (!saved.ok() && released) saved = save_job_and_notify(job);
    // A record without a valid id has no file it could be written to later, so it is not held.
    if (saved.ok() || !id || !job_file_path(*id).ok()) return;
    hold_unsaved_job_record(job);
    // The failed save sent no event, as saving announces a record only after writing it.
    emit_frontend_event("job-progress", job);
}

// A "running" record whose creating process is gone can never end by
// itself: it is rewritten as interrupted, and its hidden output goes.
Json with_dead_job_marked(Json job, const fs::path& path) {
    // The write below may fail without changing the answer: the caller still gets the interrupted
    // record, and the next read finds the file "running" and goes through the same steps again.
    if (!string_member_equals(job, "status", "running") || creator_alive(job)) return job;
    set_member(job, "status", "error");
    set_member(job, "error", "上次任务被中断，请重试");
    // The dead creator's reserve makes room for this record on a full disk.
    if (const std::string* id = json_string_member(job, "id")) release_job_record_reserve(*id);
    (void)write_json_atomically(path, job);
    remove_job_temporary_output(job);
    return job;
}

// The final record this process still holds for the job after trying
// once more to write what it holds, or none.
std::optional<Json> held_after_retry(std::string_view job_id) {
    retry_unsaved_job_records();
    return unsaved_job_record(job_id);
}

}  // namespace

fs::path job_records_directory() { return store::resolve_data_directory() / "jobs"; }

// The id becomes part of a file name, so it is checked before a path is built from it. Job ids
// follow the same rule as project ids.
Result<fs::path> job_file_path(std::string_view job_id) {
    TRY(store::parse_project_id(job_id));
    return job_records_directory() / (std::string(job_id) + ".json");
}

fs::path job_cancel_marker_path(std::string_view job_id) { return job_records_directory() / (std::string(job_id) + ".cancel"); }

Result<void> save_job_and_notify(const Json& job) {
    const std::string_view id = TRY(require_string_field(job, "id"));
    const fs::path path = TRY(job_file_path(id));
    // Written before it is announced, so whoever reads the file on hearing the event does not find
    // the state from before it. A failed write announces nothing.
    TRY(write_json_atomically(path, job));
    emit_frontend_event("job-progress", job);
    return {};
}

void remove_job_temporary_output(const Json& job) {
    const std::string* id = json_string_member(job, "id");
    const std::string* recorded = json_string_member(job, kTemporaryOutputKey);
    if (!id || !recorded) return;
    const auto path = path_from_text(*recorded);
    if (!path.ok()) return;
    // For the id X, "/out/.vantrel-X.mp4" has the stem ".vantrel-X" and is removed, while
    // "/out/movie.mp4" is left alone. A relative path is refused because it would depend on the
    // working directory of whichever process reads the record.
    const fs::path& temporary = *path;
    // A record is a file anyone may edit: it never names another file here.
    if (temporary.stem() != ".vantrel-" + *id || !temporary.is_absolute()) return;
    ::unlink(temporary.c_str());
}

// Unlike read_job_record, this does not look at the creator: a record left "running" by a dead
// process is returned as it stands.
Result<Json> current_job_record(std::string_view job_id) {
    const fs::path path = TRY(job_file_path(job_id));
    if (auto held = held_after_retry(job_id)) return std::move(*held);
    return read_json_file(path);
}

Result<Json> read_job_record(std::string_view job_id) {
    const fs::path path = TRY(job_file_path(job_id));
    // The held record must win over the file, which may still say "running" with the pid of this
    // live process; the dead-job rule would let that pass.
    if (auto held = held_after_retry(job_id)) return std::move(*held);
    return with_dead_job_marked(TRY(read_json_file(path)), path);
}

Result<Json> load_jobs() {
    TRY(store::ensure_data_directory());
    retry_unsaved_job_records();
    std::error_code error;
    fs::directory_iterator entries(job_records_directory(), error);
    if (error) return Error(error.message());
    std::vector<Json> jobs;
    // Advancing with an error code does not throw: a failure makes the iterator equal to end,
    // which stops the loop, and the check after it turns the failure into an error.
    for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
        const fs::path& path = entries->path();
        // Cancel markers and reserves lie in the same folder and are passed over here.
        if (path.extension() != ".json") continue;
        auto record = read_json_file(path);
        // One unreadable record is left out instead of failing the whole list.
        if (!record.ok()) continue;
        const std::string* id = json_string_member(*record, "id");
        if (auto held = id ? unsaved_job_record(*id) : std::nullopt) {
            jobs.push_back(std::move(*held));
            continue;
        }
        jobs.push_back(with_dead_job_marked(std::move(record).value(), path));
    }
    if (error) return Error(error.message());
    store::sort_by_created_at(jobs);
    Json list = Json::array();
    for (Json& job : jobs) list.push_back(std::move(job));
    return list;
}

Result<Json> start_local_job(std::string_view project_id, std::string_view kind, std::string_view output) {
    // Read first, so a project that cannot be read fails the start before any file is written.
    const Json document = TRY(store::read_project_document(project_id));
    Json job = Json::object();
    // Kept in the record so that the end of the job can be matched against the epoch of its start.
    job["analyticsEpoch"] = analytics_epoch();
    job["id"] = new_uuid_v4();
    job["projectId"] = std::string(project_id);
    job["projectRevision"] = member_or_null(document, "revision");
    job["renderRevision"] = member_or_null(document, "renderRevision");
    job["kind"] = std::string(kind);
    job["output"] = std::string(output);
    job["status"] = "running";
    job["progress"] = 0u;
    // Readers in other processes use this to tell a running job from an abandoned one, so it must
    // be the process that will finish the job.
    job["pid"] = static_cast<std::uint64_t>(::getpid());
    job["createdAt"] = now_rfc3339();
    if (auto request_id = TRY(agent_request_id(project_id))) job["requestId"] = std::move(*request_id);
    TRY(save_job_and_notify(job));
    // Comes after the save, so a start that fails leaves no reserve behind.
    reserve_room_for_job_record(job["id"].get_ref<const std::string&>());
    const std::uint64_t epoch = analytics_epoch();
    if (kind == "export") {
        record_analytics_event(epoch, "export_started", Json{{"feature", "export"}});
    } else if (kind == "transcribe") {
        record_analytics_event(epoch, "feature_used", Json{{"feature", "transcribe"}, {"status", "started"}});
    }
    return job;
}

// Changes the caller's job in place. On an error, progress keeps its last value and the message is
// stored, for cancelled jobs too.
void finish_local_job(Json& job, const Error* error) {
    if (error) {
        const std::string& message = error->message();
        set_member(job, "status", message.find("取消") != std::string::npos ? "cancelled" : "error");
        set_member(job, "error", message);
    } else {
        set_member(job, "status", "done");
        set_member(job, "progress", 1u);
    }
    save_final_job_record(job);
    // Reads the status set above, so it must come after it; it runs whether or not the record
    // could be written.
    report_job_finished(job);
}

Result<void> request_job_cancel(std::string_view job_id) {
    // Uses the held record if there is one, so a job that has ended is refused even while its file
    // still says "running".
    const Json job = TRY(current_job_record(job_id));
    if (!string_member_equals(job, "status", "running")) return Error("任务已结束");
    const fs::path marker = job_cancel_marker_path(job_id);
    // An existing marker is simply opened again, so asking twice succeeds. Success means that the
    // request was left, not that the job has stopped.
    const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Error::from_errno(errno);
    ::close(fd);
    return {};
}

}  // namespace vantrel::media
