/*
 * Builds an FFmpeg command line for each picture operation and runs it as a child process through
 * one helper, which fails the running test when FFmpeg exits with an error. Results travel as
 * files at the output path, except the SSIM score, which is read back from FFmpeg's log on stderr.
 */
#include "tests/e2e/desktop/frame_pictures.h"

#include <gtest/gtest.h>

#include <regex>

#include "tests/support/spawned_program.h"

namespace vantrel::testing {
namespace {

Finished ffmpeg(std::vector<std::string> args) {
    // The ssim filter logs its score at info level, so a quieter level would leave ssim_over
    // nothing to find. The -y overwrites an output left by an earlier run instead of asking.
    args.insert(args.begin(), {"-v", "info", "-nostats", "-y"});
    Finished ran = run_program(args, "/usr/bin/ffmpeg");
    EXPECT_EQ(ran.status, 0) << ran.err;
    return ran;
}

std::string crop_filter(const PixelBox& box) {
    return "crop=" + std::to_string(box.width) + ":" + std::to_string(box.height) + ":" + std::to_string(box.x) + ":" +
           std::to_string(box.y);
}

}  // namespace

void extract_frame(const std::filesystem::path& video, double seconds, const std::filesystem::path& output) {
    // Placed after -i, -ss decodes from the start and drops frames up to the time: slower than
    // seeking the input, but exact.
    ffmpeg({"-i", video.string(), "-ss", std::to_string(seconds), "-frames:v", "1", output.string()});
}

void crop_picture(const std::filesystem::path& picture, const PixelBox& box, const std::filesystem::path& output) {
    ffmpeg({"-i", picture.string(), "-vf", crop_filter(box), "-frames:v", "1", output.string()});
}

void pictures_side_by_side(const std::filesystem::path& left, const std::filesystem::path& right, int height,
                           const std::filesystem::path& output) {
    // hstack needs equal heights. The -2 keeps the aspect ratio with an even width: 1920×1080 at
    // height 360 becomes 640×360.
    const std::string scale = "scale=-2:" + std::to_string(height);
    ffmpeg({"-i", left.string(), "-i", right.string(), "-filter_complex",
            "[0:v]" + scale + "[l];[1:v]" + scale + "[r];[l][r]hstack", "-frames:v", "1", output.string()});
}

double ssim_over(const std::filesystem::path& first, const std::filesystem::path& second, int width, int height,
                 const PixelBox& region) {
    // The crop follows the scaling, so `region` counts pixels of the scaled picture.
    const std::string prepare = "scale=" + std::to_string(width) + ":" + std::to_string(height) + ":flags=area," +
                                crop_filter(region) + ",format=rgb24";
    const Finished ran = ffmpeg({"-i", first.string(), "-i", second.string(), "-filter_complex",
                                 "[0:v]" + prepare + "[a];[1:v]" + prepare + "[b];[a][b]ssim", "-f", "null", "-"});
    std::smatch found;
    // From "All:0.991234 (20.57)" this captures 0.991234.
    static const std::regex kAll("SSIM .*All:([0-9.]+)");
    if (!std::regex_search(ran.err, found, kAll)) {
        ADD_FAILURE() << "FFmpeg gave no SSIM: " << ran.err;
        return -1;
    }
    return std::stod(found[1].str());
}

}  // namespace vantrel::testing
