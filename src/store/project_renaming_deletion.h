#pragma once
// Renaming and soft deletion of a project: changes of one document that
// record no history entry, so neither can be undone.

#include <cstdint>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

// Sets the trimmed `arguments.name`; "缺少字段 name" when it is missing or not
// a text, "项目名称无效" when it is empty or over 120 characters after
// trimming. Checked after the transaction's revision check.
Result<Json> rename_project(std::string_view project_id, std::uint64_t expected_revision, const Json& arguments);

// Appends `deletedAt`; the folder and every file stay on disk, and the
// project can no longer be read or listed.
Result<Json> delete_project(std::string_view project_id, std::uint64_t expected_revision);

}  // namespace vantrel::store
