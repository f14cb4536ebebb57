#pragma once
// Checking one skill file and turning it into a record.

#include <filesystem>

#include "skills/skill_records.h"
#include "skills/skill_roots.h"

namespace vantrel::skills {

// Appends the skill's record to `discovery` (unless its canonical manifest is
// in `seen`, which it then joins), or an issue with `manifest` as its path
// and the first check's message. Never fails.
void load_skill(const SkillRoot& root, const std::filesystem::path& manifest, bool single_file, SeenManifests& seen,
                SkillDiscovery& discovery);

// The issue object {"path", "error"} for a path.
Json skill_issue(const std::filesystem::path& path, const std::string& error);

}  // namespace vantrel::skills
