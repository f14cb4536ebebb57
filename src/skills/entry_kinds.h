#pragma once
// What an entry of a skill folder is, links followed; an entry that cannot
// be looked at is neither.

#include <filesystem>

namespace vantrel::skills {

bool names_directory(const std::filesystem::path& path);
bool names_regular_file(const std::filesystem::path& path);

}  // namespace vantrel::skills
