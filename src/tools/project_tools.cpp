// Listing, creating, reading, renaming and deleting projects, and the text
// files of a project's workspace.

#include "base/json_fields.h"
#include "base/runtime.h"
#include "store/project_creation.h"
#include "store/project_listing.h"
#include "store/project_lookup.h"
#include "store/project_renaming_deletion.h"
#include "store/workspace_files.h"
#include "tools/agent_hooks.h"
#include "tools/tool_arguments.h"
#include "tools/tool_bodies.h"

namespace vantrel::tools {

ToolResult list_projects_tool(ToolCall& call) {
    if (!call.scope) co_return co_await run_blocking([] { return store::list_projects(); });
    const std::string scope = *call.scope;
    auto read = co_await run_blocking([&] { return store::read_project_document(scope); });
    Json document = CO_TRY(std::move(read));
    co_return Json::array({std::move(document)});
}

ToolResult create_project_tool(ToolCall& call) {
    const std::string name(CO_TRY(require_string_field(call.arguments, "name")));
    co_return co_await run_blocking([&] { return store::create_project(name); });
}

ToolResult get_project_tool(ToolCall& call) {
    co_return co_await run_blocking([&] { return store::read_project_document(call.project_id); });
}

ToolResult get_project_workspace_tool(ToolCall& call) {
    co_return co_await run_blocking([&] { return store::get_project_workspace(call.project_id); });
}

ToolResult list_project_files_tool(ToolCall& call) {
    const auto path = optional_string_argument(call.arguments, "path");
    co_return co_await run_blocking([&] {
        return store::list_project_files(call.project_id, path ? std::optional<std::string_view>(*path) : std::nullopt);
    });
}

ToolResult read_project_file_tool(ToolCall& call) {
    const std::string path(CO_TRY(require_string_field(call.arguments, "path")));
    co_return co_await run_blocking([&] { return store::read_project_file(call.project_id, path); });
}

ToolResult write_project_file_tool(ToolCall& call) {
    const std::string path(CO_TRY(require_string_field(call.arguments, "path")));
    const std::string content(CO_TRY(require_string_field(call.arguments, "content")));
    const auto digest = optional_string_argument(call.arguments, "expectedSha256");
    co_return co_await run_blocking([&] {
        return store::write_project_file(call.project_id, path, content,
                                         digest ? std::optional<std::string_view>(*digest) : std::nullopt);
    });
}

ToolResult rename_project_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    co_return co_await run_blocking([&] { return store::rename_project(call.project_id, revision, call.arguments); });
}

ToolResult delete_project_tool(ToolCall& call) {
    stop_project_agents(call.project_id);
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    co_return co_await run_blocking([&] { return store::delete_project(call.project_id, revision); });
}

}  // namespace vantrel::tools
