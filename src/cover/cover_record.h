#pragma once
// The cover record: one cover design as JSON, read strictly and written in
// one normal form. Reading checks form and types only; the limits of the
// values are validate_cover's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::cover {

// The box of a text block in canvas pixels.
struct TextFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    std::string align;
};

struct Shadow {
    bool enabled = false;
    std::string color;
    double opacity = 0;
    double x = 0;
    double y = 0;
    double blur = 0;
};

// A sticker; its place and width are fractions of the canvas.
struct Decoration {
    std::string id;
    std::string kind;
    double x = 0;
    double y = 0;
    double width = 0;
    double rotation = 0;
    bool visible = false;
};

struct SubtitleStyle {
    std::string font_family;
    std::uint32_t font_size = 0;
    std::string color;
    double rotation = 0;
    bool paper = false;
    double gap = 0;
    double x = 0;
    double y = 0;
    std::optional<TextFrame> frame;
    std::optional<double> letter_spacing;
    std::optional<double> line_height;
    std::optional<double> fill_opacity;
    std::optional<std::string> stroke_color;
    std::optional<double> stroke_width;
    std::optional<Shadow> shadow;
};

// The picture under a cover, told apart by its member "kind".
struct FrameBackground {  // a frame captured from the timeline
    static constexpr std::string_view kind = "frame";
    std::string id;
    double seconds = 0;
    std::uint64_t revision = 0;
};
struct AssetBackground {  // an image asset of the project
    static constexpr std::string_view kind = "asset";
    std::string asset_id;
};
struct BuiltinBackground {  // one of the built-in pictures
    static constexpr std::string_view kind = "builtin";
    std::string id;
};
struct LibraryBackground {  // the picture of a personal template
    static constexpr std::string_view kind = "library";
    std::string template_id;
};
using Background = std::variant<FrameBackground, AssetBackground, BuiltinBackground, LibraryBackground>;

struct Cover {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string title;
    std::string subtitle;
    std::string template_name;
    std::string position;
    std::uint32_t font_size = 0;
    std::string color;
    std::optional<std::string> stroke_color;
    std::optional<double> text_x;
    std::optional<double> text_y;
    std::optional<std::string> font_family;
    std::optional<double> letter_spacing;
    std::optional<double> line_height;
    std::optional<double> rotation;
    std::optional<double> stroke_width;
    std::optional<double> shadow_depth;
    std::optional<TextFrame> text_frame;
    std::optional<double> fill_opacity;
    std::optional<Shadow> shadow;
    std::optional<SubtitleStyle> subtitle_style;
    std::optional<std::vector<Decoration>> decorations;
    double shade = 0;
    double zoom = 0;
    double offset_x = 0;
    double offset_y = 0;
    std::optional<Background> background;
};

// Refuses undeclared members (naming the member and the declared names),
// reports the first missing required member in declaration order and reads
// a null optional member as absent. Integers must be written as JSON
// integers from 0 to 4294967295.
// `path` names the cover inside a larger record in the reader's messages.
Result<Cover> deserialize_cover(const Json& value, std::string_view path = {});
// A lone background, read as the member "background" is.
Result<Background> deserialize_background(const Json& value);

// Members in declaration order, "background" always (null when absent),
// numbers as JSON doubles.
Json serialize_cover(const Cover& cover);
Json serialize_background(const Background& background);

}  // namespace vantrel::cover
