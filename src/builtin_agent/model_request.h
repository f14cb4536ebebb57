#pragma once
// One model step as the agent loop asks for it: the system text, the
// conversation so far, the tools the model may call and the extra members
// the request body carries. Nothing else is asked of the model: no
// temperature, token limit or tool choice.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "builtin_agent/conversation.h"

namespace vantrel::builtin_agent {

struct ToolDefinition {
    std::string name;
    std::string description;
    Json parameters;  // the tool's JSON input schema
};

struct ModelRequest {
    std::optional<std::string> preamble;  // sent first, as a system message
    std::optional<std::string> model;     // the model for this request alone
    std::vector<Message> history;
    std::vector<ToolDefinition> tools;
    // Members merged into the top level of the body (an object, or absent).
    std::optional<Json> additional_params;
};

// Whether the answer is asked for at once or as a stream of events: the
// body says which, so measuring must know it too.
enum class CompletionMode { one_shot, streaming };

}  // namespace vantrel::builtin_agent
