#pragma once
// Path relations decided on components, never on text.

#include <filesystem>

#include "base/result.h"

namespace vantrel {

// True when the components of `base` are a prefix of those of `path`:
// "/a/bc" does not lie under "/a/b".
bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& base);

// The absolute path with every link, "." and ".." resolved; the path must exist.
Result<std::filesystem::path> canonical_path(const std::filesystem::path& path);

}  // namespace vantrel
