#pragma once
// PNG pictures decoded in memory: the size of a background, the pixels of a
// sticker.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::cover {

struct RgbaPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string pixels;  // 8-bit RGBA, rows from the top, no padding
};

// Decodes the whole picture, so that a damaged file fails here rather than
// later in the SVG renderer; fails with the decoder's message, or
// "图片尺寸过大" for a picture of more than 2^28 pixels.
Result<RgbaPicture> decode_png_rgba(std::string_view bytes);

}  // namespace vantrel::cover
