#pragma once
// Where projects live: the chosen storage directory and every folder that
// has held projects (the roots), kept in project-storage.json. Changing the
// storage directory moves, copies and deletes nothing.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

struct Preference {
    std::optional<std::filesystem::path> directory;
    std::vector<std::filesystem::path> roots;
};

Result<Preference> read_preference();
Result<Json> preference_to_json(const Preference& preference);

std::filesystem::path default_projects_root();
Result<std::filesystem::path> current_project_storage_directory();
Result<std::vector<std::filesystem::path>> list_project_roots();

// The name is the id, or ends with "-" and the id's first 8 or 16 characters
// or the whole id.
bool directory_matches_project(std::string_view folder_name, std::string_view project_id);

// Adds `root` to the known roots (waiting for the storage lock when it must).
Result<void> remember_project_root(const std::filesystem::path& root);

// {directory, defaultDirectory}
Result<Json> get_project_storage();
// A path to choose, or nullopt to return to the default.
Result<Json> set_project_storage(const std::optional<std::filesystem::path>& path);

// Paths equal component by component ("a//b/./c/" equals "a/b/c").
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);
void push_unique_path(std::vector<std::filesystem::path>& paths, const std::filesystem::path& path);

// Creates and removes a probe file in `directory`, synchronised to disk.
Result<void> check_directory_writable(const std::filesystem::path& directory);

}  // namespace vantrel::store
