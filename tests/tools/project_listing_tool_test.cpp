// The unscoped project list answers from memory for the documents that did
// not change: the same bytes as a fresh walk, fewer reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "store/project_listing.h"
#include "store/project_renaming_deletion.h"
#include "store/timeline_edits.h"
#include "tests/support/file_openings.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {

namespace fs = std::filesystem;
using namespace vantrel::testing;

// Walks the store directly instead of calling the tool, so it opens project documents itself; a
// test that counts openings has to discard those. An id that is not listed gives a null Json.
Json timeline_of(const std::string& id) {
    for (const Json& document : MUST(store::list_projects()))
        if (document["id"] == id) return document["timeline"];
    return Json();
}

// Compares the compact text, so the order of projects and members and the spelling of numbers
// count too.
void expect_tool_answers_as_fresh_walk(const char* after) {
    SCOPED_TRACE(after);
    const Json answered = MUST(call_tool("list_projects", Json::object()));
    EXPECT_EQ(to_compact_json(answered), to_compact_json(MUST(store::list_projects())));
}

TEST(ListProjectsTool, AnswersByteForByteAsTheStoreAcrossEditsRewritesDeletionsAndRemovals) {
    TempHome home;
    const TestProject edited = write_editable_test_project();
    const TestProject rewritten = write_test_project(Json::array());
    const TestProject deleted = write_editable_test_project();
    const TestProject removed = write_editable_test_project();
    expect_tool_answers_as_fresh_walk("first listing");
    // With nothing written in between, this is the call that can be answered wholly from memory.
    expect_tool_answers_as_fresh_walk("nothing changed");

    Json timeline = timeline_of(edited.id);
    timeline["width"] = 1280u;
    MUST(store::set_timeline(edited.id, 1, "编辑时间轴", timeline));
    expect_tool_answers_as_fresh_walk("an edit through the store");

    // Another process writes a document in place.
    Json document = read_stored_document(rewritten.folder);
    document["name"] = "renamed elsewhere";
    // This write does not pass through the store's editing functions, so the change can only be
    // noticed on disk.
    write_project(home, document, rewritten.folder.filename().string());
    expect_tool_answers_as_fresh_walk("a rewrite from outside");

    // One project goes through the store and the other vanishes from the disk directly; both must
    // drop out of the list.
    MUST(store::delete_project(deleted.id, 1));
    fs::remove_all(removed.folder);
    expect_tool_answers_as_fresh_walk("a deletion and a removed folder");
    const Json answered = MUST(call_tool("list_projects", Json::object()));
    // Four projects less two. The count guards against the tool and the walk agreeing on a wrong
    // list.
    ASSERT_EQ(answered.size(), 2u);

    // A folder put back under the same path is read again.
    fs::create_directories(removed.folder);
    // The folder now holds a copy of the edited project's document, so whatever was remembered for
    // this path is out of date.
    write_project(home, read_stored_document(edited.folder), removed.folder.filename().string());
    expect_tool_answers_as_fresh_walk("a folder put back");
}

TEST(ListProjectsTool, ReadsOnlyTheDocumentsWrittenSinceTheLastCall) {
    TempHome home;
    std::vector<TestProject> projects;
    std::vector<std::unique_ptr<FileOpenings>> openings;
    for (int i = 0; i < 3; ++i) {
        projects.push_back(write_editable_test_project());
        // Each watch starts after its project is written, so the creation is not counted.
        openings.push_back(std::make_unique<FileOpenings>(projects.back().folder, "project.json"));
    }
    // Taking the counts also resets them, so each result covers only the time since the previous
    // take.
    const auto take_all = [&] {
        std::vector<int> counts;
        for (auto& watch : openings) counts.push_back(watch->take());
        return counts;
    };
    MUST(call_tool("list_projects", Json::object()));
    EXPECT_EQ(take_all(), (std::vector<int>{1, 1, 1}));
    MUST(call_tool("list_projects", Json::object()));
    EXPECT_EQ(take_all(), (std::vector<int>{0, 0, 0})) << "a second call reads nothing";

    Json timeline = timeline_of(projects[1].id);
    timeline["width"] = 1280u;
    MUST(store::set_timeline(projects[1].id, 1, "编辑时间轴", timeline));
    // Discards the openings caused by timeline_of and set_timeline, leaving the next count to the
    // tool call alone.
    take_all();
    const Json answered = MUST(call_tool("list_projects", Json::object()));
    EXPECT_EQ(take_all(), (std::vector<int>{0, 1, 0})) << "only the edited project is read again";
    // The project was created second of three; the edit moved it to the front.
    EXPECT_EQ(answered[0]["id"], projects[1].id) << "newest first";
    EXPECT_EQ(answered[0]["timeline"]["width"], 1280u);
}

}  // namespace
}  // namespace vantrel::tools
