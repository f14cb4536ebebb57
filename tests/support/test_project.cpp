/*
 * Writes a minimal project.json below the folder named by VANTREL_HOME, and later swaps its assets
 * by reading the document back, changing one member and writing it again. The TestProject returned
 * by the first step carries the folder the second one needs. Failures are thrown, so a test stops
 * during its setup.
 */
#include "support/test_project.h"

#include <stdexcept>

#include "base/env.h"
#include "base/files.h"
#include "base/uuid.h"

namespace vantrel::testing {
namespace fs = std::filesystem;

TestProject write_test_project(const Json& assets) {
    const auto home = env_var("VANTREL_HOME");
    if (!home) throw std::logic_error("write_test_project needs a TempHome");
    // The new id names both the folder and the document's "id", so the two agree.
    TestProject project{new_uuid_v4(), {}};
    project.folder = std::filesystem::path(*home) / "projects" / project.id;
    std::filesystem::create_directories(project.folder);
    const Json document = {
        {"id", project.id},   {"name", "test"},          {"schemaVersion", 2u},
        {"revision", 1u},     {"renderRevision", 1u},    {"assets", assets},
        {"timeline", {{"width", 1920u}, {"height", 1080u}, {"fps", 30u}, {"tracks", Json::array()},
                      {"clips", Json::array()}}},
    };
    if (!write_json_atomically(project.folder / "project.json", document).ok())
        throw std::runtime_error("cannot write the test project");
    return project;
}

void set_test_project_assets(const TestProject& project, const Json& assets) {
    const fs::path file = project.folder / "project.json";
    // The whole document is reread, so its other members, the revision included, keep their
    // values.
    auto document = read_json_file(file);
    if (!document.ok()) throw std::runtime_error("cannot read the test project");
    (*document)["assets"] = assets;
    if (!write_json_atomically(file, *document).ok()) throw std::runtime_error("cannot write the test project");
}

}  // namespace vantrel::testing
