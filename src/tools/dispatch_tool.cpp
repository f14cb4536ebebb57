#include "tools/dispatch_tool.h"

#include <array>
#include <string_view>

#include "base/files.h"
#include "base/frontend_events.h"
#include "media/local_jobs.h"
#include "tools/tool_bodies.h"

namespace vantrel::tools {
namespace {

struct ToolEntry {
    std::string_view name;
    ToolBody body;
};

// The 68 tools, in catalogue order.
constexpr std::array<ToolEntry, 68> kTools{{
    {"list_skills", tool_not_available},
    {"read_skill", tool_not_available},
    {"list_generation_models", tool_not_available},
    {"quote_image_generation", tool_not_available},
    {"upload_generation_reference", tool_not_available},
    {"generate_image", tool_not_available},
    {"prepare_media_generation", tool_not_available},
    {"quote_video_generation", tool_not_available},
    {"generate_video", tool_not_available},
    {"quote_music_generation", tool_not_available},
    {"generate_music", tool_not_available},
    {"get_generation_job", tool_not_available},
    {"list_generation_jobs", tool_not_available},
    {"doctor", doctor_tool},
    {"list_projects", list_projects_tool},
    {"create_project", create_project_tool},
    {"import_video", import_video_tool},
    {"get_project", get_project_tool},
    {"get_project_workspace", get_project_workspace_tool},
    {"list_project_files", list_project_files_tool},
    {"read_project_file", read_project_file_tool},
    {"write_project_file", write_project_file_tool},
    {"rename_project", rename_project_tool},
    {"delete_project", delete_project_tool},
    {"import_assets", import_assets_tool},
    {"search_assets", search_assets_tool},
    {"rename_asset", rename_asset_tool},
    {"remove_asset", remove_asset_tool},
    {"set_timeline", set_timeline_tool},
    {"split_clip", split_clip_tool},
    {"set_segments", set_segments_tool},
    {"undo", undo_tool},
    {"inspect_frame", inspect_frame_tool},
    {"list_cover_templates", tool_not_available},
    {"save_cover_template", tool_not_available},
    {"set_cover_group", tool_not_available},
    {"capture_cover_frame", capture_cover_frame_tool},
    {"set_cover", tool_not_available},
    {"export_cover", tool_not_available},
    {"export_cover_group", tool_not_available},
    {"prepare_preview", prepare_preview_tool},
    {"get_transcript", get_transcript_tool},
    {"search_transcript", search_transcript_tool},
    {"transcribe_asset", transcribe_asset_tool},
    {"ingest_transcript", ingest_transcript_tool},
    {"generate_captions", generate_captions_tool},
    {"list_animation_templates", tool_not_available},
    {"get_animation_scene_schema", tool_not_available},
    {"preview_animation_scene", tool_not_available},
    {"create_animation_scene", tool_not_available},
    {"patch_animation_scene", tool_not_available},
    {"get_animation_template", tool_not_available},
    {"get_graphic", tool_not_available},
    {"patch_graphic", tool_not_available},
    {"create_graphic", create_graphic_tool},
    {"preview_graphic", tool_not_available},
    {"save_graphic", tool_not_available},
    {"check_story_plan", story_plan_tool},
    {"apply_story_plan", story_plan_tool},
    {"suggest_silence_cuts", suggest_silence_cuts_tool},
    {"start_export", start_export_tool},
    {"get_export", get_export_tool},
    {"cancel_export", cancel_export_tool},
    {"list_stock_providers", tool_not_available},
    {"search_online_assets", tool_not_available},
    {"import_online_asset", tool_not_available},
    {"get_asset_acquisition_job", tool_not_available},
    {"cancel_asset_acquisition_job", tool_not_available},
}};

const ToolEntry* find_tool(std::string_view name) {
    for (const ToolEntry& entry : kTools)
        if (entry.name == name) return &entry;
    return nullptr;
}

// Every project id the call names: arguments.projectId and plan.projectId
// when they are strings. Both are checked, because a story plan edits the
// project its plan names.
bool names_only_project(const Json& arguments, const std::string& scope) {
    const std::string* top = json_string_member(arguments, "projectId");
    if (top && *top != scope) return false;
    const Json* plan = json_member(arguments, "plan");
    const std::string* planned = plan ? json_string_member(*plan, "projectId") : nullptr;
    return !planned || *planned == scope;
}

Result<void> check_scope_rules(const Json& arguments, std::string_view name, const std::string& scope) {
    if (!names_only_project(arguments, scope)) return Error("此会话仅可编辑当前项目");
    if (name == "create_project" || name == "import_video" || name == "delete_project")
        return Error("请在项目管理界面执行此操作");
    const std::string* job_id = json_string_member(arguments, "jobId");
    if (job_id && name != "get_generation_job") {
        const auto path = TRY(media::job_file_path(*job_id));
        const Json record = TRY(read_json_file(path));
        const std::string* owner = json_string_member(record, "projectId");
        if (!owner || *owner != scope) return Error("任务不属于当前项目");
    }
    return {};
}

void announce_project_change(const std::string& project_id, const Json& result) {
    if (project_id.empty() || !result.is_object()) return;
    const Json* revision = json_member(result, "revision");
    if (!revision || !revision->is_number()) return;
    Json payload = Json::object();
    payload["projectId"] = project_id;
    payload["revision"] = *revision;
    emit_frontend_event("project-changed", payload);
}

}  // namespace

std::optional<std::string> ToolCall::scoped_project() const {
    if (scope) return scope;
    if (const std::string* id = json_string_member(arguments, "projectId")) return *id;
    return std::nullopt;
}

ToolResult tool_not_available(ToolCall& call) { co_return Error("此版本暂不支持该工具：" + call.name); }

boost::asio::awaitable<Result<Json>> dispatch_tool(Json arguments, std::string name, ToolScope scope) {
    if (!arguments.is_object()) arguments = Json::object();
    if (scope) CO_TRY(check_scope_rules(arguments, name, *scope));

    ToolCall call;
    if (const std::string* project = json_string_member(arguments, "projectId")) call.project_id = *project;
    if (const std::string* asset = json_string_member(arguments, "assetId")) call.asset_id = *asset;
    const std::string* reason = json_string_member(arguments, "reason");
    call.reason = reason ? *reason : "Agent 编辑";

    const ToolEntry* tool = find_tool(name);
    if (!tool) co_return Error("未知工具 " + name);
    call.name = std::move(name);
    call.arguments = std::move(arguments);
    call.scope = std::move(scope);

    Result<Json> result = co_await tool->body(call);
    if (result.ok()) announce_project_change(call.project_id, result.value());
    co_return result;
}

}  // namespace vantrel::tools
