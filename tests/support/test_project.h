#pragma once
// A project document written straight into the test data directory's
// projects folder, for code that only reads projects. Needs a TempHome.

#include <filesystem>
#include <string>

#include "base/json.h"

namespace vantrel::testing {

struct TestProject {
    std::string id;
    std::filesystem::path folder;
};

// data/projects/<new id>/project.json with the given assets and an empty
// timeline, schema 2, revision 1.
TestProject write_test_project(const Json& assets);

// Replaces the document's assets, for assets whose paths lie in its folder.
void set_test_project_assets(const TestProject& project, const Json& assets);

}  // namespace vantrel::testing
