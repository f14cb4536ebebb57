// What the export graph draws, looked at pixel by pixel in real FFmpeg
// output: transparency, fades, and how close the picture stays to its source.

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "base/process.h"
#include "base/runtime.h"
#include "media/export_command.h"
#include "tests/support/caption_pictures.h"
#include "tests/support/media_files.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/temp_home.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;

using namespace testing;

// The generated sources below have this same size, so an unscaled clip covers the whole canvas.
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

// The recorded size and rate are those of the canvas, whatever the file holds. A source with
// another rate needs its fps overwritten afterwards, and still pictures pass a duration of 0.
Json clip_asset(const std::string& id, const fs::path& file, const char* kind, double duration) {
    return asset_record({.id = id, .kind = kind, .path = file.string(), .duration = duration,
                         .width = static_cast<unsigned>(kWidth), .height = static_cast<unsigned>(kHeight),
                         .fps = 25.0, .has_audio = false});
}

// The fatal assertion needs a void function and returns from this one only, so a caller still runs
// its next statement after a failed render.
void run_ffmpeg(std::vector<std::string> args) {
    const auto ran = MUST(block_on(run_process(ProcessSpec{.program = "ffmpeg", .args = std::move(args)})));
    ASSERT_TRUE(ran.status.success()) << ran.stderr_bytes;
}

// The last argument takes drawn captions; nullopt exports without them. The output path is
// returned so that the call can be passed straight on to a decoder or a comparison.
fs::path export_to(const Json& document, const fs::path& output) {
    run_ffmpeg(MUST(build_export_command(document, "libx264", output.string(), std::nullopt)));
    return output;
}

// Pure colours shift a little through YUV conversion and lossy encoding, so a channel may be off
// by up to 39. Alpha is not looked at.
bool near(const unsigned char* rgba, int r, int g, int b) {
    return std::abs(rgba[0] - r) < 40 && std::abs(rgba[1] - g) < 40 && std::abs(rgba[2] - b) < 40;
}

// The average PSNR of `file` against `reference`, as FFmpeg's psnr filter
// reports it.
double psnr_against(const fs::path& file, const fs::path& reference) {
    // FFmpeg prints the psnr summary at the info log level, so a quieter level would leave nothing
    // to parse. The null muxer discards the pictures, since only the figures on stderr matter.
    const auto ran = MUST(block_on(run_process(ProcessSpec{
        .program = "ffmpeg",
        .args = {"-v", "info", "-nostats", "-i", file.string(), "-i", reference.string(), "-lavfi", "[0:v][1:v]psnr",
                 "-f", "null", "-"}})));
    EXPECT_TRUE(ran.status.success()) << ran.stderr_bytes;
    std::smatch match;
    const std::regex average("average:([0-9.]+)");
    // The pattern accepts digits and dots only, so a summary with "average:31.25" yields 31.25,
    // while one without a number is reported as a failure and counts as 0.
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
    // The new track comes after the existing ones, which puts the half-transparent image above the
    // red video on v1.
    document["timeline"]["tracks"].push_back(track("v2", "video"));
    document["timeline"]["clips"] =
        Json::array({clip("c1", "red", "v1", 0.0, 0.0, 1.0), clip("c2", "half", "v2", 0.0, 0.0, 1.0)});

    // The frame lies midway through the one-second clips. The columns 20 and 140 are both 60
    // pixels from the edge at 80, where compression and shared chroma samples would mix the two
    // colours.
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
    // The fade covers the first second of a two-second clip, so the frame at 1.5 s below is half a
    // second clear of it.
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
        // The search string is 15 characters long, and the search resumes where the replacement
        // begins. The new text does not contain the old, so the loop moves on to the next match
        // and ends.
        for (std::size_t at = arg.find("format=yuva420p"); at != std::string::npos;
             at = arg.find("format=yuva420p", at))
            arg.replace(at, 15, "format=rgba");
    }
    return args;
}

TEST(ExportPicture, StaysAtLeastAsCloseToTheSourceAsAnRgbaGraph) {
    TempDir dir;
    // CRF 0 in yuv420p keeps the source lossless, so it can serve as the reference for both
    // exports.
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
    // Both exports use the same document and encoder and differ only in the graph's pixel format,
    // so the gap between their PSNR values comes from that format.
    run_ffmpeg(through_rgba(MUST(build_export_command(document, "libx264", rgb.string(), std::nullopt))));
    EXPECT_GE(psnr_against(yuv, source), psnr_against(rgb, source));
}


// Renders `args` (whose last argument is the output) to lossless FFV1, so that
// equal pictures give equal frames.
fs::path render_losslessly(std::vector<std::string> args, const fs::path& output) {
    // The bound leaves out the last argument, which is the output and has no value after it.
    // Swapping the encoder takes H.264 loss out of the comparison; the list must not be empty
    // because its last element is replaced below.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "-c:v") args[i + 1] = "ffv1";
    args.back() = output.string();
    run_ffmpeg(std::move(args));
    return output;
}

