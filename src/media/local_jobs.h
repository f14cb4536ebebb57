#pragma once
// Background jobs shared between processes: one JSON record per job in the
// data directory's "jobs" folder, and an empty "<id>.cancel" marker beside it
// to ask the job's own process to stop. No lock guards these files; only the
// creating process writes progress and the final status.

#include <filesystem>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::media {

// data/jobs, the folder of the records and markers.
std::filesystem::path job_records_directory();
// data/jobs/<id>.json, after checking the id ("无效的项目或任务 ID").
Result<std::filesystem::path> job_file_path(std::string_view job_id);
// data/jobs/<id>.cancel, for an id already checked.
std::filesystem::path job_cancel_marker_path(std::string_view job_id);

// Writes the record atomically, then emits "job-progress" with it.
Result<void> save_job_and_notify(const Json& job);

// The member in which a job records the hidden file it writes before the
// result is put in place.
inline constexpr std::string_view kTemporaryOutputKey = "temporaryOutput";

// Removes the job's recorded temporary output: only a file named
// ".vantrel-<id>.<extension>", never the final output.
void remove_job_temporary_output(const Json& job);

// The record of one job as its file holds it, or the final record that this
// process ran and could not write yet.
Result<Json> current_job_record(std::string_view job_id);

// The current record of one job, with the dead-job rule of load_jobs applied.
Result<Json> read_job_record(std::string_view job_id);

// Every readable record, newest first; a "running" record whose creating
// process is gone is rewritten as "error" with "上次任务被中断，请重试" and
// its temporary output removed.
Result<Json> load_jobs();

// Reads the project, writes and announces a new "running" record of `kind`.
Result<Json> start_local_job(std::string_view project_id, std::string_view kind, std::string_view output);

// The final status: "done" (progress 1) without an error, else "cancelled"
// when its message contains "取消", else "error". Never fails: a record that
// cannot be written is announced and held by this process until it can.
void finish_local_job(Json& job, const Error* error);
template <typename T>
void finish_local_job(Json& job, const Result<T>& outcome) {
    finish_local_job(job, outcome.ok() ? nullptr : &outcome.error());
}

// Leaves the cancel marker of a running job ("任务已结束" otherwise).
Result<void> request_job_cancel(std::string_view job_id);

}  // namespace vantrel::media
