#pragma once
// What a cover's drawing style decides, and the values a cover is drawn with
// once its absent members take their defaults. The eight styles differ only
// in these few rules; every other visual property is the cover's own.

#include <optional>
#include <string>
#include <string_view>

#include "cover/cover_record.h"

namespace vantrel::cover {

struct TemplateRules {
    bool centred = false;  // the text block centred on the canvas
    bool band = false;     // a dark band behind the text
    bool neon = false;     // gradient fill over glowing copies
    std::string_view font_key = "sans";
    double stroke_width = 0;
    double line_height = 1.18;
    double depth = 0;
};

// The rules of a style; a name that is none of the eight draws as "minimal".
TemplateRules template_rules(std::string_view template_name);

struct TitleLook {
    std::string font_key;
    double letter_spacing = 0;  // ems
    double line_height = 0;     // factor of the font size
    double stroke_width = 0;    // fraction of the font size
    double depth = 0;           // fraction of the font size
    double fill_opacity = 1;
    std::string stroke_color;
    double rotation = 0;
    double text_x = 0;  // fraction of the width
    double text_y = 0;  // fraction of the height
};
TitleLook effective_title_look(const Cover& cover, const TemplateRules& rules);

struct SubtitleLook {
    std::string font_key;
    std::uint32_t font_size = 0;
    std::string color;
    double rotation = 0;
    bool paper = false;
    double gap = 0;  // factor of the title's font size
    double x = 0;    // fraction of the width
    double y = 0;    // fraction of the height
    std::optional<TextFrame> frame;
    double letter_spacing = 0;
    double line_height = 1.35;
    double fill_opacity = 1;
    std::string stroke_color;
    double stroke_width = 0;
    std::optional<Shadow> shadow;
};
// The cover's subtitle style, or the default one sized from the title.
SubtitleLook effective_subtitle_look(const Cover& cover);

}  // namespace vantrel::cover
