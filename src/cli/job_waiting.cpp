#include "cli/job_waiting.h"

#include <chrono>
#include <string_view>
#include <unistd.h>
#include <utility>

#include "base/files.h"
#include "base/json_fields.h"
#include "media/job_record_watch.h"
#include "media/local_jobs.h"
#include "tools/dispatch_tool.h"

namespace vantrel::cli {
namespace {

enum class StatusClass { finished, failed, pending, unrecognised };

StatusClass classify_status(std::string_view status) {
    if (status == "done" || status == "completed" || status == "succeeded") return StatusClass::finished;
    if (status == "error" || status == "failed" || status == "cancelled") return StatusClass::failed;
    if (status == "queued" || status == "running" || status == "pending" || status == "submitted" ||
        status == "processing")
        return StatusClass::pending;
    return StatusClass::unrecognised;
}

// `id` when it is a text, else `jobId`: some status tools number their
// records and carry the text id separately.
std::optional<std::string> job_id_of(const Json& response) {
    if (const std::string* id = json_string_member(response, "id")) return *id;
    if (const std::string* id = json_string_member(response, "jobId")) return *id;
    return std::nullopt;
}

std::string status_of(const Json& response) {
    const std::string* status = json_string_member(response, "status");
    return status ? *status : std::string();
}

void write_progress_line(const std::string& id, const std::string& status, const Json& response) {
    Json line = Json::object();
    line["jobId"] = id;
    line["status"] = status;
    line["progress"] = member_or_null(response, "progress");
    // Progress is advisory: a closed standard error must not end the wait.
    (void)write_all(STDERR_FILENO, to_compact_json(line) + "\n");
}

Error timed_out(const std::string& id, bool generation) {
    if (generation) return Error("Timed out waiting for job " + id + "; remote job continues; query generation job");
    // A job that already ended has nothing to stop.
    (void)media::request_job_cancel(id);
    return Error("Timed out waiting for job " + id + "; local cancellation requested");
}

struct StatusQuery {
    std::string tool;
    Json arguments;
};

Result<StatusQuery> status_query(const std::string& kind, const std::string& id,
                                 const std::optional<std::string>& project) {
    if (kind == "stock") return StatusQuery{"get_asset_acquisition_job", Json{{"jobId", id}}};
    if (kind == "generation") {
        if (!project) return Error("Generation job requires --project");
        return StatusQuery{"get_generation_job", Json{{"projectId", *project}, {"jobId", id}}};
    }
    return StatusQuery{"get_export", Json{{"jobId", id}}};
}

}  // namespace

Task<Result<Json>> wait_for_job(Json response, std::string kind, std::optional<std::string> project,
                                std::optional<double> limit_seconds) {
    const std::optional<std::string> found = job_id_of(response);
    if (!found) co_return Error("Job response has no id");
    const std::string id = *found;
    const bool generation = kind == "generation";
    const auto interval = generation ? std::chrono::milliseconds(1500) : std::chrono::milliseconds(500);
    const auto start = std::chrono::steady_clock::now();
    std::string last_printed;
    // A local job's record tells of each change as it is written; the
    // services' jobs are asked at their interval.
    media::JobRecordWatch watch = media::JobRecordWatch::none();
    // A record written before the watch began is read at once.
    bool read_at_once = false;
    if (kind != "stock" && !generation) {
        Result<media::JobRecordWatch> opened = co_await run_blocking([] { return media::JobRecordWatch::open(); });
        read_at_once = opened.ok();
        if (opened.ok()) watch = std::move(opened).value();
    }
    for (;;) {
        const std::string status = status_of(response);
        if (status != last_printed) {
            write_progress_line(id, status, response);
            last_printed = status;
        }
        switch (classify_status(status)) {
            case StatusClass::finished:
                co_return std::move(response);
            case StatusClass::failed:
                co_return Error("Job " + id + " " + status + ": " + to_compact_json(member_or_null(response, "error")));
            case StatusClass::unrecognised:
                co_return Error("Unrecognized job status for " + id + ": " + status);
            case StatusClass::pending:
                break;
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (limit_seconds && elapsed.count() >= *limit_seconds)
            co_return co_await run_blocking([&] { return timed_out(id, generation); });
        // Checked before the sleep: a generation poll without a project can
        // only fail, so there is nothing to wait for.
        StatusQuery query = CO_TRY(status_query(kind, id, project));
        if (!std::exchange(read_at_once, false)) co_await watch.changed_or_after(interval);
        tools::ToolScope scope = project;
        Result<Json> next = co_await tools::dispatch_tool(std::move(query.arguments), std::move(query.tool),
                                                          std::move(scope));
        response = CO_TRY(std::move(next));
    }
}

}  // namespace vantrel::cli
