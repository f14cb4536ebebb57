#pragma once
// The one text a turn sends to the agent: notices about the project's
// instructions, the selected skill, the conversation the agent does not
// know yet and the animation being edited, each only when it applies, then
// the user's request.

#include <optional>
#include <string>

#include "base/json.h"

namespace vantrel::agent {

inline constexpr std::string_view kInstructionsNotice =
    "Project instructions: AGENTS.md (Claude: CLAUDE.md). Read them if not already loaded before this request.\n";
inline constexpr std::string_view kInstructionsChangedNotice =
    "Project instructions changed: reload AGENTS.md (Claude: CLAUDE.md) before this request.\n";

struct AgentPromptParts {
    std::string agent_id;  // aliases already replaced
    // What the agent was last told of the instructions, and what they are now.
    std::optional<std::string> told_fingerprint;
    std::string current_fingerprint;
    std::string selected_skill;  // inject_selected_skill's paragraph, or empty
    bool new_session = false;
    Json history;  // sent only as a non-empty array
    std::optional<Json> graphic_context;
    std::string prompt;
};

std::string compose_agent_prompt(const AgentPromptParts& parts);

}  // namespace vantrel::agent
