/*
 * Turns raw arguments and a tool name into a ToolCall, runs the matching body and passes its
 * result back. A bound caller goes through the scope rules first, which may read a job's file to
 * find its owner. Project, asset and reason are then copied out of the arguments before these move
 * into the call. After a success, a result object with a numeric revision raises the change event,
 * so a body announces a change through what it returns.
 */
#include "tools/dispatch_tool.h"

#include <string_view>

#include "base/files.h"
#include "base/frontend_events.h"
#include "base/runtime.h"
#include "media/local_jobs.h"
#include "tools/tool_catalog.h"

namespace vantrel::tools {
namespace {

// Every project id the call names: arguments.projectId and plan.projectId
// when they are strings. Both are checked, because a story plan edits the
// project its plan names.
bool names_only_project(const Json& arguments, const std::string& scope) {
    // A missing or non-string id passes, as it names no project. With scope A, a top id of A and a
    // plan id of B are refused.
    const std::string* top = json_string_member(arguments, "projectId");
    if (top && *top != scope) return false;
    const Json* plan = json_member(arguments, "plan");
    const std::string* planned = plan ? json_string_member(*plan, "projectId") : nullptr;
    return !planned || *planned == scope;
}

// `tool` is null for a name no tool has: the project and job rules still
// apply, so an unknown name learns nothing about other projects.
Task<Result<void>> check_scope_rules(const Json& arguments, const ToolDefinition* tool, const std::string& scope) {
    if (!names_only_project(arguments, scope)) co_return Error("此会话仅可编辑当前项目");
    if (tool && tool->refused_in_scope) co_return Error("请在项目管理界面执行此操作");
    const std::string* job_id = json_string_member(arguments, "jobId");
    if (job_id && (!tool || tool->scope_checks_job_owner)) {
        const auto path = CO_TRY(media::job_file_path(*job_id));
        auto read = co_await run_blocking([&] { return read_json_file(path); });
        const Json record = CO_TRY(std::move(read));
        const std::string* owner = json_string_member(record, "projectId");
        // A record without an owner is refused just like one owned by another project.
        if (!owner || *owner != scope) co_return Error("任务不属于当前项目");
    }
    co_return ok();
}

void announce_project_change(const std::string& project_id, const Json& result) {
    // The id comes from the call's arguments, so a call without a projectId announces nothing,
    // whatever its result holds.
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

Task<Result<Json>> dispatch_tool(Json arguments, std::string name, ToolScope scope) {
    return dispatch_tool(std::move(arguments), std::move(name), std::move(scope), std::nullopt);
}

Task<Result<Json>> dispatch_tool(Json arguments, std::string name, ToolScope scope,
                                 std::optional<store::LockedProject> opened_project) {
    if (!arguments.is_object()) arguments = Json::object();
    const ToolDefinition* tool = find_tool(name);
    if (scope) {
        Result<void> allowed = co_await check_scope_rules(arguments, tool, *scope);
        CO_TRY(std::move(allowed));
    }

    ToolCall call;
    // These pointers look into `arguments`, so their text has to be copied before the move below.
    if (const std::string* project = json_string_member(arguments, "projectId")) call.project_id = *project;
    if (const std::string* asset = json_string_member(arguments, "assetId")) call.asset_id = *asset;
    const std::string* reason = json_string_member(arguments, "reason");
    call.reason = reason ? *reason : "Agent 编辑";

    if (!tool) co_return Error("未知工具 " + name);
    call.name = std::move(name);
    call.arguments = std::move(arguments);
    call.scope = std::move(scope);
    if (opened_project) call.opened_project.emplace(std::move(*opened_project));

    // The body holds `call` by reference, so it must finish while this frame is alive.
    Result<Json> result = co_await tool->body(call);
    if (result.ok()) announce_project_change(call.project_id, result.value());
    co_return result;
}

}  // namespace vantrel::tools
