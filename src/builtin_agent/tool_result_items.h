#pragma once
// A tool server's answer to one call as the model reads it: the MCP
// CallToolResult's content blocks turned into tool result items.

#include <string>
#include <vector>

#include "base/json.h"
#include "builtin_agent/conversation.h"

namespace vantrel::builtin_agent {

// Text blocks become text items and image blocks image items with their
// media type; any other block (audio, resource, resource link) its compact
// JSON as text. A result without blocks gives its "structuredContent" as
// compact JSON, else one empty text, so the model always sees an answer.
std::vector<ToolResultItem> tool_result_items(const Json& mcp_result);

// The result's text blocks joined by line feeds.
std::string tool_result_text(const Json& mcp_result);

}  // namespace vantrel::builtin_agent
