/*
 * Renders single pictures out of a stored two-clip project and looks at the returned record, the
 * PNG on disk and the folders left behind. Captions are drawn by a test renderer set through a
 * hook, which notes each working folder it is given. That list shows both that captions were part
 * of a capture and that a refused request never got as far as drawing them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/runtime.h"
#include "media/caption_frames_hook.h"
#include "media/timeline_frame.h"
#include "store/data_directory.h"
#include "tests/support/caption_pictures.h"
#include "tests/support/media_probe.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;

using namespace testing;

// Global because the hook's lambda captures nothing; it outlives the fixture, so SetUp empties it
// for each test.
std::vector<fs::path> caption_folders_used;

class TimelineFrame : public ::testing::Test {
public:
    TempHome home;
    fs::path project_folder;

    void SetUp() override {
        MUST(store::ensure_data_directory());
        Json document = testing::empty_document();
        project_folder = testing::write_project(home, document);
        // Written twice on purpose: the first write yields the folder that the clips need, the
        // second stores the document with them.
        testing::write_project(home, with_two_clips(document, project_folder, 1.0));
        caption_folders_used.clear();
        set_caption_frame_renderer([](const Json& timeline, const fs::path& folder) {
            caption_folders_used.push_back(folder);
            return draw_test_captions(timeline, folder);
        });
    }
    // The hook is global too, so it is taken out again before other tests run.
    void TearDown() override { set_caption_frame_renderer(nullptr); }

    // Counts entries directly in the project folder by name prefix; it does not look into
    // subfolders.
    std::size_t entries_starting(const std::string& prefix) {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(project_folder))
            count += entry.path().filename().string().starts_with(prefix) ? 1 : 0;
        return count;
    }
};

TEST_F(TimelineFrame, CapturesOnePictureWithItsCaptionsAndCleansUp) {
    for (const double seconds : {0.0, 2.5}) {
        SCOPED_TRACE(seconds);
        const Json record = MUST(block_on(render_timeline_frame(kProjectId, 1, seconds)));
        EXPECT_EQ(record["kind"], "frame");
        EXPECT_TRUE(json_values_equal(record["seconds"], Json(seconds)));
        EXPECT_TRUE(json_values_equal(record["revision"], Json(1u)));
        const fs::path frame = project_folder / ("cover-frame-" + record["id"].get<std::string>() + ".png");
        const Json probed = ffprobe_json(frame);
        EXPECT_EQ(probed["streams"][0]["codec_name"], "png");
        EXPECT_EQ(probed["streams"][0]["width"], 160);
        EXPECT_EQ(probed["streams"][0]["height"], 120);
    }
    // One entry per capture. The working folder lies inside the project folder and is gone
    // afterwards, while both finished pictures remain.
    ASSERT_EQ(caption_folders_used.size(), 2u);
    EXPECT_EQ(caption_folders_used[0].parent_path(), project_folder);
    EXPECT_TRUE(caption_folders_used[0].filename().string().starts_with("cover-capture-"));
    EXPECT_EQ(entries_starting("cover-capture-"), 0u);
    EXPECT_EQ(entries_starting("cover-frame-"), 2u);
}

// The stored project is at revision 1, so 2 is refused as outdated. The end of the range is
// excluded: 2.5 works above, 3.0 does not here. NaN is listed because it is false in every
// ordering comparison, so a plain "below 0 or past the end" check would let it through.
TEST_F(TimelineFrame, RefusalsComeBeforeAnyFolder) {
    struct Case {
        std::uint64_t revision;
        double seconds;
        const char* message;
    } cases[] = {
        {2, 0.0, "项目已更新，请刷新后重新选帧"},
        {1, 3.0, "选帧时间需在成片范围内"},
        {1, -0.5, "选帧时间需在成片范围内"},
        {1, std::numeric_limits<double>::quiet_NaN(), "选帧时间需在成片范围内"},
        {1, std::numeric_limits<double>::infinity(), "选帧时间需在成片范围内"},
    };
    for (const Case& test_case : cases) {
        SCOPED_TRACE(test_case.seconds);
        const auto result = block_on(render_timeline_frame(kProjectId, test_case.revision, test_case.seconds));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), test_case.message);
    }
    // Checked once after all cases: no captions were drawn and neither a working folder nor a
    // picture was created.
    EXPECT_TRUE(caption_folders_used.empty());
    EXPECT_EQ(entries_starting("cover-"), 0u);
}

}  // namespace
}  // namespace vantrel::media
