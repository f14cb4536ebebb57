#pragma once
// One admitted MCP `tools/call`: the dispatcher call raced against the
// call's cancellation signal, turned into an MCP tool result.

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/runtime.h"
#include "base/cancel_signal.h"
#include "tools/dispatch_tool.h"

namespace vantrel::cli {

struct McpToolCall {
    std::string name;
    Json arguments;
    Json id;
    tools::ToolScope scope;
    bool output_schemas = false;
};

struct McpCallOutcome {
    Json id;
    Json result;
};

// Runs the call until it ends or the signal wakes. A cancelled call drops the
// dispatcher call and answers with the cancellation text. An exception other
// than one raised by the cancellation itself propagates: the call failed
// abnormally.
Task<McpCallOutcome> run_mcp_tool_call(McpToolCall call, CancelReceiver cancel);

}  // namespace vantrel::cli
