#pragma once
// Project documents written straight into the test data directory, as
// another process or an earlier version of the program would have left
// them, and read back as they are stored.

#include <filesystem>
#include <string>

#include "base/json.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {

std::filesystem::path projects_root(const TempHome& home);

// Writes `document` as <projects root>/<folder>/project.json (folder: its
// id) and returns the folder.
std::filesystem::path write_project(const TempHome& home, const Json& document, std::string folder = {});

Json read_stored_document(const std::filesystem::path& directory);

struct TestProject {
    std::string id;
    std::filesystem::path folder;
};

// A project for code that only reads projects: a new id, the given assets
// and an empty timeline, schema 2, revision 1. Needs a TempHome.
TestProject write_test_project(const Json& assets);

// The same with an empty history and a video track "v1", as a store
// transaction expects to find them.
TestProject write_editable_test_project(const Json& assets = Json::array());

// Replaces the document's assets, for assets whose paths lie in its folder.
void set_test_project_assets(const TestProject& project, const Json& assets);

// Replaces the whole stored document.
void write_test_project_document(const TestProject& project, const Json& document);

}  // namespace vantrel::testing
