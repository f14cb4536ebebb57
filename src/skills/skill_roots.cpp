/*
 * Turns an agent kind and an optional project id into the ordered list of folders to scan for
 * skills. A raw kind goes through resolve_agent_kind first; skill_search_roots expects its result
 * and appends the built-in, user, agent, system and project roots in that order. Position in the
 * list is precedence, so moving a push_back changes which copy of a skill is kept. Most folders
 * are listed without a look at whether they exist.
 */
#include "skills/skill_roots.h"

#include <system_error>

#include "base/desktop_resource_folder.h"
#include "base/env.h"
#include "base/executable_path.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "skills/entry_kinds.h"
#include "store/data_directory.h"
#include "store/project_lookup.h"

namespace vantrel::skills {
namespace {

namespace fs = std::filesystem;

// Whatever is not "codex" or "claude" comes out as "Kimi", so "viz" must not get here;
// skill_search_roots returns before that can happen.
std::string display_word(const std::string& kind) {
    if (kind == "codex") return "Codex";
    if (kind == "claude") return "Claude";
    return "Kimi";
}

// The name of the folder that holds a root's "skills", for its label.
std::string parent_folder_name(const fs::path& root) {
    // For "/home/u/.codex/skills" this is ".codex". The label is shown to the user, so a name that
    // is empty, a dot entry or not UTF-8 gives way to a general word.
    const fs::path name = root.parent_path().filename();
    if (name.empty() || name == "." || name == ".." || !is_valid_utf8(name.native())) return "用户";
    return name.native();
}

fs::path env_folder_or(const char* variable, const fs::path& fallback) {
    if (auto value = env_var(variable)) return fs::path(*value);
    return fallback;
}

std::vector<fs::path> agent_user_folders(const std::string& kind) {
    const fs::path home = store::home_directory();
    // The order within each list matters: codex looks in the shared ".agents/skills" before its
    // own folder, kimi in its own folder first.
    if (kind == "codex") return {home / ".agents/skills", env_folder_or("CODEX_HOME", home / ".codex") / "skills"};
    if (kind == "claude") return {home / ".claude/skills"};
    if (kind == "kimi") return {env_folder_or("KIMI_CODE_HOME", home / ".kimi-code") / "skills", home / ".agents/skills"};
    return {};
}

std::vector<std::string> project_suffixes(const std::string& kind) {
    if (kind == "codex") return {".agents/skills"};
    if (kind == "claude") return {".claude/skills"};
    if (kind == "kimi") return {".kimi-code/skills", ".agents/skills"};
    return {};
}

bool is_one_plain_component(const std::string& text) {
    const auto components = path_components(text);
    // The id is joined to the data directory later, so it must not lead elsewhere: "a/b" has two
    // components, and "/", "." and ".." are refused by name.
    return components.size() == 1 && components.front() != "/" && components.front() != "." &&
           components.front() != "..";
}

// The project folder and its parents up to the one holding ".git", nearest
// first; the project folder alone when no folder up to the root has one.
std::vector<fs::path> repository_folders(const fs::path& project) {
    std::vector<fs::path> folders;
    for (fs::path folder = project;; folder = folder.parent_path()) {
        folders.push_back(folder);
        std::error_code ec;
        // With "/w/app/.git" present, a project in "/w/app/sub" gives "/w/app/sub" and "/w/app".
        // An error from the test counts as no ".git", and the walk goes on.
        if (fs::exists(folder / ".git", ec)) return folders;
        // The parent of the file system root is the root itself; without this test the loop would
        // not end.
        if (!folder.has_parent_path() || folder.parent_path() == folder) break;
    }
    // No repository was found, so the parents collected on the way are dropped and unrelated
    // folders above the project add no skills.
    return {project};
}

Result<std::vector<fs::path>> project_base_folders(const std::string& project_id) {
    if (!is_one_plain_component(project_id)) return Error("无效项目 ID");
    const fs::path project = TRY(store::find_project_directory(project_id));
    std::vector<fs::path> folders = repository_folders(project);
    const fs::path workspace = store::resolve_data_directory() / "agent-workspaces" / project_id;
    // Appended last, so the project's own folders and their parents come before the workspace.
    if (names_directory(workspace)) folders.push_back(workspace);
    return folders;
}

}  // namespace

Result<std::string> resolve_agent_kind(const std::optional<std::string>& agent) {
    std::string kind = "viz";
    if (agent) kind = *agent;
    else if (auto variable = env_var("VANTREL_AGENT_KIND"); variable && is_valid_utf8(*variable)) kind = *variable;
    // The aliases are folded before the check below, which knows "viz" but neither of them.
    if (kind == "goose" || kind == "builtin") kind = "viz";
    if (kind != "viz" && kind != "codex" && kind != "claude" && kind != "kimi") return Error("未知 Agent：" + kind);
    return kind;
}

fs::path builtin_skills_folder() {
    if (auto resources = desktop_resource_folder(); resources && names_directory(*resources / "skills"))
        return *resources / "skills";
    const auto executable_folder = executable_directory();
    // Without a known executable folder the path is relative to the working directory.
    if (!executable_folder) return "skills";
    for (const char* candidate :
         {"../Resources/skills", "../skills", "skills", "resources/skills", "../lib/vantrel/skills"}) {
        if (names_directory(*executable_folder / candidate)) return *executable_folder / candidate;
    }
    return *executable_folder / "skills";
}

Result<std::vector<SkillRoot>> skill_search_roots(const std::string& kind, const std::optional<std::string>& project_id) {
    std::vector<SkillRoot> roots;
    roots.push_back({builtin_skills_folder(), "应用内置", std::nullopt, "builtin"});
    roots.push_back({store::resolve_data_directory() / "skills", "Vantrel 用户", std::nullopt, "user"});
    // This kind has no agent or project roots, so a project id given with it is not even checked.
    if (kind == "viz") return roots;

    const bool kimi = kind == "kimi";
    for (const fs::path& folder : agent_user_folders(kind))
        roots.push_back({folder, display_word(kind) + " · " + parent_folder_name(folder), kind, "agent-user", kimi});
    if (kind == "codex") roots.push_back({"/etc/codex/skills", "codex · 系统", "codex", "agent-system"});
    if (!project_id || project_id->empty()) return roots;
    // The nearest folder comes first, with all its suffixes before the next folder: for kimi, two
    // base folders give four roots. A bad project id fails the whole call, including the roots
    // gathered so far.
    for (const fs::path& base : TRY(project_base_folders(*project_id))) {
        for (const std::string& suffix : project_suffixes(kind))
            roots.push_back({base / suffix, kind + " · 项目", kind, "agent-project", kimi});
    }
    return roots;
}

}  // namespace vantrel::skills
