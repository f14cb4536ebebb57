#pragma once
// Pictures of the story compared with the real FFmpeg: a frame of a video, a
// part of a screenshot, the size of a picture, and SSIM over one region of
// two pictures scaled to one width.

#include <filesystem>
#include <string>

namespace vantrel::testing {

struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The frame shown at `seconds` of `video`, as PNG at `output`.
void extract_frame(const std::filesystem::path& video, double seconds, const std::filesystem::path& output);

// `box` of `picture`, as PNG at `output`.
void crop_picture(const std::filesystem::path& picture, const PixelBox& box, const std::filesystem::path& output);

// The two pictures side by side at `height`, as PNG at `output`.
void pictures_side_by_side(const std::filesystem::path& left, const std::filesystem::path& right, int height,
                           const std::filesystem::path& output);

// Both pictures scaled to `width` × `height`, then the SSIM ("All") over `region` of that size;
// a negative value (and a failed test) when FFmpeg gives none.
double ssim_over(const std::filesystem::path& first, const std::filesystem::path& second, int width, int height,
                 const PixelBox& region);

}  // namespace vantrel::testing
