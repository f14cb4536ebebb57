#pragma once
// Finding the helper programs (FFmpeg, ffprobe, Node.js, …) by short name.
// Nothing is cached: every call looks at the environment, the settings and
// the file system again.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vantrel::media {

// In order: VANTREL_<NAME>, the settings key "<name>Path", the places beside
// the running executable (bundle first), every PATH entry, then the fixed
// folders. A candidate is accepted when it names a regular file after
// following links; it is returned as built, not made canonical.
std::optional<std::filesystem::path> find_executable(std::string_view name);

// The path, or "未找到 <name>，请在设置中选择可执行文件".
Result<std::filesystem::path> ensure_executable_found(std::optional<std::filesystem::path> found,
                                                      std::string_view name);
Result<std::filesystem::path> require_executable(std::string_view name);

// The entries of a colon-separated search path, empty ones included.
std::vector<std::filesystem::path> collect_path_list(std::string_view value);
// The entries joined with ":"; fails when an entry itself holds ":".
Result<std::string> join_path_list(const std::vector<std::filesystem::path>& entries);

}  // namespace vantrel::media
