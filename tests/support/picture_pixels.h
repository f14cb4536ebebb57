#pragma once
// Pictures decoded to raw RGBA by FFmpeg, so that tests can look at pixels
// of PNG files and of frames inside a video.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vantrel::testing {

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
Picture decode_picture(const std::filesystem::path& file, int width, int height,
                       std::optional<double> seconds = std::nullopt);

inline bool is_visible(const unsigned char* rgba) { return rgba[3] != 0; }
inline bool is_whitish(const unsigned char* rgba) { return rgba[0] > 200 && rgba[1] > 200 && rgba[2] > 200; }

}  // namespace vantrel::testing
