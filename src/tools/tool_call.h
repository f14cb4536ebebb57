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
    // The call's project as the caller opened it for this change, if it did.
    std::optional<store::LockedProject> opened_project;

    // The scope when given, else arguments.projectId when it is a string.
    std::optional<std::string> scoped_project() const;
};

}  // namespace vantrel::tools
