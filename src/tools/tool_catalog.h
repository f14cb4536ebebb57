#pragma once
// The catalogue of the 68 tools that every client sees: name, description for
// an agent, JSON Schema of the arguments and three behaviour hints each.

#include <string_view>

#include "base/json.h"

namespace vantrel::tools {

// A fresh array of the 68 descriptors in catalogue order, each
// {"name", "description", "inputSchema", "annotations"}. Every call builds a
// new value: callers may change their copy freely.
Json build_tool_catalog();

// The first descriptor whose "name" equals `name` byte for byte, or nullptr.
const Json* find_tool_descriptor(const Json& catalog, std::string_view name);

}  // namespace vantrel::tools
