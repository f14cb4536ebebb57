/*
 * Builds the launch options for the tool server process, checks the tools it lists and composes
 * the update shown to the client. The options combine a program with its arguments, environment
 * variables to set and to remove, and the two time limits. Nothing is started here; the functions
 * keep no state.
 */
#include "builtin_agent/builtin_tool_server.h"

#include <algorithm>

#include "base/env.h"
#include "base/executable_path.h"
#include "base/unicode.h"
#include "store/data_directory.h"

namespace vantrel::builtin_agent {

namespace {

// Keys of model and media services the tool server must not see: its tools
// reach the cloud with the user's login, never with a key of this process.
constexpr const char* kRemovedKeys[] = {
    "VANTREL_MODEL_KEY", "VANTREL_AGENT_API_KEY", "OPENAI_API_KEY", "OPENROUTER_API_KEY",
    "ANTHROPIC_API_KEY", "FAL_KEY",               "FAL_API_KEY",
};

// An unset variable and one that is not valid UTF-8 both give an empty id; the child's variable is
// set in either case.
std::string own_request_id() {
    std::optional<std::string> id = env_var("VANTREL_AGENT_REQUEST_ID");
    return id && is_valid_utf8(*id) ? *id : std::string();
}

bool lists(const std::vector<McpTool>& tools, std::string_view name) {
    return std::any_of(tools.begin(), tools.end(), [name](const McpTool& tool) { return tool.name == name; });
}

}  // namespace

Result<McpClientOptions> builtin_tool_server_options(const std::string& project_id,
                                                     const ToolServerSettings& settings) {
    McpClientOptions options;
    // The configured arguments count only together with a configured program. Without one they are
    // ignored, and the child is this executable bound to `project_id`.
    if (settings.program) {
        options.program = *settings.program;
        options.arguments = settings.arguments;
    } else {
        options.program = TRY(read_current_executable_path());
        options.arguments = {"mcp", "--project", project_id};
    }
    options.set_environment = {
        {"VANTREL_HOME", store::resolve_data_directory().string()},
        {"VANTREL_AGENT_KIND", "viz"},
        {"VANTREL_AGENT_REQUEST_ID", own_request_id()},
    };
    options.remove_environment.assign(std::begin(kRemovedKeys), std::end(kRemovedKeys));
    options.handshake_limit = settings.handshake_limit;
    options.discovery_limit = settings.discovery_limit;
    return options;
}

// Both names must be present; additional tools are accepted and their order does not matter.
Result<void> check_editing_tools(const std::vector<McpTool>& tools) {
    if (lists(tools, "search_assets") && lists(tools, "get_project")) return ok();
    return Error("剪辑工具未完整加载，请重新安装");
}

Json tools_ready_update(std::size_t tool_count) {
    Json update = Json::object();
    update["sessionUpdate"] = "tool_call";
    // The id is fixed, so each such update carries the same one, whatever the turn.
    update["toolCallId"] = "vantrel-tools-ready";
    update["title"] = "已连接当前项目 · " + std::to_string(tool_count) + " 个剪辑工具";
    update["status"] = "completed";
    return update;
}

}  // namespace vantrel::builtin_agent
