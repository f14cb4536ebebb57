/*
 * Compares text from a test, byte for byte, with a file in the source tree, or rewrites that file
 * in update mode. expect_matches_golden adds the golden folder to the name and leaves the work to
 * expect_matches_golden_file.
 */
#include "tests/support/golden_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/env.h"
#include "base/files.h"
#include "tests/support/json_keys.h"
#include "tests/support/source_tree.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {

std::filesystem::path golden_file_path(const std::string& file_name) {
    return source_tree_path("tests/tools/golden/" + file_name);
}

std::vector<std::string> golden_catalogue_tool_names() {
    return entry_names(MUST(read_json_file(golden_file_path("tool_catalog.json"))));
}

void expect_matches_golden(const std::string& file_name, const std::string& actual) {
    expect_matches_golden_file("tests/tools/golden/" + file_name, actual);
}

void expect_matches_golden_file(const std::string& relative_path, const std::string& actual) {
    const auto path = source_tree_path(relative_path);
    const std::string file_name = path.filename().string();
    // Decided before the existence check, so an update run does not need the file to be there; it
    // compares nothing.
    if (env_var("VANTREL_UPDATE_GOLDEN") == "1") {
        write_text(path, actual);
        return;
    }
    // A fatal assertion leaves this function, not the calling test, which goes on.
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing; run with VANTREL_UPDATE_GOLDEN=1";
    const std::string expected = read_text(path);
    // A mismatch reports the two sizes; EXPECT_EQ would print both texts in full.
    EXPECT_TRUE(expected == actual) << file_name << " differs from the actual output (" << actual.size()
                                    << " bytes, expected " << expected.size()
                                    << "); rerun with VANTREL_UPDATE_GOLDEN=1 and review the diff";
}

}  // namespace vantrel::testing
