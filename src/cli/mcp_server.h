#pragma once
// The MCP server on standard input and output: one JSON-RPC message per
// line, tool calls running concurrently as tasks of the runtime, and the
// loop as the only writer of standard output.

#include <optional>
#include <string>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::cli {

// Serves until end of input (success) or a fatal fault: an over-long line
// ("MCP 消息过大"), a failed read or write, or a call that failed
// abnormally. Calls are bound to `bound_project` when given.
Task<Result<void>> run_mcp_server(std::optional<std::string> bound_project);

}  // namespace vantrel::cli