// The frames of both files are the same, or as good as.
void expect_same_pictures(const fs::path& file, const fs::path& reference) {
    // With shortest=0 the comparison runs to the end of the longer file and repeats the last frame
    // of the shorter one. A missing tail of still pictures could go unnoticed this way, which is
    // why the frames are counted as well.
    const auto ran = MUST(block_on(run_process(ProcessSpec{
        .program = "ffmpeg",
        .args = {"-v", "info", "-nostats", "-i", file.string(), "-i", reference.string(), "-lavfi",
                 "[0:v][1:v]psnr=shortest=0", "-f", "null", "-"}})));
    ASSERT_TRUE(ran.status.success()) << ran.stderr_bytes;
    std::smatch match;
    // The minimum is the PSNR of the worst frame; an average would hide one wrong frame among many
    // good ones. Identical frames give "inf".
    ASSERT_TRUE(std::regex_search(ran.stderr_bytes, match, std::regex("min:([0-9.]+|inf)"))) << ran.stderr_bytes;
    if (match[1].str() != "inf") {
        // For 8-bit samples 50 dB means a mean squared error of about 0.65, which leaves room for
        // rounding but not for a shifted or missing picture.
        EXPECT_GE(std::stod(match[1].str()), 50.0) << ran.stderr_bytes;
    }
    // Counting decodes the stream instead of trusting the container's header. The printed counts
    // are compared as text, so they need no parsing.
    const auto frames_of = [](const fs::path& video) {
        const auto counted = MUST(block_on(run_process(ProcessSpec{
            .program = "ffprobe",
            .args = {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                     "stream=nb_read_frames", "-of", "csv=p=0", video.string()}})));
        return counted.stdout_bytes;
    };
    EXPECT_EQ(frames_of(file), frames_of(reference));
}

// The changes capture the test's local paths and helpers by reference, so the cases can only run
// while that test is on the stack.
struct StretchCase {
    const char* name;
    // Adds to a timeline that shows the whole source from 0 to 1 s.
    std::function<void(Json& document)> change;
};

