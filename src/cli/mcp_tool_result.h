#pragma once
// The MCP CallToolResult of one tool call: content items chosen by tool
// name, the "isError" flag and, where allowed, structured content.

#include <string_view>

#include "base/json.h"

namespace vantrel::cli {

// A tool's value without project histories: image items for frames and PNG
// previews, else its compact JSON as text; "isError" false and, when
// allowed, "structuredContent" {"result": value} last.
Json make_tool_success_result(std::string_view tool_name, Json value, bool output_schemas);
// {"isError": true, "content": [text item]}
Json make_tool_error_result(std::string_view text);

}  // namespace vantrel::cli
