/*
 * Exports a three-second film with one caption and counts whitish pixels in decoded frames to see
 * when the caption is drawn. The caption renderer is registered first, then the project document
 * is written, the export job is started and waited for, and frames are read back from the finished
 * film. The renderer is set through a global call, so it is taken out again once the job has
 * ended.
 */
#include <gtest/gtest.h>

#include "base/runtime.h"
#include "content/caption_frames.h"
#include "media/caption_frames_hook.h"
#include "media/export_job.h"
#include "store/data_directory.h"
#include "tests/support/media_files.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/store/job_records.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::content {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// An exported film burns its captions in: white text in the bottom band
// while a caption is shown, the plain picture before and after it.
TEST(CaptionExport, ExportedFilmShowsCaptionsOnlyInTheirTime) {
    vantrel::testing::TempHome home;
    MUST(store::ensure_data_directory());
    register_caption_renderer();
    Json document = testing::empty_document();
    // The project is written twice: first empty, to get the folder that the video goes into, and
    // again with the asset, clip and caption in place, before the export that refers to it by id.
    const fs::path folder = testing::write_project(home, document);
    const fs::path video =
        make_video_clip(folder / "blue.mp4", {.size = "640x360", .seconds = 3.0, .picture = "color=c=0x2050a0",
                                              .output_options = {"-pix_fmt", "yuv420p", "-shortest"}});
    Json asset = testing::video_asset("video", 3.0);
    asset["path"] = video.string();
    asset["width"] = 640u;
    asset["height"] = 360u;
    document["assets"] = Json::array({asset});
    Json& timeline = document["timeline"];
    timeline["width"] = 640u;
    timeline["height"] = 360u;
    timeline["fps"] = 25u;
    timeline["clips"] = Json::array({testing::clip("c1", "video", "v1", 0.0, 0.0, 3.0)});
    timeline["captions"] = Json::array({Json{{"id", "t1"}, {"start", 1.0}, {"end", 2.0}, {"text", "HELLO 字幕"}}});
    testing::write_project(home, document);

    const fs::path output = home.root() / "film.mp4";
    const Json job = MUST(block_on(media::start_export(kProjectId, output.string(), std::nullopt, false)));
    const Json finished = wait_for_job_end(job["id"].get<std::string>());
    ASSERT_EQ(finished["status"], "done") << to_pretty_json(finished);
    media::set_caption_frame_renderer(nullptr);

    // The caption's baseline lies at 0.93 of the height, its letters above.
    const int band_top = 300;
    const int band_bottom = 350;
    // These times are the middles of the seconds before, during and after the caption, which runs
    // from 1.0 to 2.0, well away from its edges.
    for (const double seconds : {0.5, 1.5, 2.5}) {
        SCOPED_TRACE(seconds);
        const Picture frame = decode_picture(output, 640, 360, seconds);
        const bool shown = seconds == 1.5;
        const std::size_t band = frame.count_in_rows(band_top, band_bottom, is_whitish);
        if (shown) {
            EXPECT_GT(band, 60u);
        } else {
            EXPECT_EQ(band, 0u);
        }
        EXPECT_EQ(frame.count_in_rows(0, band_top - 10, is_whitish), 0u);
    }
    // Once the job is done, no folder of caption pictures named after it may remain in the
    // project.
    EXPECT_FALSE(fs::exists(folder / ("captions-" + job["id"].get<std::string>())));
}

}  // namespace
}  // namespace vantrel::content
