#pragma once
// Covers leaving the program as PNG files, never into the data directory,
// never over a file the project imported, and never over a file that changed
// while the cover was drawn. Blocking (rendering): async callers run these
// on the blocking pool.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "media/export_commit.h"

namespace vantrel::cover {

// Renders `cover` into the absolute PNG path `target`: a new file, or, when
// `allow_replace`, also the regular file already there. Checks in order: the
// project document, the target's form ("封面需导出到绝对路径的 PNG 文件", also
// for a text holding a NUL, which the system would cut short), its folder
// resolved through links, the project's asset files ("不能覆盖项目中的原始素材"),
// the data directory ("请选择项目数据目录之外的导出位置"), what is there now
// ("目标文件已存在，请选择新文件名"), then the rendering. Result {output}: the
// resolved target.
Result<Json> export_cover(std::string_view project_id, const Json& cover, std::string_view target,
                          bool allow_replace);

// Writes each requested size of `group` (size keys, 1 to 8, each once) as
// "WxH.png" into a new folder "<name>-封面-<8>" in `output_directory`; the
// first failure removes the folder whole. Result {output, outputs}.
Result<Json> export_cover_group(std::string_view project_id, const Json& group, const std::vector<std::string>& sizes,
                                std::string_view output_directory);

// The size keys a caller asks for: a JSON array of texts, else "导出尺寸无效"
// over what was wrong with it.
Result<std::vector<std::string>> export_sizes_from_json(const Json& sizes);

// The rendered PNG written beside the target as .vantrel-cover-<uuid>.png and
// committed over `target`; the temporary name is gone afterwards either way.
Result<Json> finish_cover_export(std::string_view png, const std::filesystem::path& folder,
                                 const std::filesystem::path& target,
                                 const std::optional<media::ExpectedTarget>& expected);

}  // namespace vantrel::cover
