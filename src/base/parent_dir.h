#pragma once
// The folder a new file is to be written into.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace vantrel {

// The parent of `path`, or an error carrying exactly `message` when the path
// has none (the root, or a bare name).
Result<std::filesystem::path> require_parent_dir(const std::filesystem::path& path, std::string_view message);

}  // namespace vantrel
