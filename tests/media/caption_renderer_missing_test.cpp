// A process that never registered the caption renderer must not drop
// captions silently: exports and frame captures of a timeline with any
// caption fail, and timelines without captions go on as before.

#include <gtest/gtest.h>

#include "base/runtime.h"
#include "media/caption_frames_hook.h"
#include "media/export_job.h"
#include "media/timeline_frame.h"
#include "store/data_directory.h"
#include "tests/support/media_probe.h"
#include "tests/support/store/job_records.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;

using namespace testing;

// Expected word for word from the hook itself, from an export job and from a frame capture, so the
// message has to pass through the last two unchanged.
constexpr std::string_view kNoRenderer = "字幕渲染器未注册，无法绘制字幕";

// Finds files whose full names the cases do not know. Only direct entries are looked at, and the
// folder must exist, because the iterator throws otherwise.
bool has_entry_starting(const fs::path& folder, const std::string& prefix) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix)) return true;
    return false;
}

TEST(CaptionFramesWithoutRenderer, AnyCaptionFailsAndNoCaptionDrawsNothing) {
    // The renderer is a setting of the whole process, so it is cleared here in case something
    // registered one earlier.
    set_caption_frame_renderer(nullptr);
    // The presence of an entry decides, not whether it would be seen: a caption without text
    // fails, and so does one starting at 50 seconds in a timeline that has no clips. A "captions"
    // member that is not a list counts as no captions.
    const struct {
        const char* name;
        Json captions;  // null: no member
        bool fails;
    } cases[] = {
        {"no captions member", nullptr, false},
        {"captions not a list", "字幕", false},
        {"empty list", Json::array(), false},
        {"caption without text", Json::array({Json::object()}), true},
        {"caption after the end", Json::array({Json{{"start", 50.0}, {"end", 60.0}, {"text", "晚了"}}}), true},
    };
    const TempDir dir;
    for (const auto& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        Json timeline = Json{{"width", 160u}, {"height", 120u}, {"clips", Json::array()}};
        // Null in the table means that the member is left out of the timeline, not that it is set
        // to null.
        if (!test_case.captions.is_null()) timeline["captions"] = test_case.captions;
        const auto drawn = render_caption_frames(timeline, dir.path() / "captions");
        if (test_case.fails) {
            ASSERT_FALSE(drawn.ok());
            EXPECT_EQ(drawn.error().message(), kNoRenderer);
        } else {
            ASSERT_TRUE(drawn.ok()) << drawn.error().message();
            // Success without a value tells the caller that there is nothing to lay over the
            // picture.
            EXPECT_FALSE(drawn->has_value());
        }
        // Neither outcome may create the folder. The rounds share this path, so a folder left by
        // one would also fail the later ones.
        EXPECT_FALSE(fs::exists(dir.path() / "captions"));
    }
}

// One second of picture and sound, two of a still picture, and a caption.
class WithoutCaptionRenderer : public ::testing::Test {
public:
    TempHome home;
    fs::path project_folder;
    fs::path out_dir = home.root() / "out";
    Json document;

    void SetUp() override {
        // Cleared before each case, so the result does not depend on which tests ran earlier in
        // the process.
        set_caption_frame_renderer(nullptr);
        MUST(store::ensure_data_directory());
        fs::create_directories(out_dir);
        const Json empty = testing::empty_document();
        // The empty project is written first because the clips need its folder; the second write
        // stores the document that refers to them.
        project_folder = testing::write_project(home, empty);
        document = with_two_clips(empty, project_folder, 1.0);
        testing::write_project(home, document);
    }

    // MUST covers only the start of the export. A failure during the work appears in the returned
    // job record, so the callers check its status.
    Json export_film(const fs::path& output) {
        const Json job = MUST(block_on(start_export(kProjectId, output.string(), std::nullopt, false)));
        return wait_for_job_end(job["id"].get<std::string>());
    }
};

TEST_F(WithoutCaptionRenderer, ExportWithCaptionsFailsAndWritesNoFilm) {
    const fs::path output = out_dir / "film.mp4";
    const Json finished = export_film(output);
    ASSERT_EQ(finished["status"], "error") << to_pretty_json(finished);
    EXPECT_EQ(finished["error"], kNoRenderer);
    EXPECT_FALSE(fs::exists(output));
    // Besides the film itself, neither working files in the output folder nor caption files in the
    // project folder may stay behind.
    EXPECT_FALSE(has_entry_starting(out_dir, ".vantrel-"));
    EXPECT_FALSE(has_entry_starting(project_folder, "captions-"));
}

TEST_F(WithoutCaptionRenderer, ExportWithoutCaptionsStillMakesTheFilm) {
    // Emptying the caption list is the only change from the failing case, so the captions alone
    // explain the difference.
    document["timeline"]["captions"] = Json::array();
    testing::write_project(home, document);
    const fs::path output = out_dir / "film.mp4";
    const Json finished = export_film(output);
    EXPECT_EQ(finished["status"], "done") << to_pretty_json(finished);
    // One second of video and two of the still picture make 3 seconds; the tolerance allows for
    // rounding to whole frames or audio blocks.
    EXPECT_NEAR(probed_duration(output), 3.0, 0.1);
}

TEST_F(WithoutCaptionRenderer, FrameCaptureWithCaptionsFailsAndKeepsNoPicture) {
    // No job is involved here: the error comes straight back from the call.
    const auto captured = block_on(render_timeline_frame(kProjectId, 1, 0.5));
    ASSERT_FALSE(captured.ok());
    EXPECT_EQ(captured.error().message(), kNoRenderer);
    // Neither a finished picture nor an intermediate capture may remain in the project folder
    // after the failure.
    EXPECT_FALSE(has_entry_starting(project_folder, "cover-frame-"));
    EXPECT_FALSE(has_entry_starting(project_folder, "cover-capture-"));
}

}  // namespace
}  // namespace vantrel::media
