#include <gtest/gtest.h>

#include "content/caption_frames.h"
#include "content/picture_pixels.h"
#include "media/caption_frames_hook.h"
#include "media/export_job.h"
#include "media/export_job_support.h"
#include "store/data_directory.h"

namespace vantrel::content {
namespace {

namespace fs = std::filesystem;
using media::testing::make_media;
using media::testing::wait_for_job_end;
using store::testing_fixture::kProjectId;
using namespace testing;

// An exported film burns its captions in: white text in the bottom band
// while a caption is shown, the plain picture before and after it.
TEST(CaptionExport, ExportedFilmShowsCaptionsOnlyInTheirTime) {
    vantrel::testing::TempHome home;
    MUST(store::ensure_data_directory());
    register_caption_renderer();
    Json document = media::export_fixture::empty_document();
    const fs::path folder = store::testing_fixture::write_project(home, document);
    const fs::path video = folder / "blue.mp4";
    make_media({"-f", "lavfi", "-i", "color=c=0x2050a0:s=640x360:r=25:d=3", "-f", "lavfi", "-i",
                "sine=frequency=440:d=3", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                video.string()});
    Json asset = media::export_fixture::video_asset("video", 3.0);
    asset["path"] = video.string();
    asset["width"] = 640u;
    asset["height"] = 360u;
    document["assets"] = Json::array({asset});
    Json& timeline = document["timeline"];
    timeline["width"] = 640u;
    timeline["height"] = 360u;
    timeline["fps"] = 25u;
    timeline["clips"] = Json::array({media::export_fixture::clip("c1", "video", "v1", 0.0, 0.0, 3.0)});
    timeline["captions"] = Json::array({Json{{"id", "t1"}, {"start", 1.0}, {"end", 2.0}, {"text", "HELLO 字幕"}}});
    store::testing_fixture::write_project(home, document);

    const fs::path output = home.root() / "film.mp4";
    const Json job = MUST(block_on(media::start_export(kProjectId, output.string(), std::nullopt, false)));
    const Json finished = wait_for_job_end(job["id"].get<std::string>());
    ASSERT_EQ(finished["status"], "done") << to_pretty_json(finished);
    media::set_caption_frame_renderer(nullptr);

    // The caption's baseline lies at 0.93 of the height, its letters above.
    const int band_top = 300;
    const int band_bottom = 350;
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
    EXPECT_FALSE(fs::exists(folder / ("captions-" + job["id"].get<std::string>())));
}

}  // namespace
}  // namespace vantrel::content
