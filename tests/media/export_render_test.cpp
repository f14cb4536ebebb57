/*
 * Builds an export command from a document with videos, a still, an animation and captions, runs
 * it in FFmpeg and probes the resulting file. Pixels are not looked at; what counts is that the
 * command runs, reports its progress and yields the expected streams and length.
 */
#include <gtest/gtest.h>

#include "base/process.h"
#include "base/runtime.h"
#include "media/export_command.h"
#include "tests/support/caption_pictures.h"
#include "tests/support/media_files.h"
#include "tests/support/media_probe.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/temp_home.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;

using namespace testing;

// The built list is a working FFmpeg command: a video with sound, a still
// picture, an animation's frame sequence on a second track and a caption
// picture, rendered on a small canvas to the timeline's length.
TEST(ExportRender, BuiltListRendersTheTimelineWithFFmpeg) {
    TempDir dir;
    Json document = with_two_clips(testing::empty_document(), dir.path(), 2.0);
    const fs::path frames = dir.path() / "mg";
    fs::create_directories(frames);
    // Fifteen frames at 30 fps last 0.5 s, matching the duration and frame count recorded for the
    // asset and the length of its clip.
    make_media({"-f", "lavfi", "-i", "testsrc2=s=64x48:r=30", "-frames:v", "15", "-start_number", "0",
                (frames / "frame-%06d.png").string()});
    document["assets"].push_back(testing::animation_asset("mg", frames, 30u, 0.5, 15u));
    Json& timeline = document["timeline"];
    timeline["tracks"].push_back(testing::track("v2", "video"));
    Json animation = testing::clip("c3", "mg", "v2", 0.5, 0.0, 0.5);
    animation["scale"] = 0.5;
    animation["x"] = 0.25;
    timeline["clips"].push_back(animation);
    const auto captions = MUST(draw_test_captions(timeline, dir.path() / "captions"));
    // Without this check the export could pass with no caption in it.
    ASSERT_TRUE(captions.has_value());

    const fs::path output = dir.path() / "film.mp4";
    std::vector<std::string> args = MUST(build_export_command(document, "libx264", output.string(), captions));
    const auto ran = MUST(block_on(run_process(ProcessSpec{.program = "ffmpeg", .args = std::move(args)})));
    ASSERT_TRUE(ran.status.success()) << ran.stderr_bytes;
    // The progress report has to arrive on stdout, with the log kept apart on stderr.
    EXPECT_NE(ran.stdout_bytes.find("progress=end"), std::string::npos);

    const Json probed = ffprobe_json(output);
    // Two clips of 2 s make 4 s; the animation lies within them and adds nothing. The tolerance
    // covers audio packets that do not end exactly there.
    EXPECT_NEAR(std::stod(probed["format"]["duration"].get<std::string>()), 4.0, 0.1);
    EXPECT_EQ(probed["streams"][0]["codec_name"], "h264");
    EXPECT_EQ(probed["streams"][0]["width"], 160);
    EXPECT_EQ(probed["streams"][1]["codec_name"], "aac");
}

}  // namespace
}  // namespace vantrel::media
