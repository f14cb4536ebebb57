#pragma once
// What `tools/list` offers an MCP client: the catalogue, and for protocol
// versions that allow it a JSON schema of every tool's result.

#include <string_view>

#include "base/json.h"

namespace vantrel::cli {

// The result schema chosen by the exact tool name; {} (any value) for the
// tools that promise no particular shape.
Json build_tool_result_schema(std::string_view tool_name);

// The catalogue in its order; with output schemas allowed for the version,
// each descriptor gains "outputSchema" as its last member.
Json list_mcp_tools(std::string_view protocol_version);

}  // namespace vantrel::cli
