#pragma once
// Whether an MCP protocol version allows output schemas and structured
// tool results.

#include <string_view>

namespace vantrel::tools {

// True exactly for "2025-06-18" and "2025-11-25".
bool supports_output_schema(std::string_view protocol_version);

}  // namespace vantrel::tools
