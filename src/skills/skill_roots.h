#pragma once
// Where skills are searched for an agent kind and a project, in the order
// that decides which of two copies of a skill is kept.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace vantrel::skills {

struct SkillRoot {
    // The folder to scan; it need not exist.
    std::filesystem::path path;
    // Shown to the user: the sourceLabel of its skills, the label of its location.
    std::string label;
    // The agent kind the root belongs to; none for the built-in and the user root.
    std::optional<std::string> agent;
    // "builtin", "user", "agent-user", "agent-system" or "agent-project".
    std::string source;
    // Whether ".md" files directly in the root are skills of their own (Kimi).
    bool single_file_skills = false;
};

// The argument, else VANTREL_AGENT_KIND (when valid UTF-8), else "viz";
// "goose" and "builtin" are "viz". Anything but "viz", "codex", "claude" and
// "kimi" fails with "未知 Agent：" and the kind.
Result<std::string> resolve_agent_kind(const std::optional<std::string>& agent);

// The folder of the skills shipped with the program: the desktop's resource
// folder's "skills", else the first folder among the candidates beside the
// executable, else (shown as missing) the executable folder's "skills".
std::filesystem::path builtin_skills_folder();

// Every root for `kind` (already resolved), in search order. A project id
// that is not one plain path component fails with "无效项目 ID"; one that
// names no project fails as the project lookup does.
Result<std::vector<SkillRoot>> skill_search_roots(const std::string& kind, const std::optional<std::string>& project_id);

}  // namespace vantrel::skills
