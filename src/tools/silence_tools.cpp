// The silence-cut suggestion tool.

#include "tools/silence_cuts.h"
#include "tools/tool_bodies.h"

namespace vantrel::tools {

ToolResult suggest_silence_cuts_tool(ToolCall& call) { co_return co_await suggest_silence_cuts(call.project_id); }

}  // namespace vantrel::tools
