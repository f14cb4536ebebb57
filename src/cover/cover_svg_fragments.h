#pragma once
// The pieces a cover's SVG document is built from, each written exactly so:
// numbers in their shortest positional form (600, 0.82), texts of the cover
// passed through escape_xml. The document is one line; pieces are appended
// without separators.

#include <optional>
#include <string>
#include <string_view>

#include "cover/cover_record.h"

namespace vantrel::cover {

// The root element with both namespaces, and the dark base over the canvas.
std::string root_svg(double width, double height);
// The background picture, `bytes` in Base64 behind `mime_type`.
std::string background_image_svg(double x, double y, double width, double height, std::string_view mime_type,
                                  std::string_view bytes);
// Black over the canvas at `opacity`.
std::string shade_svg(double width, double height, double opacity);
// The dark band behind the text of the band styles; its corners round with
// the canvas width.
std::string band_svg(double x, double y, double width, double height, double canvas_width);

// A text box in canvas pixels.
struct TextBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The filter that turns text into its coloured, blurred, offset silhouette
// alone, over the box grown by `extra_margin`, the offset and three blurs,
// and kept to the canvas plus that margin. Empty without an enabled shadow.
std::string shadow_filter_svg(std::string_view id, const std::optional<Shadow>& shadow, const TextBox& box,
                              double extra_margin, double canvas_width, double canvas_height);
// The neon look: the headline's gradient from `color` and its glow.
std::string neon_definitions_svg(std::string_view color, double font_size);

struct TextAnchor {
    std::string_view anchor;  // "start", "middle" or "end"
    double x = 0;
};
// "right" anchors at the frame's right edge, "center" at its middle, any
// other align at its left edge.
TextAnchor frame_text_anchor(const TextFrame& frame);

struct TextAttributes {
    std::string_view anchor;
    std::string_view family;
    double size = 0;
    double letter_spacing = 0;  // in ems
    double stroke_width = 0;    // fraction of the size, drawn on both sides
    std::string_view stroke_color;
};
// The attributes every text element of a cover carries, from text-anchor
// to stroke-linejoin.
std::string text_attributes(const TextAttributes& attributes);

// Opens a group turned by `angle` degrees about (cx, cy); closed by "</g>".
std::string rotation_group_svg(double angle, double cx, double cy);

// One line inside a shadow group.
std::string shadow_text_svg(const std::string& attributes, double x, double y, std::string_view fill,
                            std::string_view line);
// One of the stacked copies under a title line, in the stroke colour;
// `extra` is an attribute or empty.
std::string depth_copy_svg(const std::string& attributes, double x, double y, std::string_view stroke_color,
                           std::string_view extra, std::string_view line);
// The line itself, its stroke painted under its fill.
std::string line_svg(const std::string& attributes, double x, double y, std::string_view fill, double fill_opacity,
                     std::string_view line);

}  // namespace vantrel::cover
