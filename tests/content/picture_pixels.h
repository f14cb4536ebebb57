#pragma once
// Pictures decoded to raw RGBA by FFmpeg, so that tests can look at pixels
// of PNG files and of frames inside a video.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "base/process.h"
#include "base/runtime.h"

namespace vantrel::content::testing {

struct Picture {
    int width = 0;
    int height = 0;
    std::string rgba;  // rows top to bottom, 4 bytes a pixel

    const unsigned char* pixel(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(rgba.data()) + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    // Pixels in rows [top, bottom) that satisfy `test`.
    template <typename Test>
    std::size_t count_in_rows(int top, int bottom, Test test) const {
        std::size_t count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x) count += test(pixel(x, y)) ? 1 : 0;
        return count;
    }
};

// The picture of `file` (a still, or the frame of a video at `seconds`).
inline Picture decode_picture(const std::filesystem::path& file, int width, int height,
                              std::optional<double> seconds = std::nullopt) {
    ProcessSpec spec{.program = "ffmpeg", .args = {"-v", "error"}};
    if (seconds) spec.args.insert(spec.args.end(), {"-ss", f64_to_string(*seconds)});
    spec.args.insert(spec.args.end(),
                     {"-i", file.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
    auto output = MUST(block_on(run_process(spec)));
    EXPECT_TRUE(output.status.success()) << output.stderr_bytes;
    EXPECT_EQ(output.stdout_bytes.size(), static_cast<std::size_t>(width) * height * 4);
    return Picture{width, height, std::move(output.stdout_bytes)};
}

inline bool is_visible(const unsigned char* rgba) { return rgba[3] != 0; }
inline bool is_whitish(const unsigned char* rgba) { return rgba[0] > 200 && rgba[1] > 200 && rgba[2] > 200; }

}  // namespace vantrel::content::testing
