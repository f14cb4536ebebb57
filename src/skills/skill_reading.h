#pragma once
// Putting discovered skills to use: listing them, reading one skill's text
// or a text file inside its folder. Each call discovers afresh, so a skill
// removed since it was listed is reported missing.

#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::skills {

// The record objects in discovery order; with `diagnostics`, the object
// {"skills", "issues", "locations"}. A missing agent is the discovery's
// default, a missing project means no project roots.
Result<Json> list_skills(const std::optional<std::string>& agent, const std::optional<std::string>& project_id,
                         bool diagnostics);

// The skill's record followed by "resource", "content" (the whole file) and
// "references" (the other text files of the skill's folder by relative
// path). No resource means "SKILL.md".
Result<Json> read_skill(const std::string& id, const std::optional<std::string>& resource,
                        const std::optional<std::string>& agent, const std::optional<std::string>& project_id);

}  // namespace vantrel::skills
