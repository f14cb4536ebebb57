#pragma once
// Which skills an agent kind may use on a project: every call scans the
// disk anew, nothing is cached.

#include <optional>
#include <string>

#include "base/result.h"
#include "skills/skill_records.h"

namespace vantrel::skills {

// Fails only for an unknown agent kind or a project id that names no
// project; every problem inside the scan becomes an issue.
Result<SkillDiscovery> discover_skills(const std::optional<std::string>& agent,
                                       const std::optional<std::string>& project_id);

}  // namespace vantrel::skills
