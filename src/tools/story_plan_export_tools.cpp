// The story plan over a transcript, silence suggestions, and export jobs:
// starting, reading and cancelling them.

#include "base/files.h"
#include "base/json_fields.h"
#include "base/runtime.h"
#include "content/story_plan.h"
#include "media/export_job.h"
#include "media/local_jobs.h"
#include "tools/result_schemas.h"
#include "tools/silence_cuts.h"
#include "tools/tool_groups.h"

namespace vantrel::tools {
namespace {

// Neither the plan nor its sections close their members: extra keys pass.
Json story_plan_input_schema(const SharedSchemaNodes& nodes) {
    // A section must carry all four texts, so each kept passage comes with a stated reason. Only
    // presence and type are expressed here; the two ends reach content::check_or_apply_story_plan
    // as plain strings.
    Json section = open_object_schema(schema_node({{"from", nodes.string_schema()},
                                                   {"to", nodes.string_schema()},
                                                   {"label", nodes.string_schema()},
                                                   {"reason", nodes.string_schema()}}),
                                      {"from", "to", "label", "reason"});
    // title and removed are the optional members; the other five are required. projectId and
    // expectedRevision sit inside the plan rather than beside it, because the tool bodies pass on
    // nothing but the plan.
    return open_object_schema(schema_node({{"projectId", nodes.uuid_schema()},
                                           {"expectedRevision", nodes.positive_integer_schema()},
                                           {"transcriptId", nodes.string_schema()},
                                           {"title", nodes.string_schema()},
                                           {"summary", nodes.string_schema()},
                                           {"sections", array_schema(std::move(section))},
                                           {"removed", array_schema(nodes.any_object_schema())}}),
                              {"projectId", "expectedRevision", "transcriptId", "sections", "summary"});
}

// The plan names its own project and revision.
ToolResult check_story_plan_tool(ToolCall& call) {
    // The coroutine frame owns this value while the body is suspended, which lets the lambda below
    // capture it by reference.
    const Json plan = member_or_null(call.arguments, "plan");
    co_return co_await run_blocking([&] { return content::check_or_apply_story_plan(plan, false); });
}

// Takes the same path as check_story_plan_tool and differs only in the flag, so one function
// judges a plan whether it is checked or applied.
ToolResult apply_story_plan_tool(ToolCall& call) {
    const Json plan = member_or_null(call.arguments, "plan");
    co_return co_await run_blocking([&] { return content::check_or_apply_story_plan(plan, true); });
}

// Works from call.project_id, which must be set before the body runs, and returns the helper's
// result unchanged.
ToolResult suggest_silence_cuts_tool(ToolCall& call) { co_return co_await suggest_silence_cuts(call.project_id); }

ToolResult start_export_tool(ToolCall& call) {
    // A missing or non-text outputPath ends the call here, before a job is started. The text is
    // copied into a string of its own so that it can be moved into start_export.
    std::string output(CO_TRY(require_string_field(call.arguments, "outputPath")));
    // The tool never replaces a file and always renders the whole timeline.
    co_return co_await media::start_export(call.project_id, std::move(output), std::nullopt, false);
}

// Finds the job by its id alone, which is why the schema asks for no project. One call reads the
// record once; following a job to its end means calling again.
ToolResult get_export_tool(ToolCall& call) {
    // require_string_field yields a view of the text; the copy gives the lambda a string that
    // lives in the coroutine frame until the blocking work is done.
    const std::string job_id(CO_TRY(require_string_field(call.arguments, "jobId")));
    co_return co_await run_blocking([&] { return media::current_job_record(job_id); });
}

ToolResult cancel_export_tool(ToolCall& call) {
    const std::string job_id(CO_TRY(require_string_field(call.arguments, "jobId")));
    auto requested = co_await run_blocking([&] { return media::request_job_cancel(job_id); });
    // Only failure matters here: an error leaves the body, and a success value is dropped in
    // favour of the fixed answer below.
    CO_TRY(std::move(requested));
    // Says that the request was made, not that the job has stopped; the job record read by
    // get_export tells how it stands.
    co_return Json{{"cancelRequested", true}};
}

}  // namespace

std::vector<ToolDefinition> story_plan_and_export_tools(const SharedSchemaNodes& nodes) {
    // One schema node is copied into both plan tools, so a plan shaped for check_story_plan also
    // fits apply_story_plan.
    const Json plan = story_plan_input_schema(nodes);
    std::vector<ToolDefinition> tools;

    // Can be read_only because its body passes false for the apply flag; for the same reason a dry
    // run is the very same call.
    tools.push_back({
        .name = "check_story_plan",
        .description =
            "Resolve transcript IDs into source ranges without editing. Legacy single-source projects only; include "
            "reasons for every retained section.",
        .input_schema = object_schema(schema_node({{"plan", plan}}), {"plan"}),
        .read_only = true,
        .body = check_story_plan_tool,
        .cli = {.dry_run = CliDryRun::same_call},
    });
    // read_only stays unset because the body applies the plan. Its dry run is expressed through
    // check_story_plan, which takes the same arguments.
    tools.push_back({
        .name = "apply_story_plan",
        .description =
            "Validate and apply narrative plan with revision check and undo; records reasons in project history.",
        .input_schema = object_schema(schema_node({{"plan", plan}}), {"plan"}),
        .body = apply_story_plan_tool,
        .cli = {.dry_run = CliDryRun::as_check_story_plan},
    });
    tools.push_back({
        .name = "suggest_silence_cuts",
        .description =
            "Suggest source ranges using local silence detection; does not apply. Legacy single-source only.",
        .input_schema = single_uuid_argument_schema(nodes, "projectId"),
        .read_only = true,
        .body = suggest_silence_cuts_tool,
    });
    // Shares its result schema with get_export, so a client can read the first answer and the
    // later polls in the same way.
    tools.push_back({
        .name = "start_export",
        .description =
            "Render timeline+captions+graphics to NEW absolute MP4 path. No overwrite. Async; poll get_export and keep "
            "MCP host alive.",
        .input_schema =
            object_schema(schema_node({{"projectId", nodes.uuid_schema()}, {"outputPath", nodes.string_schema()}}),
                          {"projectId", "outputPath"}),
        .result_schema = job_result_schema(),
        .body = start_export_tool,
        .cli = {.job_wait = CliJobWait{"local", true}},
    });
    tools.push_back({
        .name = "get_export",
        .description = "Get export/transcription job status, progress and error.",
        .input_schema = single_uuid_argument_schema(nodes, "jobId"),
        .read_only = true,
        .result_schema = job_result_schema(),
        .body = get_export_tool,
        .cli = {.job_wait = CliJobWait{"local"}},
    });
    // Sets no result_schema, as the body answers with cancelRequested and not with a job record.
    tools.push_back({
        .name = "cancel_export",
        .description = "Cancel export/transcription job.",
        .input_schema = single_uuid_argument_schema(nodes, "jobId"),
        .body = cancel_export_tool,
    });
    return tools;
}

}  // namespace vantrel::tools
