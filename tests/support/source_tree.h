#pragma once
// Files of the checkout that tests read as they are committed.

#include <filesystem>
#include <string_view>

namespace vantrel::testing {

// `relative` inside the source tree, e.g. "motion/catalog.json".
std::filesystem::path source_tree_path(std::string_view relative);

}  // namespace vantrel::testing
