#pragma once
// The paragraph that hands a skill the user picked for one request to the
// agent. Its opening words are fixed: the built-in agent recognises a prompt
// that starts with them as prepared by the system.

#include <optional>
#include <string>

#include "base/result.h"

namespace vantrel::skills {

// Empty without a skill id; otherwise the skill's whole "SKILL.md" between
// <selected-skill> markers after a line naming it, or read_skill's error.
Result<std::string> inject_selected_skill(const std::optional<std::string>& skill_id,
                                          const std::optional<std::string>& agent,
                                          const std::optional<std::string>& project_id);

}  // namespace vantrel::skills
