#pragma once
// Making a new project: its folder under the storage directory, named after
// a slug of its name, and its first project.json.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

// The longest project name, in Unicode scalar values, that creating or
// renaming a project accepts.
inline constexpr std::size_t kMaxProjectNameLength = 120;

// The new document as written. Fails with the data directory's and storage
// location's errors, "项目名称过长" (over 120 characters before trimming),
// "无法创建项目目录", "项目目录已存在，请重试", or the write error. Nothing made
// before a failing step is undone. Blocks.
Result<Json> create_project(std::string_view name);

// Creates storage/<slug>-<first 8 characters of the id>, or with 16, or with
// the whole id when the shorter names exist; "项目目录已存在，请重试" when all
// three exist.
Result<std::filesystem::path> create_project_folder(const std::filesystem::path& storage, const std::string& slug,
                                                    const std::string& id);

}  // namespace vantrel::store
