/*
 * Lists skills and reads their files on top of discover_skills. read_skill finds the record by id,
 * resolves the requested resource to a canonical path inside the skill folder, reads it, and then
 * walks the folder for the other text files. The containment checks all compare canonical paths
 * with the canonical directory held in SkillRecord, so links are judged by where they lead.
 */
#include "skills/skill_reading.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "base/json_fields.h"
#include "base/paths.h"
#include "skills/entry_kinds.h"
#include "skills/skill_discovery.h"
#include "skills/skill_text.h"

namespace vantrel::skills {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxReferenceEntries = 4096;
constexpr int kDeepestReferenceLevel = 3;

// The pointer leads into `discovery` and is valid only while that lives unchanged. If two skills
// share an id, the first in discovery order is taken.
const SkillRecord* find_skill(const SkillDiscovery& discovery, const std::string& id) {
    for (const SkillRecord& skill : discovery.skills) {
        if (string_member_equals(skill.record, "id", id)) return &skill;
    }
    return nullptr;
}

// Only plain components: no root, no "." or "..", no backslash.
bool is_plain_relative(const std::string& resource) {
    // Judges the text alone, before the disk is asked: "docs/../a.md" is refused although it would
    // stay inside the folder.
    if (resource.empty() || resource.find('\\') != std::string::npos) return false;
    for (const std::string_view component : path_components(resource)) {
        if (component == "/" || component == "." || component == "..") return false;
    }
    return true;
}

Result<fs::path> resolve_resource(const SkillRecord& skill, const std::string& resource) {
    // "SKILL.md" stands for the manifest whatever its real name, so it also works for a
    // single-file skill stored as "notes.md".
    if (resource == "SKILL.md") return skill.manifest;
    // A single-file skill has no folder of its own; its directory also holds unrelated files, so
    // no other resource is allowed.
    if (skill.single_file || !is_plain_relative(resource)) return Error("技能资源路径无效");
    auto resolved = canonical_path(skill.directory / resource);
    if (!resolved.ok()) return Error("技能资源不存在");
    // The check on the text cannot see links, so the resolved path is tested again: a link inside
    // the folder may lead out of it.
    if (!path_starts_with(*resolved, skill.directory)) return Error("技能资源指向目录之外");
    return std::move(resolved).value();
}

// The text files of the skill's folder other than its manifest, by path
// relative to the folder: sorted by bytes, or in the order found when the
// entry limit cuts the walk short.
std::vector<std::string> skill_references(const SkillRecord& skill) {
    std::vector<std::string> found;
    std::vector<std::pair<fs::path, int>> stack{{skill.directory, 0}};
    std::set<std::string> visited;
    std::size_t examined = 0;
    while (!stack.empty()) {
        auto [folder, level] = std::move(stack.back());
        stack.pop_back();
        auto canonical = canonical_path(folder);
        // Skips folders already walked under another name, which also ends cycles made by links.
        if (!canonical.ok() || !visited.insert(canonical->native()).second) continue;
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            // The count runs over all folders together: 4096 entries are examined, and the next
            // one returns what was found so far, unsorted.
            if (++examined > kMaxReferenceEntries) return found;
            const fs::path entry = it->path();
            auto target = canonical_path(entry);
            // Broken links and links leading out of the skill folder are passed over.
            if (!target.ok() || !path_starts_with(*target, skill.directory)) continue;
            if (names_directory(*target)) {
                // The entry is pushed, not its target, so that references keep the path by which
                // they were reached. The deepest files are those in folders of level 4, such as
                // "a/b/c/d/x.md".
                if (level <= kDeepestReferenceLevel) stack.emplace_back(entry, level + 1);
                continue;
            }
            // Comparing the target also leaves out links to the manifest under other names.
            if (*target == skill.manifest || !names_regular_file(*target)) continue;
            // The text is read only to learn whether it can be, then discarded; files that
            // read_skill_text refuses would fail as resources too.
            if (!read_skill_text(*target).ok()) continue;
            // A backslash is part of a name here, not a separator: it stays.
            found.push_back(entry.lexically_relative(skill.directory).generic_string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

Result<Json> list_skills(const std::optional<std::string>& agent, const std::optional<std::string>& project_id,
                         bool diagnostics) {
    SkillDiscovery discovery = TRY(discover_skills(agent, project_id));
    Json records = Json::array();
    // Moves the records out of the local discovery, whose skills are not used again.
    for (SkillRecord& skill : discovery.skills) records.push_back(std::move(skill.record));
    if (!diagnostics) return records;
    Json result = Json::object();
    result["skills"] = std::move(records);
    result["issues"] = std::move(discovery.issues);
    result["locations"] = std::move(discovery.locations);
    return result;
}

Result<Json> read_skill(const std::string& id, const std::optional<std::string>& resource,
                        const std::optional<std::string>& agent, const std::optional<std::string>& project_id) {
    const SkillDiscovery discovery = TRY(discover_skills(agent, project_id));
    const SkillRecord* skill = find_skill(discovery, id);
    if (!skill) return Error("Skill 不存在、已移除或不属于当前 Agent");
    const std::string requested = resource.value_or("SKILL.md");
    // Resolved and read before the walk for references, so a bad resource fails without that work.
    const fs::path file = TRY(resolve_resource(*skill, requested));
    std::string content = TRY(read_skill_text(file));

    // A copy, since the discovery is const; the reading's own keys are added to it.
    Json reading = skill->record;
    reading["resource"] = requested;
    reading["content"] = std::move(content);
    Json references = Json::array();
    // For a single-file skill the walk would list its neighbours in the shared folder, so
    // "references" stays an empty array.
    if (!skill->single_file) {
        for (std::string& path : skill_references(*skill)) references.push_back(std::move(path));
    }
    reading["references"] = std::move(references);
    return reading;
}

}  // namespace vantrel::skills
