/*
 * Resolves paths against the source directory fixed at compile time.
 */
#include "tests/support/source_tree.h"

namespace vantrel::testing {

std::filesystem::path source_tree_path(std::string_view relative) {
    return std::filesystem::path(VANTREL_SOURCE_DIR) / relative;
}

}  // namespace vantrel::testing
