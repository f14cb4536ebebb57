#pragma once
// Tool calls as every entry point makes them: through the one dispatcher.

#include <string>
#include <utility>

#include "base/json.h"
#include "base/runtime.h"
#include "tools/dispatch_tool.h"

namespace vantrel::testing {

inline Result<Json> call_tool(const std::string& name, Json arguments, tools::ToolScope scope = std::nullopt) {
    return block_on(tools::dispatch_tool(std::move(arguments), name, std::move(scope)));
}

}  // namespace vantrel::testing
