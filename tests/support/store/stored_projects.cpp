/*
 * Writes and reads project.json directly, without the store's edits. Each write goes through
 * write_document. A project is placed either by the TempHome passed in or by VANTREL_HOME; the
 * TestProject returned in the second case carries the folder that later rewrites need. Rewriting
 * does not raise the revision: the document is stored just as given.
 */
#include "tests/support/store/stored_projects.h"

#include <stdexcept>

#include "base/env.h"
#include "base/files.h"
#include "base/result.h"
#include "base/uuid.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace fs = std::filesystem;
namespace {

// Renamed over the old file as the store writes it: readers that remember a
// document by its file's inode see the change even within one clock tick.
fs::path write_document(const fs::path& directory, const Json& document) {
    fs::create_directories(directory);
    // The temporary file sits in the same folder because a rename replaces its target in one step
    // only within one file system. Readers find the old document or the new one, never half of
    // one.
    const fs::path written = directory / "project.json.writing";
    write_text(written, to_pretty_json(document));
    fs::rename(written, directory / "project.json");
    return directory;
}

}  // namespace

fs::path projects_root(const TempHome& home) { return home.data_dir() / "projects"; }

fs::path write_project(const TempHome& home, const Json& document, std::string folder) {
    // Without a folder name the id serves, and a document without an id goes under kProjectId.
    if (folder.empty()) folder = document.value("id", std::string(kProjectId));
    return write_document(projects_root(home) / folder, document);
}

Json read_stored_document(const fs::path& directory) { return MUST(read_json_file(directory / "project.json")); }

TestProject write_test_project(const Json& assets) {
    // The home comes from the environment, so callers need not pass their TempHome. With the
    // variable unset this throws before anything is written.
    const auto home = env_var("VANTREL_HOME");
    if (!home) throw std::logic_error("write_test_project needs a TempHome");
    const std::string id = new_uuid_v4();
    // There is no "history" and no track here, which is enough for reading;
    // write_editable_test_project adds both.
    const Json document = {
        {"id", id},           {"name", "test"},          {"schemaVersion", 2u},
        {"revision", 1u},     {"renderRevision", 1u},    {"assets", assets},
        {"timeline", {{"width", 1920u}, {"height", 1080u}, {"fps", 30u}, {"tracks", Json::array()},
                      {"clips", Json::array()}}},
    };
    return TestProject{id, write_document(fs::path(*home) / "projects" / id, document)};
}

TestProject write_editable_test_project(const Json& assets) {
    TestProject project = write_test_project(assets);
    // The document is read back and stored a second time under the same id and folder, still at
    // revision 1.
    Json document = read_stored_document(project.folder);
    document["history"] = Json::array();
    document["timeline"]["tracks"] = Json::array({track("v1", "video")});
    write_document(project.folder, document);
    return project;
}

void set_test_project_assets(const TestProject& project, const Json& assets) {
    // Only the assets change; clips that name a dropped asset stay as they are.
    Json document = read_stored_document(project.folder);
    document["assets"] = assets;
    write_document(project.folder, document);
}

void write_test_project_document(const TestProject& project, const Json& document) {
    write_document(project.folder, document);
}

}  // namespace vantrel::testing
