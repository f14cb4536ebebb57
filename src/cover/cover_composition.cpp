/*
 * Draws a cover as one SVG document, returned as a string. The template's rules help to decide the
 * looks of title and subtitle, and from these comes one layout, which band, filters and texts
 * share so that they line up. SVG paints in document order, so the order of appending is the
 * stacking order: background, shade, stickers, band, title, subtitle. Filters are referred to by
 * fixed ids, so a definition and its uses have to change together.
 */
#include "cover/cover_composition.h"

#include <algorithm>

#include "cover/cover_fonts.h"
#include "cover/cover_layout.h"
#include "cover/cover_look.h"
#include "cover/cover_svg_fragments.h"
#include "cover/decoration_art.h"

namespace vantrel::cover {

namespace {

// The paper label is any sticker kind other than the two named ones.
constexpr std::string_view kPaperLabel = "paper";

Result<std::string> background_svg(const Cover& cover, const ResolvedBackground& background) {
    const double width = cover.width;
    const double height = cover.height;
    if (!(background.width > 0 && background.height > 0)) return Error("背景图片尺寸无效");
    // The larger ratio makes the picture fill both directions at zoom 1. A 1920 × 1080 picture on
    // a 1080 × 1440 cover takes max(0.5625, 1.333) and is drawn 2560 × 1440.
    const double scale = std::max(width / background.width, height / background.height) * cover.zoom;
    const double dw = background.width * scale;
    const double dh = background.height * scale;
    // Offsets move the picture within its overhang: with 2560 on 1080, offset 0 gives x = -740, 1
    // gives 0 (left edges meet) and -1 gives -1480 (right edges meet). Without overhang an offset
    // changes nothing.
    const double x = (width - dw) / 2 + cover.offset_x * (dw - width) / 2;
    const double y = (height - dh) / 2 + cover.offset_y * (dh - height) / 2;
    return background_image_svg(x, y, dw, dh, background.mime_type, background.bytes);
}

std::string stickers_svg(const Cover& cover) {
    std::string svg;
    if (!cover.decorations) return svg;
    for (const Decoration& decoration : *cover.decorations)
        if (decoration.visible)
            svg += decoration_svg(decoration.kind, decoration.x * cover.width, decoration.y * cover.height,
                                  decoration.width * cover.width, std::nullopt, decoration.rotation);
    return svg;
}

std::string band(const Cover& cover, const TitleLook& title, const CoverLayout& layout) {
    const double width = cover.width;
    // On a cover 1080 wide the margin is 81. With a text frame the band starts 32.4 left of the
    // frame and is 64.8 wider, up to the cover's width; without one it starts at 48.6, shifted by
    // text_x, and is 982.8 wide.
    const double margin = 0.075 * width;
    const double x = cover.text_frame ? layout.title_frame.x - 0.4 * margin : 0.6 * margin + title.text_x * width;
    const double w = cover.text_frame ? std::min(width, layout.title_frame.width + 0.8 * margin) : width - 1.2 * margin;
    const double y = std::max(layout.title_frame.y - 0.35 * layout.font_size, 0.0);
    return band_svg(x, y, w, layout.total + 0.65 * layout.font_size, width);
}

std::string definitions(const Cover& cover, const TemplateRules& rules, const TitleLook& title,
                        const SubtitleLook& subtitle, const CoverLayout& layout) {
    const double width = cover.width;
    const double height = cover.height;
    std::string svg = "<defs>";
    const TextFrame& title_frame = layout.title_frame;
    // The length after the box grows with the stroke: font size 128 and stroke 0.1 give 1.2 × 128
    // = 153.6.
    svg += shadow_filter_svg("title-shadow", cover.shadow,
                             {title_frame.x, title_frame.y, title_frame.width, layout.title_height},
                             (1 + 2 * title.stroke_width) * layout.font_size, width, height);
    svg += shadow_filter_svg(
        "sub-shadow", subtitle.shadow,
        {layout.subtitle_frame.x, layout.subtitle_frame.y, layout.subtitle_frame.width, layout.subtitle_height},
        (1 + 2 * subtitle.stroke_width) * layout.subtitle_font_size, width, height);
    if (rules.neon) svg += neon_definitions_svg(cover.color, layout.font_size);
    return svg + "</defs>";
}

bool shadow_enabled(const std::optional<Shadow>& shadow) { return shadow && shadow->enabled; }

std::string title_svg(const Cover& cover, const TemplateRules& rules, const TitleLook& title,
                      const CoverLayout& layout) {
    const double fs = layout.font_size;
    const TextAnchor anchor = frame_text_anchor(layout.title_frame);
    const std::string attributes = text_attributes({anchor.anchor, resolve_font_family(title.font_key), fs,
                                                    title.letter_spacing, title.stroke_width, title.stroke_color});
    const auto baseline = [&](std::size_t i) {
        // The first baseline lies 0.88 of the font size below the frame's top: top 100, size 128
        // and line height 1.2 give 212.64, then 366.24.
        return layout.title_frame.y + 0.88 * fs + static_cast<double>(i) * fs * title.line_height;
    };
    // The group is closed at the return whatever the angle, so one has to be opened for rotation 0
    // too.
    std::string svg = rotation_group_svg(title.rotation, layout.title_frame.x + layout.title_frame.width / 2,
                                         layout.title_frame.y + layout.title_height / 2);
    if (shadow_enabled(cover.shadow)) {
        svg += "<g filter=\"url(#title-shadow)\">";
        // All shadows come before all lines, so no line's shadow falls on another line's text.
        for (std::size_t i = 0; i < layout.title_lines.size(); ++i)
            svg += shadow_text_svg(attributes, anchor.x, baseline(i), cover.color, layout.title_lines[i]);
        svg += "</g>";
    }
    const std::string_view extra = rules.neon ? "filter=\"url(#glow)\"" : "";
    // The explicit string_view makes both branches views; a plain literal beside a std::string
    // would create a temporary that `fill` would outlive.
    const std::string_view fill = rules.neon ? std::string_view("url(#headline-gradient)") : cover.color;
    for (std::size_t i = 0; i < layout.title_lines.size(); ++i) {
        if (title.depth > 0 || rules.neon) {
            // Farthest copy first, so that nearer ones cover it. Depth 0.06 at size 128 gives
            // offsets from 7.68 down to 1.28; neon with depth 0 stacks six copies in one place
            // under the line.
            for (int k = 6; k >= 1; --k) {
                const double offset = k * fs * title.depth / 6;
                svg += depth_copy_svg(attributes, anchor.x + offset, baseline(i) + offset, title.stroke_color, extra,
                                      layout.title_lines[i]);
            }
        }
        svg += line_svg(attributes, anchor.x, baseline(i), fill, title.fill_opacity, layout.title_lines[i]);
    }
    return svg + "</g>";
}

std::string subtitle_svg(const Cover& cover, const SubtitleLook& subtitle, const CoverLayout& layout) {
    if (layout.subtitle_lines.empty()) return {};
    const double sfs = layout.subtitle_font_size;
    const TextFrame& frame = layout.subtitle_frame;
    std::string svg;
    // The label comes before the text and so lies under it. Text of size 40 and 400 wide gets a
    // label 460 wide and 28 higher than the text; 0.9 of the cover's width is the limit.
    if (subtitle.paper)
        svg += decoration_svg(kPaperLabel, frame.x + frame.width / 2, frame.y + layout.subtitle_height / 2 - 0.1 * sfs,
                              std::min(0.9 * cover.width, layout.subtitle_width + 1.5 * sfs),
                              layout.subtitle_height + 0.7 * sfs, subtitle.rotation);
    const TextAnchor anchor = frame_text_anchor(frame);
    const std::string attributes =
        text_attributes({anchor.anchor, resolve_font_family(subtitle.font_key), sfs, subtitle.letter_spacing,
                         subtitle.stroke_width, subtitle.stroke_color});
    const auto baseline = [&](std::size_t i) {
        return frame.y + 0.9 * sfs + static_cast<double>(i) * sfs * subtitle.line_height;
    };
    svg += rotation_group_svg(subtitle.rotation, frame.x + frame.width / 2, frame.y + layout.subtitle_height / 2);
    if (shadow_enabled(subtitle.shadow)) {
        svg += "<g filter=\"url(#sub-shadow)\">";
        for (std::size_t i = 0; i < layout.subtitle_lines.size(); ++i)
            svg += shadow_text_svg(attributes, anchor.x, baseline(i), subtitle.color, layout.subtitle_lines[i]);
        svg += "</g>";
    }
    for (std::size_t i = 0; i < layout.subtitle_lines.size(); ++i)
        svg += line_svg(attributes, anchor.x, baseline(i), subtitle.color, subtitle.fill_opacity,
                        layout.subtitle_lines[i]);
    return svg + "</g>";
}

}  // namespace

Result<std::string> compose_cover_svg(const Cover& cover, const std::optional<ResolvedBackground>& background) {
    const TemplateRules rules = template_rules(cover.template_name);
    const TitleLook title = effective_title_look(cover, rules);
    const SubtitleLook subtitle = effective_subtitle_look(cover);

    std::string svg = root_svg(cover.width, cover.height);
    if (background) svg += TRY(background_svg(cover, *background));
    svg += shade_svg(cover.width, cover.height, cover.shade);

    const CoverLayout layout = lay_out_cover(cover, rules, title, subtitle);
    svg += stickers_svg(cover);
    // The band is left out when there is no text for it to lie behind.
    if (rules.band && (!cover.title.empty() || !cover.subtitle.empty())) svg += band(cover, title, layout);
    svg += definitions(cover, rules, title, subtitle, layout);
    svg += title_svg(cover, rules, title, layout);
    svg += subtitle_svg(cover, subtitle, layout);
    return svg + "</svg>";
}

}  // namespace vantrel::cover
