#pragma once
// The catalogue of the tools that every client sees, built once per
// process from the tool groups' definitions: immutable, in catalogue order,
// with a name index. Lookups build and copy nothing.

#include <span>
#include <string_view>

#include "base/json.h"
#include "tools/tool_definition.h"

namespace vantrel::tools {

// Every definition, in catalogue order.
std::span<const ToolDefinition> tool_definitions();

// The definition whose name equals `name` byte for byte, or nullptr.
const ToolDefinition* find_tool(std::string_view name);

// The stored descriptor {"name", "description", "inputSchema",
// "annotations"} of the named tool, or nullptr.
const Json* find_tool_descriptor(std::string_view name);

// A fresh copy of the descriptors in catalogue order, for callers that
// take the catalogue as a value and may change it.
Json build_tool_catalog();

}  // namespace vantrel::tools
