#pragma once
// Comparison with expected output kept under tests/tools/golden/. Setting
// VANTREL_UPDATE_GOLDEN=1 rewrites the file from the actual output instead,
// so a deliberate change is one run and a reviewed diff.

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::testing {

// tests/tools/golden/<file_name> in the source tree.
std::filesystem::path golden_file_path(const std::string& file_name);

// The tool names of the golden catalogue (tool_catalog.json), in its order:
// the published list, for suites that compare a server's tools with it.
std::vector<std::string> golden_catalogue_tool_names();

void expect_matches_golden(const std::string& file_name, const std::string& actual);
// The same against any file of the source tree, `path` relative to its root.
void expect_matches_golden_file(const std::string& path, const std::string& actual);

}  // namespace vantrel::testing
