// Reading and cancelling local jobs (exports and transcriptions).

#include "base/files.h"
#include "base/json_fields.h"
#include "base/runtime.h"
#include "media/local_jobs.h"
#include "tools/tool_bodies.h"

namespace vantrel::tools {

ToolResult get_export_tool(ToolCall& call) {
    const std::string job_id(CO_TRY(require_string_field(call.arguments, "jobId")));
    // The id is turned into a path before any reading; an id that yields none ends the call here.
    const auto path = CO_TRY(media::job_file_path(job_id));
    co_return co_await run_blocking([&] { return read_json_file(path); });
}

ToolResult cancel_export_tool(ToolCall& call) {
    const std::string job_id(CO_TRY(require_string_field(call.arguments, "jobId")));
    auto requested = co_await run_blocking([&] { return media::request_job_cancel(job_id); });
    CO_TRY(std::move(requested));
    // Says that the request was made, not that the job has stopped; get_export shows the job's
    // record.
    co_return Json{{"cancelRequested", true}};
}

}  // namespace vantrel::tools
