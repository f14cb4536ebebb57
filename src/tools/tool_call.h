#pragma once
// What a tool body receives: the call's arguments and the values the frame
// read from them once, before the name was matched.

#include <optional>
#include <string>

#include "base/json.h"
#include "tools/dispatch_tool.h"

namespace vantrel::tools {

struct ToolCall {
    std::string name;
    // Always an object: arguments of another JSON type behave as no members.
    Json arguments;
    ToolScope scope;
    // arguments.projectId when it is a string, else empty.
    std::string project_id;
    // arguments.assetId when it is a string.
    std::optional<std::string> asset_id;
    // arguments.reason when it is a string, else "Agent 编辑".
    std::string reason;

    // The scope when given, else arguments.projectId when it is a string.
    std::optional<std::string> scoped_project() const;
};

}  // namespace vantrel::tools
