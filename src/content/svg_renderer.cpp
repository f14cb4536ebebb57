/*
 * Parses SVG text with librsvg, draws it on a cairo ARGB32 surface, encodes the surface as PNG and
 * measures text with Pango. A caller needs a parsed tree and a canvas before drawing, and encodes
 * or writes the canvas afterwards. Parsing and drawing each hold a ScopedDefaultFontMap during the
 * library call, while measuring creates its Pango context from the font set directly. Failures in
 * parsing, drawing and encoding come back as Result errors.
 */
#include "content/svg_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include "base/files.h"
#include "base/uuid.h"

namespace vantrel::content {

namespace {

// The raster library's own limit on either side of an image surface.
constexpr std::uint32_t kMaxCanvasSide = 32767;

// Takes ownership of `error`: the message is copied before the GError is freed. `fallback` stands
// in when there is no error object or it has no message.
Error take_glib_error(GError* error, std::string_view fallback) {
    Error result(error && error->message ? std::string(error->message) : std::string(fallback));
    if (error) g_error_free(error);
    return result;
}

// cairo calls this for each successive chunk of the PNG. `closure` is the string that encode_png
// passes, so the chunks add up to the whole file.
cairo_status_t append_png_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Each input character is replaced at most once, so `a<b` becomes `a&lt;b`, but text that already
// holds `&lt;` becomes `&amp;lt;`. Pass raw text, and put the result only in element content or
// double-quoted attributes, since apostrophes stay.
std::string escape_xml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

void release_library_object(RsvgHandle* handle) noexcept { g_object_unref(handle); }

void release_library_object(cairo_surface_t* surface) noexcept { cairo_surface_destroy(surface); }

Result<SvgTree> parse_svg(std::string_view svg, const FontSet& fonts) {
    const ScopedDefaultFontMap font_map(fonts);
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (!handle) return take_glib_error(error, "SVG 解析失败");
    return SvgTree(handle);
}

std::uint32_t canvas_side(double value) noexcept {
    // Converting a double outside the target range is undefined, so both ends are cut off before
    // the cast. The negated test also catches NaN: -3 and NaN give 0, 1919.8 gives 1919 and 5e9
    // gives 4294967295.
    if (!(value > 0)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

Result<Canvas> create_canvas(std::uint32_t width, std::uint32_t height, std::string_view too_large_message) {
    // Has to run before the casts to int below; a side of 32767 passes and 32768 does not.
    if (width == 0 || height == 0 || width > kMaxCanvasSide || height > kMaxCanvasSide)
        return Error(std::string(too_large_message));
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    // The canvas takes ownership before the status is tested, so the early return still releases
    // the surface. cairo reports a failed allocation through an error surface, not a null pointer.
    Canvas canvas(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return Error(std::string(too_large_message));
    return canvas;
}

namespace {

Result<void> render_document(const SvgTree& tree, Canvas& canvas, const FontSet& fonts, const SvgSize& size,
                             double scale) {
    const ScopedDefaultFontMap font_map(fonts);
    cairo_t* context = cairo_create(canvas.get());
    // The scale sits on the context, so the viewport stays in unscaled units: a 400 by 100
    // document at scale 2 covers 800 by 200 pixels.
    cairo_scale(context, scale, scale);
    const RsvgRectangle viewport{0, 0, size.width, size.height};
    GError* error = nullptr;
    const gboolean drawn = rsvg_handle_render_document(tree.get(), context, &viewport, &error);
    // Must be read before the context is destroyed. Both outcomes are checked because cairo keeps
    // its own errors in the context, apart from librsvg's GError.
    const cairo_status_t status = cairo_status(context);
    cairo_destroy(context);
    if (!drawn) return take_glib_error(error, "SVG 绘制失败");
    if (status != CAIRO_STATUS_SUCCESS) return Error(cairo_status_to_string(status));
    return {};
}

}  // namespace

std::optional<SvgSize> svg_intrinsic_size(const SvgTree& tree) {
    SvgSize size;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(tree.get(), &size.width, &size.height)) return std::nullopt;
    return size;
}

Result<void> draw_svg(const SvgTree& tree, Canvas& canvas, const FontSet& fonts) {
    return draw_svg_scaled(tree, canvas, fonts, 1.0);
}

Result<void> draw_svg_scaled(const SvgTree& tree, Canvas& canvas, const FontSet& fonts, double scale) {
    // A document without a size of its own fills the canvas.
    const SvgSize canvas_size{cairo_image_surface_get_width(canvas.get()) / scale,
                              cairo_image_surface_get_height(canvas.get()) / scale};
    // The division by `scale` above cancels the context's scaling: an 800-pixel-wide canvas at
    // scale 2 gives a viewport 400 wide, which is drawn 800 wide.
    return render_document(tree, canvas, fonts, svg_intrinsic_size(tree).value_or(canvas_size), scale);
}

Result<std::string> encode_png(const Canvas& canvas) {
    cairo_surface_flush(canvas.get());
    std::string bytes;
    const cairo_status_t status = cairo_surface_write_to_png_stream(canvas.get(), append_png_bytes, &bytes);
    if (status != CAIRO_STATUS_SUCCESS) return Error(cairo_status_to_string(status));
    return bytes;
}

Result<void> write_png_file(const Canvas& canvas, const std::filesystem::path& path) {
    // Encoding finishes before any file is touched, so a failure here leaves an existing picture
    // at `path` as it was. The new UUID gives each write its own temporary name.
    const std::string bytes = TRY(encode_png(canvas));
    return write_bytes_atomically(path, bytes, sibling_temp_path(path, new_uuid_v4() + ".tmp"), 0644);
}

FontExtents font_extents(const FontSet& fonts, std::string_view families, double size, std::string_view text) {
    PangoContext* context = pango_font_map_create_context(fonts.font_map());
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* description = pango_font_description_new();
    const std::string family(families);
    pango_font_description_set_family(description, family.c_str());
    // Pango counts in 1/1024 units, so 48 pixels become 49152. Sizes below 1 are measured as 1.
    pango_font_description_set_absolute_size(description, std::max(size, 1.0) * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    const double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    // The baseline is measured from the top of the layout, so it is the ascent, and the rest of
    // the logical height is the descent: height 60 with baseline 45 gives 45 and 15.
    const FontExtents extents{baseline, static_cast<double>(logical.height) / PANGO_SCALE - baseline,
                              static_cast<double>(logical.width) / PANGO_SCALE};
    pango_font_description_free(description);
    g_object_unref(layout);
    g_object_unref(context);
    return extents;
}

}  // namespace vantrel::content
