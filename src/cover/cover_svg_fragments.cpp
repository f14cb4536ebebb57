/*
 * Builds the text of a cover's SVG piece by piece, each function returning a fragment that the
 * caller appends in painting order. The attributes from text_attributes are made once and passed
 * to the functions that draw shadow, depth and main text, so the copies of a line share font,
 * spacing and stroke. The filters and the gradient take effect only where other elements refer to
 * their ids.
 */
#include "cover/cover_svg_fragments.h"

#include <algorithm>
#include <cmath>

#include "base/base64.h"
#include "base/number_text.h"
#include "content/svg_renderer.h"

namespace vantrel::cover {

namespace {

std::string number(double value) { return f64_to_string(value); }

}  // namespace

std::string root_svg(double width, double height) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
           number(width) + "\" height=\"" + number(height) + "\"><rect width=\"" + number(width) + "\" height=\"" +
           number(height) + "\" fill=\"#17191c\"/>";
}

std::string background_image_svg(double x, double y, double width, double height, std::string_view mime_type,
                                  std::string_view bytes) {
    // "slice" scales the picture until it fills the box and crops the overflow evenly around the
    // centre, so its proportions are kept.
    std::string svg = "<image x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) +
                      "\" height=\"" + number(height) +
                      "\" preserveAspectRatio=\"xMidYMid slice\" xlink:href=\"data:" + std::string(mime_type) +
                      ";base64,";
    svg += base64_encode(bytes);
    svg += "\"/>";
    return svg;
}

std::string shade_svg(double width, double height, double opacity) {
    return "<rect width=\"" + number(width) + "\" height=\"" + number(height) + "\" fill=\"#000000\" opacity=\"" +
           number(opacity) + "\"/>";
}

std::string band_svg(double x, double y, double width, double height, double canvas_width) {
    return "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) + "\" height=\"" +
           number(height) + "\" rx=\"" + number(0.012 * canvas_width) + "\" fill=\"#111111\" opacity=\"0.82\"/>";
}

std::string shadow_filter_svg(std::string_view id, const std::optional<Shadow>& shadow, const TextBox& box,
                              double extra_margin, double canvas_width, double canvas_height) {
    if (!shadow || !shadow->enabled) return {};
    // One margin serves all four sides, so the larger offset counts whatever its sign. With an
    // extra margin of 20, offsets 4 and -6 and a blur of 10 it is 20 + 6 + 30 = 56.
    const double p = extra_margin + std::max(std::abs(shadow->x), std::abs(shadow->y)) + 3 * shadow->blur;
    const double fx = std::max(box.x - p, -p);
    const double fy = std::max(box.y - p, -p);
    // The size is measured from the clamped corner, so fx and fy must come first. With a margin of
    // 56 on a canvas 1080 wide, a box from 100 to 900 gives 44 and 912. A box starting at 2000
    // would give 1136 - 1944, a negative width, and the floor of 1 keeps the region valid.
    const double fw = std::max(std::min(box.x + box.width + p, canvas_width + p) - fx, 1.0);
    const double fh = std::max(std::min(box.y + box.height + p, canvas_height + p) - fy, 1.0);
    // The region is in canvas pixels, hence userSpaceOnUse. Half the blur is the standard
    // deviation, so the margin of three blurs spans six deviations. The source text is not merged
    // back in, so the line must be drawn separately.
    return "<filter id=\"" + std::string(id) + "\" filterUnits=\"userSpaceOnUse\" x=\"" + number(fx) + "\" y=\"" +
           number(fy) + "\" width=\"" + number(fw) + "\" height=\"" + number(fh) +
           "\"><feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"" + number(shadow->blur / 2) +
           "\"/><feOffset dx=\"" + number(shadow->x) + "\" dy=\"" + number(shadow->y) +
           "\" result=\"offset\"/><feFlood flood-color=\"" + shadow->color + "\" flood-opacity=\"" +
           number(shadow->opacity) + "\"/><feComposite in2=\"offset\" operator=\"in\"/></filter>";
}

std::string neon_definitions_svg(std::string_view color, double font_size) {
    // The glow's region reaches 30% past the text's box at each side and 50% above and below,
    // leaving room for the blur. A font size of 100 gives a deviation of 4.
    return "<linearGradient id=\"headline-gradient\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop stop-color=\"" +
           std::string(color) +
           "\"/><stop offset=\"1\" stop-color=\"#92eaff\"/></linearGradient><filter id=\"glow\" x=\"-30%\" "
           "y=\"-50%\" width=\"160%\" height=\"200%\"><feGaussianBlur stdDeviation=\"" +
           number(0.04 * font_size) + "\"/></filter>";
}

TextAnchor frame_text_anchor(const TextFrame& frame) {
    // A frame at 100 with a width of 400 anchors at 500 for "right", 300 for "center" and 100
    // otherwise.
    if (frame.align == "right") return {"end", frame.x + frame.width};
    if (frame.align == "center") return {"middle", frame.x + frame.width / 2};
    return {"start", frame.x};
}

std::string text_attributes(const TextAttributes& attributes) {
    // Ems and fractions become pixels here: at size 100, a spacing of 0.05 gives 5 and a stroke of
    // 0.03 gives 6. The stroke is doubled because SVG centres it on the outline, leaving half of
    // it outside the letter.
    return "text-anchor=\"" + std::string(attributes.anchor) + "\" font-family=\"" + std::string(attributes.family) +
           ", Noto Sans SC\" font-weight=\"700\" font-size=\"" + number(attributes.size) + "\" letter-spacing=\"" +
           number(attributes.letter_spacing * attributes.size) + "\" stroke=\"" +
           std::string(attributes.stroke_color) + "\" stroke-width=\"" +
           number(2 * attributes.stroke_width * attributes.size) + "\" stroke-linejoin=\"round\"";
}

std::string rotation_group_svg(double angle, double cx, double cy) {
    return "<g transform=\"rotate(" + number(angle) + " " + number(cx) + " " + number(cy) + ")\">";
}

std::string shadow_text_svg(const std::string& attributes, double x, double y, std::string_view fill,
                            std::string_view line) {
    return "<text " + attributes + " x=\"" + number(x) + "\" y=\"" + number(y) + "\" fill=\"" + std::string(fill) +
           "\">" + content::escape_xml(line) + "</text>";
}

std::string depth_copy_svg(const std::string& attributes, double x, double y, std::string_view stroke_color,
                           std::string_view extra, std::string_view line) {
    // `extra` lands inside the opening tag, so it has to be a complete attribute; an empty one
    // leaves just a harmless space.
    return "<text " + attributes + " x=\"" + number(x) + "\" y=\"" + number(y) + "\" fill=\"" +
           std::string(stroke_color) + "\" " + std::string(extra) + ">" + content::escape_xml(line) + "</text>";
}

std::string line_svg(const std::string& attributes, double x, double y, std::string_view fill, double fill_opacity,
                     std::string_view line) {
    // Painting the stroke first lets the fill cover its inner half. The opacity applies to the
    // fill alone, so a translucent fill lets that inner half show through.
    return "<text " + attributes + " x=\"" + number(x) + "\" y=\"" + number(y) + "\" fill=\"" + std::string(fill) +
           "\" fill-opacity=\"" + number(fill_opacity) + "\" paint-order=\"stroke\">" + content::escape_xml(line) +
           "</text>";
}

}  // namespace vantrel::cover
