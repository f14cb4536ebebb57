#pragma once
// The program's one SVG renderer: SVG text drawn onto a transparent RGBA
// picture and written as PNG. Text is set with the fonts of the `FontSet`
// the caller names: the system's (captions, titles) or a private set.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "content/font_set.h"

typedef struct _RsvgHandle RsvgHandle;
typedef struct _cairo_surface cairo_surface_t;

namespace vantrel::content {

// "&", "<", ">" and the double quote as entities; the apostrophe stays.
std::string escape_xml(std::string_view text);

// Releases the drawing libraries' objects, each with its library's call.
void release_library_object(RsvgHandle* handle) noexcept;
void release_library_object(cairo_surface_t* surface) noexcept;

// Owns one object of the drawing libraries.
template <typename Object>
class LibraryObject {
public:
    explicit LibraryObject(Object* object) noexcept : object_(object) {}
    Object* get() const noexcept { return object_.get(); }

private:
    struct Release {
        void operator()(Object* object) const noexcept { release_library_object(object); }
    };
    std::unique_ptr<Object, Release> object_;
};

// A parsed SVG document, ready to draw.
using SvgTree = LibraryObject<RsvgHandle>;

// Fails with the parser's message.
Result<SvgTree> parse_svg(std::string_view svg, const FontSet& fonts);

// A picture of whole pixels, fully transparent when made.
using Canvas = LibraryObject<cairo_surface_t>;

// A canvas side read as a number: fractions dropped, negative values 0,
// values beyond the 32-bit range capped.
std::uint32_t canvas_side(double value) noexcept;

// Fails with `too_large_message` for a side of 0 or a picture the raster
// library cannot hold.
Result<Canvas> create_canvas(std::uint32_t width, std::uint32_t height, std::string_view too_large_message);

// Draws the document at its own size with the identity transform.
Result<void> draw_svg(const SvgTree& tree, Canvas& canvas, const FontSet& fonts);

// The width and height in pixels that the document gives itself; nothing
// when it states none that converts to pixels (a percentage, say).
struct SvgSize {
    double width = 0;
    double height = 0;
};
std::optional<SvgSize> svg_intrinsic_size(const SvgTree& tree);

// Draws the document at its own size, scaled by `scale` (above 0) in both
// directions from the top-left corner of the canvas; a document without a
// size of its own fills the canvas.
Result<void> draw_svg_scaled(const SvgTree& tree, Canvas& canvas, const FontSet& fonts, double scale);

// The canvas as PNG bytes, colours not premultiplied.
Result<std::string> encode_png(const Canvas& canvas);

// The canvas as a PNG file at `path`, replaced as a whole.
Result<void> write_png_file(const Canvas& canvas, const std::filesystem::path& path);

// How far one line of `text` in `families` at `size` pixels reaches above
// and below its baseline, and its logical width, with the fonts of `fonts`
// that the renderer picks for it.
struct FontExtents {
    double ascent = 0;
    double descent = 0;
    double width = 0;
};
FontExtents font_extents(const FontSet& fonts, std::string_view families, double size, std::string_view text);

}  // namespace vantrel::content