// Stretches that one clip fills are drawn without the canvas; every other
// stretch, and the captions over them, must look exactly as on one canvas.
TEST(ExportPicture, StretchesWithoutTheCanvasDrawTheSamePictures) {
    TempDir dir;
    const fs::path source = make_video_clip(dir.path() / "source.mp4", {.size = "160x120",
                                                                       .seconds = 4.0,
                                                                       .picture = "testsrc2",
                                                                       .sound = "",
                                                                       .video_codec = "libx264",
                                                                       .output_options = {"-crf", "0", "-pix_fmt", "yuv420p"}});
    // At 12 fps on a 25 fps canvas the source frames do not line up with the output frames, so any
    // difference in how the two graphs pick frames shows. The pattern also differs from the main
    // source.
    const fs::path slow = make_video_clip(dir.path() / "slow.mp4", {.size = "160x120",
                                                                   .rate = 12,
                                                                   .seconds = 4.0,
                                                                   .picture = "testsrc",
                                                                   .sound = "",
                                                                   .video_codec = "libx264",
                                                                   .output_options = {"-crf", "0", "-pix_fmt", "yuv420p"}});
    const fs::path frames = dir.path() / "mg";
    fs::create_directories(frames);
    // Thirty RGBA frames numbered from 0 make one second at 30 fps. Columns 0 to 31 are
    // transparent, so the clip below must show through the left half.
    make_media({"-f", "lavfi", "-i", "testsrc2=s=64x48:r=30,format=rgba,geq=r='r(X,Y)':a='if(lt(X,32),0,255)'",
                "-frames:v", "30", "-start_number", "0", (frames / "frame-%06d.png").string()});
    const fs::path still = make_image(dir.path() / "still.png", "testsrc=s=80x60");

    const auto add_clip = [](Json& document, Json clip_record) {
        document["timeline"]["clips"].push_back(std::move(clip_record));
    };
    // Tracks are appended and later ones lie on top. The size check keeps a second call from
    // adding v2 twice.
    const auto on_top = [](Json& document) {
        if (document["timeline"]["tracks"].size() < 3) document["timeline"]["tracks"].push_back(track("v2", "video"));
    };
    // The last three numbers of a clip are its timeline position and its in and out points in the
    // source. In the first case c2 at 1.5 with 0.5 to 2.5 fills 1.5 to 3.5 s, leaving a gap from
    // 1.0 to 1.5 s.
    const StretchCase cases[] = {
        {"a gap between two clips", [&](Json& d) { add_clip(d, clip("c2", "source", "v1", 1.5, 0.5, 2.5)); }},
        {"a smaller picture over the clip",
         [&](Json& d) {
             on_top(d);
             d["assets"].push_back(clip_asset("still", still, "image", 0));
             add_clip(d, clip("c2", "still", "v2", 0.4, 0.0, 0.6));
         }},
        {"a scaled clip after it",
         [&](Json& d) {
             // At half size and moved sideways this clip cannot fill the picture, so the second
             // from 1.0 to 2.0 s needs the canvas around it.
             Json scaled = clip("c2", "source", "v1", 1.0, 1.0, 2.0);
             scaled["scale"] = 0.5;
             scaled["x"] = 0.2;
             add_clip(d, scaled);
         }},
        {"a fade from black after it",
         [&](Json& d) {
             // The clip covers the frame but is fully opaque only from 1.4 to 1.7 s; during the
             // fades the black behind it is part of the picture.
             Json faded = clip("c2", "source", "v1", 1.0, 1.0, 2.0);
             faded["fadeIn"] = 0.4;
             faded["fadeOut"] = 0.3;
             add_clip(d, faded);
         }},
        {"captions over every stretch",
         [&](Json& d) {
             // The caption runs from 0.5 to 2.0 s, across the end of c1, the gap from 1.0 to 1.5 s
             // and the start of c2, so it must carry on unbroken over all three stretches.
             add_clip(d, clip("c2", "source", "v1", 1.5, 0.5, 2.5));
             d["timeline"]["captions"] = Json::array(
                 {Json{{"id", "t1"}, {"start", 0.5}, {"end", 2.0}, {"text", "你好"}}});
         }},
        {"a transparent graphic over the clip",
         [&](Json& d) {
             on_top(d);
             d["assets"].push_back(animation_asset("mg", frames, 30u, 1.0, 30u));
             Json graphic = clip("c2", "mg", "v2", 0.3, 0.0, 0.5);
             graphic["scale"] = 0.5;
             add_clip(d, graphic);
         }},
        {"a filling clip that hides a picture and the clip under it",
         [&](Json& d) {
             // The clip on v3 covers 0 to 1 s and so hides both c1 and the still shown from 0.2 to
             // 0.6 s. It reads the source from 1.0 s, so showing c1 by mistake would give
             // different frames.
             on_top(d);
             d["timeline"]["tracks"].push_back(track("v3", "video"));
             d["assets"].push_back(clip_asset("still", still, "image", 0));
             add_clip(d, clip("c2", "still", "v2", 0.2, 0.0, 0.4));
             add_clip(d, clip("c3", "source", "v3", 0.0, 1.0, 2.0));
         }},
        {"a slower source and cuts off the frame grid",
         [&](Json& d) {
             // Here the positions fall between frames: c2 starts at 0.3 s in its source, 3.6
             // frames at 12 fps, and c3 ends at 3.85 s, which is 96.25 canvas frames. A short gap
             // follows before c4 at 4.0 s.
             Json slow_asset = clip_asset("slow", slow, "video", 4.0);
             slow_asset["fps"] = 12.0;
             d["assets"].push_back(slow_asset);
             add_clip(d, clip("c2", "slow", "v1", 1.0, 0.3, 2.1));
             add_clip(d, clip("c3", "source", "v1", 2.8, 2.0, 3.05));
             add_clip(d, clip("c4", "source", "v1", 4.0, 0.0, 0.52));
         }},
    };
    int case_number = 0;
    for (const StretchCase& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        // Each case draws into its own folder, so caption pictures from an earlier case cannot
        // slip into this one.
        const fs::path caption_folder = dir.path() / ("captions-" + std::to_string(++case_number));
        Json document = small_canvas();
        document["assets"] = Json::array({clip_asset("source", source, "video", 4.0)});
        document["timeline"]["clips"] = Json::array({clip("c1", "source", "v1", 0.0, 0.0, 1.0)});
        test_case.change(document);
        const auto captions = MUST(draw_test_captions(document["timeline"], caption_folder));
        // The output "-" is only a placeholder that render_losslessly replaces. Both commands get
        // the same document and caption pictures, so only the use of the canvas differs.
        const auto stretched = MUST(build_export_command(document, "libx264", "-", captions));
        const auto reference = MUST(build_export_command(document, "libx264", "-", captions, CanvasUse::everywhere));
        // Two equal commands would render equal pictures and prove nothing. The check also guards
        // the cases themselves: one with no stretch free of the canvas fails here before anything
        // is rendered.
        ASSERT_NE(stretched, reference) << "the case should leave out the canvas somewhere";
        expect_same_pictures(render_losslessly(stretched, dir.path() / "stretched.mkv"),
                             render_losslessly(reference, dir.path() / "reference.mkv"));
    }
}

}  // namespace
}  // namespace vantrel::media
