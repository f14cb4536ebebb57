#pragma once
// What one discovery finds: the skills, the problems met, the places searched.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"

namespace vantrel::skills {

struct SkillRecord {
    // Canonical path of its "SKILL.md", or of the one file of a single-file skill.
    std::filesystem::path manifest;
    // Canonical path of the skill folder (for a single-file skill, the folder holding the file).
    std::filesystem::path directory;
    // What agents and the front end see: id, name, skillName, description,
    // version, source, sourceLabel, agent, allowAutomatic, directory, manifest.
    Json record;
    bool single_file = false;
};

struct SkillDiscovery {
    // In root order, then scan order; no two share a manifest.
    std::vector<SkillRecord> skills;
    // {"path", "error"} per rejected skill or unreadable folder, in the order met.
    Json issues = Json::array();
    // {"path", "source", "label", "exists"} per search root, in root order.
    Json locations = Json::array();
};

// The canonical manifests loaded so far in one discovery, as path texts.
using SeenManifests = std::set<std::string>;

}  // namespace vantrel::skills
