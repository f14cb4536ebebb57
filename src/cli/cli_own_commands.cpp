/*
 * Carries out the job, show and edit commands that have no single catalogue tool. run_own_command
 * settles the job commands first, then finds the project document, in the opened project, in the
 * run or in the store, and hands it to a show function or to edit_timeline. Each edit becomes a
 * list of operations applied to a copy of the timeline, which is validated and sent whole to
 * set_timeline. A dry run takes the same path up to that call, so it meets the same checks on this
 * side.
 */
#include "cli/cli_own_commands.h"

#include <utility>

#include "base/json_fields.h"
#include "cli/cli_project.h"
#include "cli/job_waiting.h"
#include "cli/timeline_operations.h"
#include "media/local_jobs.h"
#include "store/asset_record.h"
#include "store/project_document.h"
#include "store/timeline_validation.h"
#include "tools/dispatch_tool.h"

namespace vantrel::cli {
namespace {

constexpr std::string_view kDefaultEditReason = "CLI timeline edit";

bool is_command(const OwnCommandRun& run, std::string_view group, std::string_view command) {
    return run.words.size() == 2 && run.words[0] == group && run.words[1] == command;
}

// Without a project every job is returned; with one, a job whose projectId is missing or different
// is left out.
Result<Json> list_job_records(const std::optional<std::string>& project) {
    Json jobs = TRY(media::load_jobs());
    if (!project) return jobs;
    Json mine = Json::array();
    for (const Json& job : jobs)
        if (string_member_equals(job, "projectId", *project)) mine.push_back(job);
    return mine;
}

// The first clip with an equal id wins. A missing timeline or a clips value that is no array ends
// in the same error as an unknown id.
Result<Json> show_clip(const Json& document, const Json& arguments) {
    const Json& clips = member_or_null(member_or_null(document, "timeline"), "clips");
    const Json& wanted = member_or_null(arguments, "clipId");
    if (clips.is_array())
        for (const Json& clip : clips)
            if (clip.is_object() && json_values_equal(member_or_null(clip, "id"), wanted)) return clip;
    return Error("Clip does not exist");
}

Result<Json> show_asset(const Json& document, const Json& arguments) {
    std::optional<std::string> asset_id;
    if (const std::string* id = json_string_member(arguments, "assetId")) asset_id = *id;
    const Json* asset = TRY(store::find_project_asset_or_first(document, asset_id));
    // The pointer refers to an asset record held elsewhere, so the record is copied into the
    // result.
    return *asset;
}

// operation("remove", "clipId", "c1") gives {"op": "remove", "clipId": "c1"}.
Json operation(std::string_view op, std::string_view key, const Json& value) {
    Json entry = Json::object();
    entry["op"] = op;
    entry[std::string(key)] = value;
    return entry;
}

// Puts all edits into one form. A clip command becomes an array of one operation, with "patch"
// written as an "update" that carries both clipId and patch; timeline patch passes its own array
// through.
Result<Json> edit_operations(const OwnCommandRun& run) {
    const Json& arguments = run.arguments;
    if (is_command(run, "clip", "add")) return Json::array({operation("add", "clip", member_or_null(arguments, "clip"))});
    if (is_command(run, "clip", "remove"))
        return Json::array({operation("remove", "clipId", member_or_null(arguments, "clipId"))});
    if (is_command(run, "clip", "patch")) {
        Json update = operation("update", "clipId", member_or_null(arguments, "clipId"));
        update["patch"] = member_or_null(arguments, "patch");
        return Json::array({std::move(update)});
    }
    // The three clip edits have returned by now, so this serves timeline patch.
    const Json& operations = member_or_null(arguments, "operations");
    if (!operations.is_array()) return Error("Expected operations array");
    return operations;
}

struct PreparedEdit {
    std::uint64_t revision;
    Json timeline;
    std::size_t operation_count;
};

// The revision is compared first, so a stale edit fails before any operation is tried. The
// timeline is a copy and `document` stays as read; validation sees the result after the whole list
// has been applied.
Result<PreparedEdit> prepare_edit(const OwnCommandRun& run, const Json& document) {
    const std::uint64_t revision = TRY(require_expected_revision(run.arguments, document));
    Json timeline = member_or_null(document, "timeline");
    const Json operations = TRY(edit_operations(run));
    TRY(apply_timeline_operations(timeline, operations));
    TRY(store::validate_timeline(timeline, member_or_null(document, "assets")));
    return PreparedEdit{revision, std::move(timeline), operations.size()};
}

std::size_t clip_count(const Json& timeline) {
    const Json& clips = member_or_null(timeline, "clips");
    return clips.is_array() ? clips.size() : 0;
}

// Shared by the edits and dry_run_set_timeline, so both answers start with the same four fields.
Json dry_run_result(const std::string& project, std::uint64_t revision) {
    Json result = Json::object();
    result["valid"] = true;
    result["dryRun"] = true;
    result["projectId"] = project;
    result["revision"] = revision;
    return result;
}

// `document` may live in the run's opened project, which goes to set_timeline
// once the edit is prepared.
Task<Result<Json>> edit_timeline(OwnCommandRun& run, const Json& document) {
    PreparedEdit edit = CO_TRY(prepare_edit(run, document));
    // run.project must be set; run_own_command refuses an edit without one before coming here.
    const std::string& project = *run.project;
    if (run.dry_run) {
        Json result = dry_run_result(project, edit.revision);
        result["operations"] = edit.operation_count;
        result["clipCount"] = clip_count(edit.timeline);
        co_return result;
    }
    Json arguments = Json::object();
    arguments["projectId"] = project;
    // The revision the new timeline was built from travels with it.
    arguments["expectedRevision"] = edit.revision;
    arguments["timeline"] = std::move(edit.timeline);
    // A missing reason, or one that is no string, gets the default; an empty string is kept.
    const std::string* reason = json_string_member(run.arguments, "reason");
    arguments["reason"] = reason ? *reason : std::string(kDefaultEditReason);
    // std::exchange leaves the run's optional empty, where a plain move would leave it engaged
    // with a moved-from project. `document` may have pointed into that project and must not be
    // used from here on.
    co_return co_await tools::dispatch_tool(std::move(arguments), "set_timeline", project,
                                            std::exchange(run.opened_project, std::nullopt));
}

// Every kind other than the two named, "local" included, is looked up as an export.
std::string_view status_tool_of_kind(std::string_view kind) {
    if (kind == "stock") return "get_asset_acquisition_job";
    if (kind == "generation") return "get_generation_job";
    return "get_export";
}

// Asks for the job's status once and gives that answer to wait_for_job as its starting point, so a
// failed lookup ends the command before any waiting. Without a project the query carries a null
// projectId.
Task<Result<Json>> wait_for_named_job(const OwnCommandRun& run) {
    const std::string* given_kind = json_string_member(run.arguments, "kind");
    std::string kind = given_kind ? *given_kind : "local";
    Json query = Json::object();
    query["projectId"] = run.project ? Json(*run.project) : Json(nullptr);
    query["jobId"] = member_or_null(run.arguments, "jobId");
    std::string tool(status_tool_of_kind(kind));
    Result<Json> first = co_await tools::dispatch_tool(std::move(query), std::move(tool), run.project);
    Json response = CO_TRY(std::move(first));
    co_return co_await wait_for_job(std::move(response), std::move(kind), run.project, run.wait_limit);
}

}  // namespace

// `run` is taken by value, so the coroutine owns it and the pointers and references into it hold
// across every co_await. The job commands come before the project check because they also work
// without a project.
Task<Result<Json>> run_own_command(OwnCommandRun run) {
    if (is_command(run, "job", "wait")) co_return co_await wait_for_named_job(run);
    if (is_command(run, "job", "list"))
        co_return co_await run_blocking([&run] { return list_job_records(run.project); });
    if (!run.project) co_return Error("Select --project UUID or run inside a project directory");
    // An edit opened under its lock reads from the document it will change.
    const Json* document = nullptr;
    if (run.opened_project && run.opened_project->id() == *run.project) {
        document = &run.opened_project->document();
    } else {
        // An opened project with another id is dropped, otherwise edit_timeline would pass it to
        // set_timeline along with this project's id.
        run.opened_project.reset();
        // A document the caller already read is used as it is.
        if (!run.document) {
            auto read = co_await run_blocking([&run] { return store::read_project_document(*run.project); });
            run.document = CO_TRY(std::move(read));
        }
        document = &*run.document;
    }
    if (is_command(run, "clip", "show")) co_return show_clip(*document, run.arguments);
    if (is_command(run, "asset", "show")) co_return show_asset(*document, run.arguments);
    co_return co_await edit_timeline(run, *document);
}

// Reads the store directly, without run_blocking. The caller supplies a whole timeline rather than
// operations, so the result has a clipCount but no operations count.
Result<Json> dry_run_set_timeline(const Json& arguments) {
    const std::string project(TRY(require_string_field(arguments, "projectId")));
    const Json document = TRY(store::read_project_document(project));
    const std::uint64_t revision = TRY(require_expected_revision(arguments, document));
    const Json& timeline = member_or_null(arguments, "timeline");
    TRY(store::validate_timeline(timeline, member_or_null(document, "assets")));
    Json result = dry_run_result(project, revision);
    result["clipCount"] = clip_count(timeline);
    return result;
}

}  // namespace vantrel::cli
