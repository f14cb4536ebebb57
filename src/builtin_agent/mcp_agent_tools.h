#pragma once
// The tool server's tools as the agent loop offers and calls them: each
// under its MCP name, description and input schema, each call forwarded as
// "tools/call" over the same connection.

#include <vector>

#include "builtin_agent/agent_loop.h"
#include "builtin_agent/mcp_stdio_client.h"
#include "builtin_agent/model_request.h"

namespace vantrel::builtin_agent {

std::vector<ToolDefinition> agent_tool_definitions(const std::vector<McpTool>& tools);

// Calls through `client`, which must outlive every call made.
ToolCaller mcp_tool_caller(McpStdioClient& client);

}  // namespace vantrel::builtin_agent
