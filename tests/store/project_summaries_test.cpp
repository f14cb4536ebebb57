#include "store/project_summaries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/project_listing.h"
#include "store/timeline_edits.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::store {
namespace {

namespace fs = std::filesystem;
using namespace vantrel::testing;

const Json* find_by_id(const Json& documents, const std::string& id) {
    for (const Json& document : documents)
        if (document["id"] == id) return &document;
    return nullptr;
}

// Each summary is the listed document with "history" replaced by "canUndo".
void expect_summaries_of_listing() {
    const Json listed = MUST(list_projects());
    const Json summaries = MUST(list_project_summaries());
    ASSERT_EQ(summaries.size(), listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        Json expected = listed[i];
        const bool steps = expected.contains("history") && !expected["history"].empty();
        expected.erase("history");
        expected["canUndo"] = steps;
        EXPECT_EQ(summaries[i], expected) << i;
    }
}

TEST(ProjectSummaries, FollowTheListingAcrossEditsRewritesAndRemovals) {
    TempHome home;
    const TestProject edited = write_editable_test_project();
    const TestProject rewritten = write_test_project(Json::array());
    const TestProject removed = write_editable_test_project();
    expect_summaries_of_listing();
    EXPECT_EQ((*find_by_id(MUST(list_project_summaries()), edited.id))["canUndo"], false);

    // An edit through the store: a new revision with a step to undo.
    Json timeline = (*find_by_id(MUST(list_projects()), edited.id))["timeline"];
    timeline["width"] = 1280u;
    MUST(set_timeline(edited.id, 1, "编辑时间轴", timeline));
    // Another process writes a document in place.
    Json document = read_stored_document(rewritten.folder);
    document["name"] = "renamed elsewhere";
    write_project(home, document, rewritten.folder.filename().string());
    fs::remove_all(removed.folder);

    expect_summaries_of_listing();
    const Json summaries = MUST(list_project_summaries());
    EXPECT_EQ((*find_by_id(summaries, edited.id))["canUndo"], true);
    EXPECT_EQ((*find_by_id(summaries, edited.id))["timeline"]["width"], 1280u);
    EXPECT_EQ((*find_by_id(summaries, rewritten.id))["name"], "renamed elsewhere");
    EXPECT_EQ(find_by_id(summaries, removed.id), nullptr);

    // Undone to no steps: the summary says so again.
    MUST(undo(edited.id, 2));
    expect_summaries_of_listing();
}

std::vector<std::string> ids_in_order(const Json& documents) {
    std::vector<std::string> ids;
    for (const Json& document : documents) ids.push_back(document["id"]);
    return ids;
}

// The poll leaves out what the window holds: a project known at its revision
// is named only, in its place in the order; at any other revision it is whole.
TEST(ProjectSummaries, NameOnlyTheProjectsKnownAtTheirRevision) {
    TempHome home;
    const TestProject held = write_editable_test_project();
    const TestProject other = write_editable_test_project();
    const Json whole = MUST(list_project_summaries());
    const Json revision = (*find_by_id(whole, held.id))["revision"];

    const Json known = MUST(list_project_summaries(Json{{held.id, revision}, {"unknown-id", 1u}}));
    EXPECT_EQ(ids_in_order(known), ids_in_order(whole));
    const Json* named = find_by_id(known, held.id);
    Json expected{{"id", held.id}, {"revision", revision}};
    if (const Json* updated = json_member(*find_by_id(whole, held.id), "updatedAt")) expected["updatedAt"] = *updated;
    EXPECT_EQ(*named, expected);
    EXPECT_EQ(*find_by_id(known, other.id), *find_by_id(whole, other.id));

    struct Case {
        const char* name;
        Json known;
    };
    for (const Case& test : {Case{"an older revision", Json{{held.id, revision.get<std::uint64_t>() - 1}}},
                             Case{"not an object", Json::array({held.id})}, Case{"nothing", Json()}})
        EXPECT_EQ(MUST(list_project_summaries(test.known)), whole) << test.name;

    // Edited since: the known revision is an older one.
    Json timeline = (*find_by_id(whole, held.id))["timeline"];
    timeline["width"] = 1280u;
    MUST(set_timeline(held.id, revision.get<std::uint64_t>(), "编辑时间轴", timeline));
    const Json after = MUST(list_project_summaries(Json{{held.id, revision}}));
    EXPECT_EQ((*find_by_id(after, held.id))["timeline"]["width"], 1280u);
}

}  // namespace
}  // namespace vantrel::store
