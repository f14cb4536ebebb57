#pragma once
// Importing media files into a project: each file is probed, all records are
// committed in one store transaction, then videos get thumbnails and audio
// gets waveforms. Files are not copied.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::media {

// The updated project document. Fails with "一次最多导入 100 个素材" before
// probing anything, with the first probe error (nothing added), or with the
// store's error. Picture failures are dropped. Announces "project-changed".
Task<Result<Json>> import_asset_files(std::string project_id, std::uint64_t expected_revision,
                                      std::vector<std::filesystem::path> paths, bool fit_canvas);

// import_asset_files with the canvas fitted, reported as the feature "import".
Task<Result<Json>> import_assets_tracked(std::string project_id, std::uint64_t expected_revision,
                                         std::vector<std::filesystem::path> paths);

// The first record whose `path` text names `path`, compared component by
// component (repeated and trailing separators and inner "." do not count).
const Json* find_entry_by_path(const Json& records, const std::filesystem::path& path);

}  // namespace vantrel::media
