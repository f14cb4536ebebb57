/*
 * Settles the values a cover is drawn with before it is laid out. template_rules turns a template
 * name into defaults, and effective_title_look puts the cover's own values over them.
 * effective_subtitle_look does not use the template: it takes the cover's subtitle style or,
 * without one, a look derived from the title's size.
 */
#include "cover/cover_look.h"

#include <algorithm>
#include <cmath>

namespace vantrel::cover {

namespace {

constexpr std::string_view kDefaultStrokeColor = "#111111";

}  // namespace

TemplateRules template_rules(std::string_view template_name) {
    // Each branch sets only what differs, so an unknown name gives the defaults of TemplateRules
    // and is no error.
    TemplateRules rules;
    if (template_name == "bold") {
        rules.centred = true;
        rules.stroke_width = 0.045;
    } else if (template_name == "band") {
        rules.band = true;
    } else if (template_name == "cream") {
        rules.centred = true;
        // Stroke widths are fractions of the font size: 0.095 at size 100 is 9.5 pixels.
        rules.stroke_width = 0.095;
        rules.line_height = 1.04;
        rules.depth = 0.045;
    } else if (template_name == "handwritten") {
        rules.font_key = "wenkai";
    } else if (template_name == "neon") {
        rules.centred = true;
        rules.neon = true;
    } else if (template_name == "editorial") {
        rules.font_key = "serif";
    } else if (template_name == "retro") {
        rules.centred = true;
        rules.band = true;
    }
    return rules;
}

TitleLook effective_title_look(const Cover& cover, const TemplateRules& rules) {
    // value_or falls back only when a value is absent, so a stored 0 counts: a stroke_width of 0
    // removes the stroke that "bold" would bring.
    return {
        .font_key = cover.font_family.value_or(std::string(rules.font_key)),
        .letter_spacing = cover.letter_spacing.value_or(0),
        .line_height = cover.line_height.value_or(rules.line_height),
        .stroke_width = cover.stroke_width.value_or(rules.stroke_width),
        .depth = cover.shadow_depth.value_or(rules.depth),
        .fill_opacity = cover.fill_opacity.value_or(1),
        .stroke_color = cover.stroke_color.value_or(std::string(kDefaultStrokeColor)),
        .rotation = cover.rotation.value_or(0),
        .text_x = cover.text_x.value_or(0),
        .text_y = cover.text_y.value_or(0),
    };
}

SubtitleLook effective_subtitle_look(const Cover& cover) {
    if (!cover.subtitle_style) {
        // std::round takes halves away from zero.
        const double size = std::max(std::round(0.38 * cover.font_size), 16.0);
        // A title of 100 gives 38; one of 40 gives 15.2, rounded to 15 and raised to 16. The value
        // is whole by now, so the cast drops nothing. Members not named here keep the defaults of
        // SubtitleLook.
        return {.font_key = "sans", .font_size = static_cast<std::uint32_t>(size), .color = "#ffffff",
                .gap = 0.3, .stroke_color = std::string(kDefaultStrokeColor)};
    }
    // A stored style replaces the derived look entirely, so its font size no longer follows the
    // title's. Only its optional members fall back to the values given here.
    const SubtitleStyle& style = *cover.subtitle_style;
    return {
        .font_key = style.font_family,
        .font_size = style.font_size,
        .color = style.color,
        .rotation = style.rotation,
        .paper = style.paper,
        .gap = style.gap,
        .x = style.x,
        .y = style.y,
        .frame = style.frame,
        .letter_spacing = style.letter_spacing.value_or(0),
        .line_height = style.line_height.value_or(1.35),
        .fill_opacity = style.fill_opacity.value_or(1),
        .stroke_color = style.stroke_color.value_or(std::string(kDefaultStrokeColor)),
        .stroke_width = style.stroke_width.value_or(0),
        .shadow = style.shadow,
    };
}

}  // namespace vantrel::cover
