/*
 * Walks the search roots on disk and hands candidate skill files to load_skill, which adds records
 * or issues to one SkillDiscovery. discover_skills resolves the agent kind, gets the roots and
 * runs a RootScan over each one that exists. SeenManifests is shared between the roots, so a
 * manifest reached from two of them keeps the earlier root's record. The visited folders and the
 * entry count start afresh with each root.
 */
#include "skills/skill_discovery.h"

#include <algorithm>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/paths.h"
#include "skills/entry_kinds.h"
#include "skills/skill_loading.h"
#include "skills/skill_roots.h"

namespace vantrel::skills {
namespace {

namespace fs = std::filesystem;

// Counts files and skipped folders too, over the whole walk of one root.
constexpr std::size_t kMaxRootEntries = 4096;
// Skill folders lie at most five levels below their root.
constexpr int kDeepestSearchedLevel = 3;

Json location_of(const SkillRoot& root) {
    Json location = Json::object();
    location["path"] = path_display(root.path);
    location["source"] = root.source;
    location["label"] = root.label;
    location["exists"] = names_directory(root.path);
    return location;
}

// The folder's entries sorted by name, byte for byte; unreadable entries are left out.
Result<std::vector<fs::path>> sorted_entries(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return Error(ec.message());
    std::vector<fs::path> entries;
    // An error while advancing ends the loop with the entries read so far, whereas a folder that
    // cannot be opened is returned as an error.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path());
    // Directory order is arbitrary; sorting makes it repeatable which entries fall within the
    // limit and which of two equal manifests comes first.
    std::sort(entries.begin(), entries.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });
    return entries;
}

class RootScan {
public:
    RootScan(const SkillRoot& root, SeenManifests& seen, SkillDiscovery& discovery)
        : root_(root), seen_(seen), discovery_(discovery) {}

    // Depth first; a folder's skills are loaded before its subfolders are entered.
    void run() {
        std::vector<std::pair<fs::path, int>> stack{{root_.path, 0}};
        while (!stack.empty()) {
            auto [folder, level] = std::move(stack.back());
            stack.pop_back();
            std::vector<fs::path> subfolders;
            // Reaching the limit drops the folders still on the stack as well.
            if (!scan_folder(folder, level, subfolders)) return;
            // Pushed in reverse so that they are popped in name order: for "a" and "b", "b" goes
            // on first and "a" is scanned first.
            for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) stack.emplace_back(*it, level + 1);
        }
    }

private:
    // False once the root's entry limit is reached.
    bool scan_folder(const fs::path& folder, int level, std::vector<fs::path>& subfolders) {
        // Visited folders are compared by canonical path, so links that form a cycle cannot keep
        // the walk going.
        auto canonical = canonical_path(folder);
        if (!canonical.ok()) return add_issue(folder, canonical.error().message());
        // A second way into a folder, through a link.
        if (!visited_.insert(canonical->native()).second) return true;
        auto entries = sorted_entries(folder);
        if (!entries.ok()) return add_issue(folder, entries.error().message());
        for (const fs::path& entry : *entries) {
            // Tested before counting: a root with exactly 4096 entries passes, and the 4097th adds
            // the issue and stops the scan.
            if (examined_ == kMaxRootEntries) {
                add_issue(root_.path, "技能目录超过扫描上限 4096 项");
                return false;
            }
            ++examined_;
            examine(entry, level, subfolders);
        }
        return true;
    }

    void examine(const fs::path& entry, int level, std::vector<fs::path>& subfolders) {
        const std::string name = entry.filename().native();
        // A folder named ".git" or "node_modules" fails this test and then leaves at the ".md"
        // check below.
        if (names_directory(entry) && name != ".git" && name != "node_modules") {
            const fs::path manifest = entry / "SKILL.md";
            // A folder with a manifest is not searched further. `level` belongs to the folder
            // holding `entry`: a subfolder met at level 3 is still scanned, as level 4, and there
            // only direct skill folders count, five levels below the root.
            if (names_regular_file(manifest)) load_skill(root_, manifest, false, seen_, discovery_);
            else if (level <= kDeepestSearchedLevel) subfolders.push_back(entry);
            return;
        }
        if (level != 0 || !root_.single_file_skills || entry.extension() != ".md") return;
        // The folder form of the same skill wins, and is loaded as a folder.
        if (names_regular_file(fs::path(entry).replace_extension() / "SKILL.md")) return;
        load_skill(root_, entry, true, seen_, discovery_);
    }

    // Returns true so that scan_folder can report a bad folder and let the walk go on in one
    // statement.
    bool add_issue(const fs::path& path, const std::string& error) {
        discovery_.issues.push_back(skill_issue(path, error));
        return true;
    }

    const SkillRoot& root_;
    SeenManifests& seen_;
    SkillDiscovery& discovery_;
    std::set<std::string> visited_;
    std::size_t examined_ = 0;
};

}  // namespace

Result<SkillDiscovery> discover_skills(const std::optional<std::string>& agent,
                                       const std::optional<std::string>& project_id) {
    const std::string kind = TRY(resolve_agent_kind(agent));
    const std::vector<SkillRoot> roots = TRY(skill_search_roots(kind, project_id));
    SkillDiscovery discovery;
    SeenManifests seen;
    for (const SkillRoot& root : roots) {
        // Recorded before the existence check, so that missing roots are listed too.
        discovery.locations.push_back(location_of(root));
        struct stat info {};
        // A missing root is skipped without an issue; one that exists but is not a folder goes on
        // to the scan and becomes an issue there.
        if (::stat(root.path.c_str(), &info) != 0) continue;
        RootScan(root, seen, discovery).run();
    }
    return discovery;
}

}  // namespace vantrel::skills
