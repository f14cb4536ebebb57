#pragma once
// Bodies of the asset and timeline group that live in files of their own.

#include "tools/tool_definition.h"

namespace vantrel::tools {

// frame_tools.cpp
ToolResult inspect_frame_tool(ToolCall& call);

}  // namespace vantrel::tools
