/*
 * Tests the two ways of bringing media into a project. import_video creates a project from one
 * file and puts the whole clip on the timeline, while import_assets adds files to an existing
 * project and leaves its timeline empty. The tests read the stored document or the returned one
 * and use its revision to tell how far a call got.
 */
#include <gtest/gtest.h>

#include "store/data_directory.h"
#include "store/project_creation.h"
#include "store/project_document.h"
#include "store/single_source.h"
#include "tests/support/media_files.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {
namespace fs = std::filesystem;
using namespace testing;

class MediaImportTools : public ::testing::Test {
protected:
    void SetUp() override { MUST(store::ensure_data_directory()); }

    // The one project of the data directory.
    Json only_project() {
        const Json projects = MUST(call_tool("list_projects", Json::object()));
        EXPECT_EQ(projects.size(), 1u);
        return projects.empty() ? Json() : MUST(store::read_project_document(projects[0]["id"].get<std::string>()));
    }

    TempHome home;
};

TEST_F(MediaImportTools, ImportVideoMakesAProjectShowingTheWholeFile) {
    const fs::path file = make_video_clip(home.root() / "interview.take.2.mkv", tone_clip(2));
    const Json document = MUST(call_tool("import_video", Json{{"path", file.string()}}));

    // Creation gives revision 1, and adding the asset and then the timeline raise it to 3.
    EXPECT_EQ(document["revision"], 3u);
    // Only the last extension is dropped, so the other dots of the file name stay in the project
    // name.
    EXPECT_EQ(document["name"], "interview.take.2");
    EXPECT_EQ(document["lastAction"], "创建时间轴");
    const Json& asset = document["assets"][0];
    const Json& clips = document["timeline"]["clips"];
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0]["assetId"], asset["id"]);
    EXPECT_EQ(clips[0]["trackId"], "v1");
    EXPECT_EQ(clips[0]["label"], asset["name"]);
    EXPECT_EQ(to_compact_json(clips[0]["in"]), "0");
    // Compared with the measured duration, not with 2.0, because the length of the encoded file
    // may differ slightly from the length asked for.
    EXPECT_EQ(clips[0]["out"], asset["duration"]);
    EXPECT_NEAR(asset["duration"].get<double>(), 2.0, 0.05);
    EXPECT_TRUE(store::is_simple_timeline(document));
}

// The project is created before the file is read, and a failed read does not undo that. What
// remains is a project at revision 1 with the file's name and no assets.
TEST_F(MediaImportTools, ImportVideoOfAnUnreadableFileLeavesTheEmptyProject) {
    const fs::path file = home.root() / "broken.mp4";
    vantrel::testing::write_text(file, "not a video");
    EXPECT_FALSE(call_tool("import_video", Json{{"path", file.string()}}).ok());
    const Json left = only_project();
    EXPECT_EQ(left["name"], "broken");
    EXPECT_EQ(left["revision"], 1u);
    EXPECT_TRUE(left["assets"].empty());
}

// The rows go through the checks in turn: a missing revision, missing paths, a path that is not a
// string, and a wrong revision. In the third row the first path is valid, but one bad entry
// refuses the whole call.
TEST_F(MediaImportTools, ImportAssetsChecksItsArgumentsFirst) {
    const fs::path file = make_video_clip(home.root() / "clip.mkv", tone_clip(1));
    const std::string project = MUST(store::create_project("Import"))["id"].get<std::string>();
    struct Case {
        Json arguments;
        const char* error;
    } cases[] = {
        {Json{{"projectId", project}, {"paths", Json::array({file.string()})}}, "需要 expectedRevision"},
        {Json{{"projectId", project}, {"expectedRevision", 1u}}, "缺少数组 paths"},
        {Json{{"projectId", project}, {"expectedRevision", 1u}, {"paths", Json::array({file.string(), 7u})}},
         "素材路径无效"},
        {Json{{"projectId", project}, {"expectedRevision", 4u}, {"paths", Json::array({file.string()})}},
         "项目已被其他操作更新，请刷新后重试"},
    };
    for (const Case& c : cases) {
        const auto outcome = call_tool("import_assets", c.arguments);
        ASSERT_FALSE(outcome.ok()) << c.error;
        EXPECT_EQ(outcome.error().message(), c.error);
    }
    // Still 1, so none of the refused calls stored an asset, not even the valid path beside the
    // bad one.
    EXPECT_EQ(MUST(store::read_project_document(project))["revision"], 1u);

    // The same file with the right revision goes through, so the refusals above were not caused by
    // the file.
    const Json imported = MUST(call_tool(
        "import_assets", Json{{"projectId", project}, {"expectedRevision", 1u}, {"paths", Json::array({file.string()})}}));
    EXPECT_EQ(imported["revision"], 2u);
    ASSERT_EQ(imported["assets"].size(), 1u);
    EXPECT_EQ(imported["assets"][0]["kind"], "video");
    EXPECT_TRUE(imported["timeline"]["clips"].empty());
}

}  // namespace
}  // namespace vantrel::tools
