#pragma once
// Finding a project's folder by id across the project roots. Nothing is
// cached: every call looks at the disk again.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::store {

// The text unchanged when it is a UUID in one of its standard text forms
// (either case), else "无效的项目或任务 ID". Run on every id from outside
// before a path is built from it.
Result<std::string> parse_project_id(std::string_view text);

// The folder of the project: root/<id> in the first root where it exists,
// else a folder whose name matches the id and whose project.json holds it
// (only the document's leading id is read); when none, the current storage
// directory joined with the id.
Result<std::filesystem::path> find_project_directory(std::string_view project_id);

// Whether a folder whose name matches the id holds the project; a failure
// ends the lookup with it.
using ProjectFolderTest = std::function<Result<bool>(const std::filesystem::path& folder)>;

// As find_project_directory, with `holds_project` deciding for the folders
// found by name: a caller that reads the whole document anyway keeps what
// its test read.
Result<std::filesystem::path> find_project_directory(std::string_view project_id,
                                                     const ProjectFolderTest& holds_project);

// Whether the folder's project.json names `project_id` as its id, read off
// the start of the file.
bool folder_holds_project(const std::filesystem::path& folder, std::string_view project_id);

// folder/project.json
std::filesystem::path project_document_path(const std::filesystem::path& project_directory);

}  // namespace vantrel::store
