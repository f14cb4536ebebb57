#include "builtin_agent/mcp_agent_tools.h"

namespace vantrel::builtin_agent {

std::vector<ToolDefinition> agent_tool_definitions(const std::vector<McpTool>& tools) {
    std::vector<ToolDefinition> definitions;
    definitions.reserve(tools.size());
    for (const McpTool& tool : tools) definitions.push_back({tool.name, tool.description, tool.input_schema});
    return definitions;
}

ToolCaller mcp_tool_caller(McpStdioClient& client) {
    // Not a coroutine itself: the call's frame holds the client, never this closure.
    return [client = &client](std::string name, Json arguments) {
        return client->call_tool(std::move(name), std::move(arguments));
    };
}

}  // namespace vantrel::builtin_agent
