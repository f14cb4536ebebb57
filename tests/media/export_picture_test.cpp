// What the export graph draws, looked at pixel by pixel in real FFmpeg
// output: transparency, fades, and how close the picture stays to its source.

#include <gtest/gtest.h>

#include <regex>

#include "base/process.h"
#include "base/runtime.h"
#include "media/export_command.h"
#include "tests/support/media_files.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/temp_home.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;

using namespace testing;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// A 160 × 120 canvas at 25 fps with no clips yet.
Json small_canvas() {
    Json document = empty_document();
    document["timeline"]["width"] = static_cast<unsigned>(kWidth);
    document["timeline"]["height"] = static_cast<unsigned>(kHeight);
    document["timeline"]["fps"] = 25u;
    return document;
}

Json clip_asset(const std::string& id, const fs::path& file, const char* kind, double duration) {
    return asset_record({.id = id, .kind = kind, .path = file.string(), .duration = duration,
                         .width = static_cast<unsigned>(kWidth), .height = static_cast<unsigned>(kHeight),
                         .fps = 25.0, .has_audio = false});
}

void run_ffmpeg(std::vector<std::string> args) {
    const auto ran = MUST(block_on(run_process(ProcessSpec{.program = "ffmpeg", .args = std::move(args)})));
    ASSERT_TRUE(ran.status.success()) << ran.stderr_bytes;
}

fs::path export_to(const Json& document, const fs::path& output) {
    run_ffmpeg(MUST(build_export_command(document, "libx264", output.string(), std::nullopt)));
    return output;
}

bool near(const unsigned char* rgba, int r, int g, int b) {
    return std::abs(rgba[0] - r) < 40 && std::abs(rgba[1] - g) < 40 && std::abs(rgba[2] - b) < 40;
}

// The average PSNR of `file` against `reference`, as FFmpeg's psnr filter
// reports it.
double psnr_against(const fs::path& file, const fs::path& reference) {
    const auto ran = MUST(block_on(run_process(ProcessSpec{
        .program = "ffmpeg",
        .args = {"-v", "info", "-nostats", "-i", file.string(), "-i", reference.string(), "-lavfi", "[0:v][1:v]psnr",
                 "-f", "null", "-"}})));
    EXPECT_TRUE(ran.status.success()) << ran.stderr_bytes;
    std::smatch match;
    const std::regex average("average:([0-9.]+)");
    if (!std::regex_search(ran.stderr_bytes, match, average)) {
        ADD_FAILURE() << "no PSNR in: " << ran.stderr_bytes;
        return 0;
    }
    return std::stod(match[1].str());
}

TEST(ExportPicture, TransparentPartOfAnImageShowsTheVideoBelow) {
    TempDir dir;
    const fs::path red = make_video_clip(dir.path() / "red.mp4",
                                         {.size = "160x120", .picture = "color=c=red", .sound = ""});
    // Left half transparent, right half opaque blue.
    const fs::path half = make_image(dir.path() / "half.png",
                                     "color=c=blue:s=160x120,format=rgba,geq=r=0:g=0:b=255:a='if(lt(X,W/2),0,255)'");
    Json document = small_canvas();
    document["assets"] = Json::array({clip_asset("red", red, "video", 2.0), clip_asset("half", half, "image", 0)});
    document["timeline"]["tracks"].push_back(track("v2", "video"));
    document["timeline"]["clips"] =
        Json::array({clip("c1", "red", "v1", 0.0, 0.0, 1.0), clip("c2", "half", "v2", 0.0, 0.0, 1.0)});

    const Picture frame = decode_picture(export_to(document, dir.path() / "out.mp4"), kWidth, kHeight, 0.5);
    EXPECT_TRUE(near(frame.pixel(20, 60), 255, 0, 0)) << "left half should show the red video";
    EXPECT_TRUE(near(frame.pixel(140, 60), 0, 0, 255)) << "right half should show the blue image";
}

TEST(ExportPicture, FadeInStartsFromBlack) {
    TempDir dir;
    const fs::path white = make_video_clip(dir.path() / "white.mp4",
                                           {.size = "160x120", .picture = "color=c=white", .sound = ""});
    Json document = small_canvas();
    document["assets"] = Json::array({clip_asset("white", white, "video", 2.0)});
    Json faded = clip("c1", "white", "v1", 0.0, 0.0, 2.0);
    faded["fadeIn"] = 1.0;
    document["timeline"]["clips"] = Json::array({faded});

    const fs::path output = export_to(document, dir.path() / "out.mp4");
    const Picture first = decode_picture(output, kWidth, kHeight);
    EXPECT_TRUE(near(first.pixel(80, 60), 0, 0, 0)) << "the first frame of a fade-in is black";
    const Picture later = decode_picture(output, kWidth, kHeight, 1.5);
    EXPECT_TRUE(near(later.pixel(80, 60), 255, 255, 255)) << "after the fade the clip shows fully";
}

// The same timeline drawn through RGBA, as the graph once did, for comparison
// on this machine's FFmpeg.
std::vector<std::string> through_rgba(std::vector<std::string> args) {
    for (std::string& arg : args) {
        for (std::size_t at = arg.find("format=yuva420p"); at != std::string::npos;
             at = arg.find("format=yuva420p", at))
            arg.replace(at, 15, "format=rgba");
    }
    return args;
}

TEST(ExportPicture, StaysAtLeastAsCloseToTheSourceAsAnRgbaGraph) {
    TempDir dir;
    const fs::path source = make_video_clip(dir.path() / "source.mp4", {.size = "160x120",
                                                                       .picture = "testsrc2",
                                                                       .sound = "",
                                                                       .video_codec = "libx264",
                                                                       .output_options = {"-crf", "0", "-pix_fmt", "yuv420p"}});
    Json document = small_canvas();
    document["assets"] = Json::array({clip_asset("source", source, "video", 2.0)});
    document["timeline"]["clips"] = Json::array({clip("c1", "source", "v1", 0.0, 0.0, 2.0)});

    const fs::path yuv = export_to(document, dir.path() / "yuv.mp4");
    const fs::path rgb = dir.path() / "rgb.mp4";
    run_ffmpeg(through_rgba(MUST(build_export_command(document, "libx264", rgb.string(), std::nullopt))));
    EXPECT_GE(psnr_against(yuv, source), psnr_against(rgb, source));
}

}  // namespace
}  // namespace vantrel::media
