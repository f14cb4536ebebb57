/*
 * Turns a poster SVG into a small PNG file: parse, measure, scale, draw, encode, write. The file
 * is written last, so a failure in an earlier step leaves an existing thumbnail untouched.
 */
#include "graphics/poster_thumbnail.h"

#include <algorithm>
#include <cmath>

#include "base/files.h"
#include "base/uuid.h"
#include "content/svg_renderer.h"
#include "cover/font_database.h"
#include "cover/png_encoding.h"

namespace vantrel::graphics {
namespace {

constexpr double kThumbnailSide = 480;
constexpr const char* kBadThumbnailSize = "动画缩略图尺寸无效";

// A side scaled and rounded half away from zero, at least one pixel.
std::uint32_t thumbnail_side(double side, double scale) {
    // The lower bound matters for very flat posters: 4000 by 2 has scale 0.12, and 2 * 0.12 = 0.24
    // would round to 0.
    return std::max<std::uint32_t>(1, content::canvas_side(std::round(side * scale)));
}

}  // namespace

Result<void> draw_poster_thumbnail(std::string_view svg, const std::filesystem::path& path) {
    const cover::FontDatabaseHandle database = TRY(cover::init_font_database_once());
    const content::FontSet& fonts = database->font_set();
    const content::SvgTree tree = TRY(content::parse_svg(svg, fonts));
    const auto size = content::svg_intrinsic_size(tree);
    if (!size || !std::isfinite(size->width) || !std::isfinite(size->height)) return Error(kBadThumbnailSize);

    // A 1920 by 1080 poster gets 480 / 1920 = 0.25 and becomes 480 by 270; 320 by 180 would get
    // 1.5 and is held at 1.
    const double scale = std::min(1.0, kThumbnailSide / std::max(size->width, size->height));
    content::Canvas canvas = TRY(content::create_canvas(thumbnail_side(size->width, scale),
                                                        thumbnail_side(size->height, scale), kBadThumbnailSize));
    TRY(content::draw_svg_scaled(tree, canvas, fonts, scale));
    const std::string png = TRY(cover::encode_rgba_png(canvas));
    return write_bytes_atomically(path, png, sibling_temp_path(path, new_uuid_v4() + ".tmp"), 0644);
}

Task<Result<void>> render_poster_thumbnail(std::string svg, std::filesystem::path path) {
    // Both values are moved into the lambda because it may run after this function has returned.
    return run_blocking([svg = std::move(svg), path = std::move(path)] { return draw_poster_thumbnail(svg, path); });
}

}  // namespace vantrel::graphics
