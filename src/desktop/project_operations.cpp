/*
 * Answers the window's operations on projects, jobs, the timeline and the storage folder.
 * Creating, editing, undoing and storage call the store directly on the blocking pool, while
 * renaming, deleting, asset changes and imports go through the tool dispatcher. The start-up view
 * and the poll share one listing step, which also repairs leftovers. The table at the end ties the
 * front-end names to these bodies.
 */
#include "cli/mcp_tool_schemas.h"
#include "desktop/file_dialogs.h"
#include "desktop/integration_info.h"
#include "desktop/native_operation_groups.h"
#include "desktop/pending_graphic_renders.h"
#include "desktop/settings_save.h"
#include "media/local_jobs.h"
#include "media/media_server.h"
#include "media/runtime_tools.h"
#include "store/data_directory.h"
#include "store/project_creation.h"
#include "store/project_summaries.h"
#include "store/project_storage.h"
#include "store/timeline_edits.h"
#include "tools/dispatch_tool.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;

// Takes its arguments by value because it is a coroutine: they live in its frame, so temporaries
// built by a caller stay valid while the tool runs.
Task<Result<Json>> unbound_tool(std::string name, Json arguments) {
    co_return co_await tools::dispatch_tool(std::move(arguments), std::move(name), std::nullopt);
}

// Both lists travel together so that one trip to the blocking pool can fetch them.
struct ProjectsAndJobs {
    Json projects;
    Json jobs;
};

// Listing is also when leftovers of an earlier run are repaired: owed
// animation frames are scheduled, interrupted jobs marked failed. A project
// the window holds (`known`) was repaired when it was listed whole.
Result<ProjectsAndJobs> list_projects_and_jobs(const Json& known = Json()) {
    Json projects = TRY(store::list_project_summaries(known));
    // Renders are scheduled before the jobs are read, so they stay scheduled even when loading the
    // jobs then fails and the whole listing answers an error.
    for (const Json& project : projects) resume_pending_graphic_renders(project);
    Json jobs = TRY(media::load_jobs());
    return ProjectsAndJobs{std::move(projects), std::move(jobs)};
}

// Gathers everything read from disk in one blocking step, then adds the parts that need no such
// step or are awaited on their own. An error in the first step ends the operation without a
// partial view.
Task<Result<Json>> bootstrap_operation(const NativeCall&) {
    auto read = co_await run_blocking([]() -> Result<std::pair<ProjectsAndJobs, Json>> {
        // The lists and settings are read only once the data directory is ensured; if that fails,
        // neither is attempted.
        TRY(store::ensure_data_directory());
        ProjectsAndJobs lists = TRY(list_projects_and_jobs());
        return std::pair{std::move(lists), settings_view()};
    });
    auto listed = CO_TRY(std::move(read));
    Json view = Json::object();
    const std::optional<std::string> base_url = media::media_base_url();
    // The member is present even without a media server address; it is then null.
    view["mediaBaseUrl"] = base_url ? Json(*base_url) : Json();
    view["appVersion"] = VANTREL_VERSION;
    view["projects"] = std::move(listed.first.projects);
    view["jobs"] = std::move(listed.first.jobs);
    view["settings"] = std::move(listed.second);
    view["doctor"] = co_await media::check_runtime_tools();
    view["integration"] = integration_info();
    co_return view;
}

// The window polls every second. Like the start-up view, the poll carries
// the documents without their undo history ("canUndo" in its place); a
// project whose revision the window says it holds ("known": id → revision)
// comes as {id, revision, unchanged: true} only.
Json unchanged_left_out(Json projects, const Json& known) {
    // With known {"a": 7}, project a at revision 7 shrinks to {id: "a", revision: 7, unchanged:
    // true}, while at revision 8 it stays whole. The short form is built completely before it
    // replaces the project it reads from.
    for (Json& project : projects)
        if (store::known_at_its_revision(known, project))
            project = Json{{"id", project["id"]}, {"revision", project["revision"]}, {"unchanged", true}};
    return projects;
}

Task<Result<Json>> refresh_operation(const NativeCall& call) {
    const Json known = member_as_received(call, "known");
    // Capturing by reference works because this coroutine, which owns known, stays suspended until
    // the blocking step has ended. The same value steers both the listing here and the shortening
    // below, so the two agree on what the window holds.
    auto read = co_await run_blocking([&known] { return list_projects_and_jobs(known); });
    ProjectsAndJobs lists = CO_TRY(std::move(read));
    Json view = Json::object();
    view["projects"] = unchanged_left_out(std::move(lists.projects), known);
    view["jobs"] = std::move(lists.jobs);
    co_return view;
}

// Only the tool's name is checked here. Its arguments go on as received, as null when absent, and
// judging them is left to the dispatcher.
Task<Result<Json>> tool_operation(const NativeCall& call) {
    std::string name = CO_TRY(required_text(call, "name"));
    co_return co_await unbound_tool(std::move(name), member_as_received(call, "arguments"));
}

Task<Result<Json>> agent_tool_catalog_operation(const NativeCall&) {
    co_return Json{{"tools", cli::list_mcp_tools("2025-11-25")}};
}

// A missing name, or one that is not a text, fails before the store is reached.
Task<Result<Json>> create_project_operation(const NativeCall& call) {
    const std::string name = CO_TRY(required_text(call, "name"));
    co_return co_await run_blocking([&] { return store::create_project(name); });
}

