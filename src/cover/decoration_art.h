#pragma once
// The three sticker pictures covers draw (the marker underline, the sun
// doodle, the paper label behind a subtitle) and the SVG fragment that draws
// one of them cropped to its visible part.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::cover {

struct DecorationArt {
    std::string_view png;  // the program's own bytes
    // The smallest box holding every pixel whose alpha is 6 or more.
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t image_width = 0;
    std::uint32_t image_height = 0;
};

// "underline" the marker underline, "sun" the sun doodle, any other kind the
// paper label. Each picture is decoded on its first request, once, and kept
// for the life of the process.
const DecorationArt& decoration_art(std::string_view kind);

// The picture of `kind` with its visible box stretched over the rectangle of
// `width` × `height` centred on (cx, cy), turned by `rotation` degrees about
// that centre. Without a height, the box keeps its proportions.
std::string decoration_svg(std::string_view kind, double cx, double cy, double width, std::optional<double> height,
                           double rotation);

}  // namespace vantrel::cover
