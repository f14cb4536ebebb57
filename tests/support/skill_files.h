#pragma once
// Skill folders written for a test: a "SKILL.md" with front matter, and the
// files beside it.

#include <filesystem>
#include <string>

namespace vantrel::testing {

// "---", the name and description lines, `extra` lines, "---", then `body`.
std::string skill_manifest(const std::string& name, const std::string& description, const std::string& extra = "",
                           const std::string& body = "Guidance.\n");

// Writes `text` to folder/relative, making the folders on the way; the path.
std::filesystem::path write_skill_file(const std::filesystem::path& folder, const std::string& relative,
                                       const std::string& text);

// folder/SKILL.md with skill_manifest(name, description); the manifest's path.
std::filesystem::path write_skill(const std::filesystem::path& folder, const std::string& name,
                                  const std::string& description = "Does one thing.");

}  // namespace vantrel::testing
