#pragma once
// The tool server of one built-in turn: this executable serving the
// project's tools over MCP ("mcp --project <id>"), in this process's
// environment with the data directory, the agent kind and the request id
// set, and the model keys taken away; the tools it must list; and the
// update that tells the client they are ready.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "builtin_agent/mcp_stdio_client.h"

namespace vantrel::builtin_agent {

struct ToolServerSettings {
    // The program and its arguments; none: this executable, "mcp", "--project", <project id>.
    std::optional<std::filesystem::path> program;
    std::vector<std::string> arguments;
    std::chrono::milliseconds handshake_limit{30000};
    std::chrono::milliseconds discovery_limit{30000};
};

// Fails with the system's error text when this executable cannot be found.
Result<McpClientOptions> builtin_tool_server_options(const std::string& project_id,
                                                     const ToolServerSettings& settings);

// "剪辑工具未完整加载，请重新安装" unless `search_assets` and `get_project` are listed.
Result<void> check_editing_tools(const std::vector<McpTool>& tools);

// {"sessionUpdate": "tool_call", "toolCallId": "vantrel-tools-ready",
// "title": "已连接当前项目 · <count> 个剪辑工具", "status": "completed"}
Json tools_ready_update(std::size_t tool_count);

}  // namespace vantrel::builtin_agent
