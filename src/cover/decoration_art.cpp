/*
 * Finds the visible box of each carried sticker and writes SVG that shows only that box.
 * decoration_svg asks decoration_art for the picture of a kind, which decodes it on first use and
 * keeps the measured result, then embeds the original PNG bytes as base64. The decoded pixels
 * serve only for measuring and are dropped afterwards.
 */
#include "cover/decoration_art.h"

#include <algorithm>

#include "base/base64.h"
#include "base/number_text.h"
#include "base/result.h"
#include "cover/carried_pictures.h"
#include "cover/png_decoding.h"

namespace vantrel::cover {

namespace {

// Alpha below this counts as empty: the faint fringe of anti-aliasing.
constexpr unsigned char kVisibleAlpha = 6;

DecorationArt decode_art(std::string_view png) {
    // The program's own pictures: failing to decode them is a defect of the build.
    const RgbaPicture picture = MUST(decode_png_rgba(png));
    // The box starts inside out, with the minima at the far edges and the maxima at zero, so the
    // first visible pixel sets all four sides.
    std::uint32_t left = picture.width;
    std::uint32_t top = picture.height;
    std::uint32_t right = 0;
    std::uint32_t bottom = 0;
    bool any = false;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            // Widening to size_t before multiplying keeps the offset from wrapping at 32 bits; the
            // 3 picks the alpha byte of the four.
            const auto alpha = static_cast<unsigned char>(picture.pixels[(std::size_t{y} * picture.width + x) * 4 + 3]);
            if (alpha < kVisibleAlpha) continue;
            any = true;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // A picture with no visible pixel would otherwise keep its full size as the corner; it gets an
    // empty box at the origin instead.
    if (!any) left = top = 0;
    // Both edges are inclusive, hence the added one: visible columns 10 to 29 make a width of 20.
    return {png, left, top, any ? right - left + 1 : 0, any ? bottom - top + 1 : 0, picture.width, picture.height};
}

}  // namespace

const DecorationArt& decoration_art(std::string_view kind) {
    // Function-local statics: concurrent first requests decode a picture once.
    if (kind == "underline") {
        static const DecorationArt underline = decode_art(picture_bytes(marker_underline_png()));
        return underline;
    }
    if (kind == "sun") {
        static const DecorationArt sun = decode_art(picture_bytes(sun_doodle_png()));
        return sun;
    }
    static const DecorationArt paper = decode_art(picture_bytes(paper_label_png()));
    return paper;
}

std::string decoration_svg(std::string_view kind, double cx, double cy, double width, std::optional<double> height,
                           double rotation) {
    const DecorationArt& art = decoration_art(kind);
    // A box of 200 × 50 drawn 100 wide becomes 25 high. The multiplication comes first, so the
    // division is in floating point.
    const double drawn_height = height.value_or(width * art.height / art.width);
    // The outer group turns about the centre, and the nested svg crops. Its viewBox is in picture
    // pixels, so the image inside keeps its full pixel size and the margins around the visible box
    // fall outside the view. With cx 100 and width 40 the left edge is at 80.
    std::string svg = "<g transform=\"rotate(" + f64_to_string(rotation) + " " + f64_to_string(cx) + " " +
                      f64_to_string(cy) + ")\"><svg x=\"" + f64_to_string(cx - width / 2) + "\" y=\"" +
                      f64_to_string(cy - drawn_height / 2) + "\" width=\"" + f64_to_string(width) + "\" height=\"" +
                      f64_to_string(drawn_height) + "\" viewBox=\"" + std::to_string(art.left) + " " +
                      std::to_string(art.top) + " " + std::to_string(art.width) + " " + std::to_string(art.height) +
                      "\" preserveAspectRatio=\"none\"><image width=\"" + std::to_string(art.image_width) +
                      "\" height=\"" + std::to_string(art.image_height) + "\" href=\"data:image/png;base64,";
    svg += base64_encode(art.png);
    svg += "\"/></svg></g>";
    return svg;
}

}  // namespace vantrel::cover
