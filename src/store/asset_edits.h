#pragma once
// Changes of a project's asset list and of what refers to it: imports,
// renaming, removal with everything that uses the asset, and stock files.
// None of them creates, moves or deletes an asset's files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

// Appends the records whose `path` is not in the list yet. With
// `fit_canvas`, a project that had no assets gets the canvas of its first
// visual asset (at most 4096 on the long side, even, at least 16; fps 1..60).
Result<Json> add_imported_assets(std::string_view project_id, std::uint64_t expected_revision,
                                 const std::vector<Json>& records, bool fit_canvas);

// "rename_asset" sets the trimmed `arguments.name` (1 to 200 characters,
// else "素材名称无效"); any other tool removes the asset with its clips, its
// captions and its use as a cover background. Fails with "需要 assetId" when
// no id was given and "素材不存在" when none matches.
Result<Json> rename_or_remove_asset(std::string_view project_id, std::uint64_t expected_revision,
                                    std::string_view reason, const std::optional<std::string>& asset_id,
                                    std::string_view tool_name, const Json& arguments);

// Appends a downloaded stock file's record unless its download was cancelled
// ("素材下载已取消"), checked under the project lock.
Result<Json> add_online_asset(std::string_view project_id, std::uint64_t expected_revision, std::string_view job_id,
                              const Json& record);

}  // namespace vantrel::store
