#pragma once
// Showing a finished export or an asset's file in the file manager.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::desktop {

// "素材或导出文件已不存在" when nothing is at `path`; the opener's error when it
// cannot start; "文件管理器无法显示该文件" when it ended without success.
// Waits for the opener: call it on the blocking pool.
Result<void> reveal_in_file_manager(const std::filesystem::path& path);

// The `path` text of the project's asset, with the lookups' own messages.
// Blocks.
Result<std::string> find_asset_path(std::string_view project_id, std::string_view asset_id);

// Only the output of an export job that is "done" may be shown
// ("只可打开已完成的导出"). Blocks.
Result<void> reveal_finished_export(const std::string& path);

}  // namespace vantrel::desktop
