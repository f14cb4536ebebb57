/*
 * Runs FFmpeg to turn one picture or video frame into raw RGBA bytes, which it collects from
 * standard output. The caller supplies the size; nothing is scaled to it, only checked.
 */
#include "tests/support/picture_pixels.h"

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "base/process.h"
#include "base/runtime.h"

namespace vantrel::testing {

Picture decode_picture(const std::filesystem::path& file, int width, int height, std::optional<double> seconds) {
    ProcessSpec spec{.program = "ffmpeg", .args = {"-v", "error"}};
    // Placed before -i, -ss seeks in the input.
    if (seconds) spec.args.insert(spec.args.end(), {"-ss", f64_to_string(*seconds)});
    spec.args.insert(spec.args.end(),
                     {"-i", file.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
    auto output = MUST(block_on(run_process(spec)));
    EXPECT_TRUE(output.status.success()) << output.stderr_bytes;
    // For example, 64 × 36 needs 9216 bytes.
    EXPECT_EQ(output.stdout_bytes.size(), static_cast<std::size_t>(width) * height * 4);
    return Picture{width, height, std::move(output.stdout_bytes)};
}

}  // namespace vantrel::testing
