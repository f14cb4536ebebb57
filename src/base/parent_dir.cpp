/*
 * Finds the parent from the path's text alone.
 */
#include "base/parent_dir.h"

#include <string>

namespace vantrel {

Result<std::filesystem::path> require_parent_dir(const std::filesystem::path& path, std::string_view message) {
    std::filesystem::path parent = path.parent_path();
    // The root is its own parent, so the empty test alone would accept "/".
    if (parent.empty() || !path.has_relative_path()) return Error(std::string(message));
    return parent;
}

}  // namespace vantrel
