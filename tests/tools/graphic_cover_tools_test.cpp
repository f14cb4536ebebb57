/*
 * Tests create_graphic and capture_cover_frame on a small stored project. Both tools write PNG
 * files into the project folder, so the tests look at the files as well as at the returned JSON.
 * create_graphic adds an asset and raises the revision; capture_cover_frame leaves the revision as
 * it was. The fixture registers the caption renderer before each test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include "content/caption_frames.h"
#include "media/caption_frames_hook.h"
#include "store/data_directory.h"
#include "tests/support/media_probe.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {

namespace fs = std::filesystem;
using testing::ffprobe_json;
using testing::kProjectId;

using testing::call_tool;

std::size_t entries_starting(const fs::path& folder, const std::string& prefix) {
    std::size_t count = 0;
    // Iterating a missing folder would throw, so a folder that was never created counts as zero
    // entries.
    if (!fs::exists(folder)) return 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.path().filename().string().starts_with(prefix) ? 1 : 0;
    return count;
}

// A 160 × 120 project of 4 s with a caption from 1 s to 4 s, at revision 1.
class GraphicCoverTools : public ::testing::Test {
public:
    testing::TempHome home;
    fs::path folder;

    void SetUp() override {
        MUST(store::ensure_data_directory());
        const Json empty = testing::empty_document();
        // Written twice because the clips need the project's folder, which is known only after the
        // first write. The second write stores the document that the tests use.
        folder = testing::write_project(home, empty);
        testing::write_project(home, testing::with_two_clips(empty, folder, 2.0));
        content::register_caption_renderer();
    }
    // The renderer is set through a process-wide hook, so it is cleared here to keep it from
    // reaching later tests.
    void TearDown() override { media::set_caption_frame_renderer(nullptr); }
};

// The rows fix the order of the checks: for create_graphic first expectedRevision, then template,
// then text. A revision of 1.0 is refused like a missing one, so it has to be an integer, and
// seconds given as a string is not converted.
TEST_F(GraphicCoverTools, ArgumentsAreReadInOrder) {
    const struct {
        const char* tool;
        Json arguments;
        const char* message;
    } cases[] = {
        {"create_graphic", Json{{"projectId", kProjectId}}, "需要 expectedRevision"},
        {"create_graphic", Json{{"projectId", kProjectId}, {"expectedRevision", 1.0}, {"template", "title"}},
         "需要 expectedRevision"},
        {"create_graphic", Json{{"projectId", kProjectId}, {"expectedRevision", 1u}, {"text", "Hi"}},
         "缺少字段 template"},
        {"create_graphic", Json{{"projectId", kProjectId}, {"expectedRevision", 1u}, {"template", "title"}},
         "缺少字段 text"},
        {"capture_cover_frame", Json{{"projectId", kProjectId}, {"seconds", 1.0}}, "需要 expectedRevision"},
        {"capture_cover_frame", Json{{"projectId", kProjectId}, {"expectedRevision", 1u}, {"seconds", "1"}},
         "无效数值 seconds"},
    };
    for (const auto& test_case : cases) {
        // Several rows share a tool name, so the trace prints the arguments to tell which one
        // failed.
        SCOPED_TRACE(to_compact_json(test_case.arguments));
        const auto result = call_tool(test_case.tool, test_case.arguments);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), test_case.message);
    }
}

TEST_F(GraphicCoverTools, CreateGraphicStoresACanvasSizedPicture) {
    const Json result = MUST(call_tool("create_graphic", Json{{"projectId", kProjectId},
                                                         {"expectedRevision", 1u},
                                                         {"template", "lower-third"},
                                                         {"text", "第一章"}}));
    const std::string id = result["asset"]["id"].get<std::string>();
    // The file name is built from the id of the new asset, which ties the picture on disk to the
    // record in the project.
    const fs::path png = folder / "generated" / ("graphic-" + id + ".png");
    const Json stream = ffprobe_json(png)["streams"][0];
    EXPECT_EQ(stream["width"], 160);
    EXPECT_EQ(stream["height"], 120);
    EXPECT_EQ(result["project"]["assets"].back()["id"], id);
    EXPECT_EQ(result["project"]["revision"], 2u);

    // The first call moved the project to revision 2, so expecting 1 again is out of date.
    const auto stale = call_tool("create_graphic", Json{{"projectId", kProjectId},
                                                   {"expectedRevision", 1u},
                                                   {"template", "title"},
                                                   {"text", "第二章"}});
    ASSERT_FALSE(stale.ok());
    EXPECT_EQ(stale.error().message(), "项目版本已改变");
    // Just the first picture is there: the refused call left no file in the folder.
    EXPECT_EQ(entries_starting(folder / "generated", "graphic-"), 1u);
}

TEST_F(GraphicCoverTools, CaptureCoverFrameKeepsOnlyTheFrame) {
    const Json frame = MUST(call_tool("capture_cover_frame",
                                 Json{{"projectId", kProjectId}, {"expectedRevision", 1u}, {"seconds", 1.0}}));
    EXPECT_EQ(frame["kind"], "frame");
    EXPECT_TRUE(json_values_equal(frame["seconds"], Json(1.0)));
    // Still revision 1: taking a frame does not count as an edit of the project, unlike
    // create_graphic above.
    EXPECT_TRUE(json_values_equal(frame["revision"], Json(1u)));
    const fs::path png = folder / ("cover-frame-" + frame["id"].get<std::string>() + ".png");
    EXPECT_EQ(ffprobe_json(png)["streams"][0]["width"], 160);
    // No cover-capture- entry may stay behind; the single cover-frame- file is the one result.
    EXPECT_EQ(entries_starting(folder, "cover-capture-"), 0u);
    EXPECT_EQ(entries_starting(folder, "cover-frame-"), 1u);
}

}  // namespace
}  // namespace vantrel::tools