// The forwarded edits pass the revision and name on unchecked: the tools
// apply their own rules and messages.
Json revised_project_arguments(const NativeCall& call) {
    Json arguments = Json::object();
    // An absent id arrives as "", so the tool still receives a projectId member and decides what
    // an empty one means.
    arguments["projectId"] = call.id;
    arguments["expectedRevision"] = forwarded_revision(call);
    return arguments;
}

Task<Result<Json>> rename_project_operation(const NativeCall& call) {
    Json arguments = revised_project_arguments(call);
    // A missing name is forwarded as null rather than refused here.
    arguments["name"] = member_as_received(call, "name");
    co_return co_await unbound_tool("rename_project", std::move(arguments));
}

Task<Result<Json>> delete_project_operation(const NativeCall& call) {
    co_return co_await unbound_tool("delete_project", revised_project_arguments(call));
}

Task<Result<Json>> rename_asset_operation(const NativeCall& call) {
    Json arguments = revised_project_arguments(call);
    arguments["assetId"] = call.asset_id;
    arguments["name"] = member_as_received(call, "name");
    co_return co_await unbound_tool("rename_asset", std::move(arguments));
}

Task<Result<Json>> remove_asset_operation(const NativeCall& call) {
    Json arguments = revised_project_arguments(call);
    arguments["assetId"] = call.asset_id;
    co_return co_await unbound_tool("remove_asset", std::move(arguments));
}

// Asks for a file first and runs the import tool only on a choice. A dialog that fails is an
// error, but one closed without a choice answers null.
Task<Result<Json>> import_video_operation(const NativeCall& call) {
    auto answer = co_await show_dialog(video_import_dialog(interface_is_chinese(call)));
    const DialogAnswer chosen = CO_TRY(std::move(answer));
    if (!chosen || chosen->empty()) co_return Json();
    Json arguments = Json::object();
    // The tool takes a single path, so only the first chosen file is imported.
    arguments["path"] = chosen->front().string();
    co_return co_await unbound_tool("import_video", std::move(arguments));
}

// The store is called directly here, so the revision has to be checked first: 3 passes, while 3.5,
// "3" or a missing revision ends with an error before anything is edited. The segments themselves
// go on as received.
Task<Result<Json>> edit_operation(const NativeCall& call) {
    const std::uint64_t revision = CO_TRY(validated_revision(call));
    const Json segments = member_as_received(call, "segments");
    const std::string reason = text_or(call, "reason", "编辑片段");
    co_return co_await run_blocking([&] { return store::set_segments(call.id, revision, segments, reason); });
}

Task<Result<Json>> set_timeline_operation(const NativeCall& call) {
    const std::uint64_t revision = CO_TRY(validated_revision(call));
    Json timeline = member_as_received(call, "timeline");
    const std::string reason = text_or(call, "reason", "编辑时间轴");
    // The timeline is moved out of this coroutine's own copy, so the lambda must run no more than
    // once.
    co_return co_await run_blocking(
        [&] { return store::set_timeline(call.id, revision, reason, std::move(timeline)); });
}

// Undo needs the revision as well, checked by the same rule as the direct edits.
Task<Result<Json>> undo_operation(const NativeCall& call) {
    const std::uint64_t revision = CO_TRY(validated_revision(call));
    co_return co_await run_blocking([&] { return store::undo(call.id, revision); });
}

Task<Result<Json>> project_storage_operation(const NativeCall&) {
    co_return co_await run_blocking([] { return store::get_project_storage(); });
}

// Runs in three steps: read the current folder, ask for a new one, store the choice. The file work
// goes to the blocking pool on both sides of the dialog, and a dialog closed without a choice
// answers null and leaves the storage location alone.
Task<Result<Json>> choose_project_directory_operation(const NativeCall& call) {
    auto directory = co_await run_blocking([] { return store::current_project_storage_directory(); });
    // The dialog is given the current folder, so a failure to read it ends the operation before
    // the dialog appears.
    const fs::path current = CO_TRY(std::move(directory));
    auto answer = co_await show_dialog(project_location_dialog(interface_is_chinese(call), current));
    const DialogAnswer chosen = CO_TRY(std::move(answer));
    if (!chosen || chosen->empty()) co_return Json();
    const fs::path folder = chosen->front();
    co_return co_await run_blocking([&] { return store::set_project_storage(folder); });
}

Task<Result<Json>> reset_project_directory_operation(const NativeCall&) {
    // No folder, rather than an empty path, is what asks the store to reset.
    co_return co_await run_blocking([] { return store::set_project_storage(std::nullopt); });
}

}  // namespace

// The names must match the front end's spelling exactly and stay unique across all groups.
std::vector<NativeOperation> project_operations() {
    return {{"bootstrap", bootstrap_operation},
            {"refresh", refresh_operation},
            {"tool", tool_operation},
            {"agentToolCatalog", agent_tool_catalog_operation},
            {"createProject", create_project_operation},
            {"renameProject", rename_project_operation},
            {"deleteProject", delete_project_operation},
            {"renameAsset", rename_asset_operation},
            {"removeAsset", remove_asset_operation},
            {"importVideo", import_video_operation},
            {"edit", edit_operation},
            {"setTimeline", set_timeline_operation},
            {"undo", undo_operation},
            {"projectStorage", project_storage_operation},
            {"chooseProjectDirectory", choose_project_directory_operation},
            {"resetProjectDirectory", reset_project_directory_operation}};
}

}  // namespace vantrel::desktop
