/*
 * Pins the geometry that a validated cover gets: font size, line breaks, block position and the
 * frames of title and subtitle. Each test changes a few members of one base cover and sends it
 * through layout_of, which validates it, looks up the template's rules, fills in the title and
 * subtitle looks and lays them out. The expected values are worked out by hand from the canvas
 * size, so a change to a margin, limit or default factor shows up as a wrong number. The last test
 * stops before the layout and checks the rules and looks that feed it.
 */
#include <gtest/gtest.h>

#include "cover/cover_layout.h"
#include "cover/cover_look.h"
#include "cover/cover_validation.h"
#include "cover/text_measurement.h"

namespace vantrel::cover {
namespace {

// One ideograph at 100 px on a canvas 1000 high keeps the arithmetic short. Tests that need
// another canvas or text override these members.
Json base_cover() {
    return {{"width", 1080u}, {"height", 1000u},  {"title", "字"},       {"subtitle", ""},
            {"template", "minimal"}, {"position", "bottom"}, {"fontSize", 100u}, {"color", "#ffffff"},
            {"shade", 0.2},   {"zoom", 1.0},       {"offsetX", 0.0},    {"offsetY", 0.0}};
}

Json cover_with_members(Json cover, const Json& members) {
    for (const auto& [key, value] : members.items()) cover[key] = value;
    return cover;
}

// The order matters: the template name is taken from the validated cover, and the rules it selects
// are needed both for the title look and for the layout itself.
CoverLayout layout_of(const Json& value) {
    const Cover cover = MUST(validate_cover(value));
    const TemplateRules rules = template_rules(cover.template_name);
    return lay_out_cover(cover, rules, effective_title_look(cover, rules), effective_subtitle_look(cover));
}

TEST(CoverLayout, TheBlockStartsByPosition) {
    // One line at 100 px with line height 3: a block 300 high on a canvas 1000 high.
    for (const auto& [position, top] :
         std::vector<std::pair<std::string, double>>{{"bottom", 600}, {"top", 80}, {"center", 350}}) {
        SCOPED_TRACE(position);
        const CoverLayout layout = layout_of(cover_with_members(base_cover(), {{"position", position}, {"lineHeight", 3.0}}));
        // The empty subtitle adds neither lines nor a gap, so the title's 300 px are the whole
        // block. Centred it starts at (1000 − 300) / 2 = 350; at the bottom it starts at 600,
        // which leaves 100 px free beneath it.
        EXPECT_EQ(layout.total, 300);
        EXPECT_EQ(layout.block_top, top);
        EXPECT_EQ(layout.title_frame.y, top);
    }
    // The stroke keeps the block off the canvas edges: 200 px at 0.25 is 50 px.
    const Json stroked = cover_with_members(base_cover(), {{"height", 400u}, {"fontSize", 200u}, {"strokeWidth", 0.25},
                                             {"lineHeight", 1.0}});
    // The 200 px block is under 0.7 × 400 = 280, so the font is not shrunk and the stroke stays 50
    // px wide. An 80 px start on 1000 corresponds to 32 px on 400, which is less than the stroke,
    // so the stroke decides.
    EXPECT_EQ(layout_of(cover_with_members(stroked, {{"position", "top"}})).block_top, 50);
    EXPECT_EQ(layout_of(cover_with_members(stroked, {{"position", "bottom"}})).block_top, 400 - 200 - 50);
    // Centring gives (400 − 200) / 2 = 100, already further from the edge than the stroke needs.
    EXPECT_EQ(layout_of(cover_with_members(stroked, {{"position", "center"}})).block_top, 100);
    // textY moves the title's frame, not the block.
    const CoverLayout shifted = layout_of(cover_with_members(stroked, {{"position", "top"}, {"textY", -0.1}}));
    EXPECT_EQ(shifted.block_top, 50);
    // textY is a share of the canvas height: −0.1 × 400 = −40, and 50 − 40 = 10. The shifted frame
    // may enter the strip that the block itself keeps free.
    EXPECT_EQ(shifted.title_frame.y, 10);
}

TEST(CoverLayout, TallBlocksShrinkOnePixelAtATimeDownTo24) {
    // 100 px × line height 4 = 400 > 0.7 × 500: shrinks to 87 (87 × 4 = 348 ≤ 350).
    const CoverLayout fitted = layout_of(cover_with_members(base_cover(), {{"height", 500u}, {"lineHeight", 4.0}}));
    EXPECT_EQ(fitted.font_size, 87);
    // At 88 px the block would still be 352 high, so 87 is the first size that fits.
    EXPECT_EQ(fitted.total, 348);
    // Six hand-broken lines on a short canvas never fit: the loop stops at 24.
    const CoverLayout floor =
        layout_of(cover_with_members(base_cover(), {{"height", 320u}, {"fontSize", 360u}, {"title", "一\n二\n三\n四\n五\n六"},
                                      {"lineHeight", 4.0}}));
    // Even at 24 px the six lines need 6 × 24 × 4 = 576, far over 0.7 × 320 = 224. The block is
    // then left too tall, and no line is dropped.
    EXPECT_EQ(floor.font_size, 24);
    EXPECT_EQ(floor.title_lines.size(), 6u);
    // The subtitle follows the title's reduction, never below 16.
    const CoverLayout with_subtitle = layout_of(
        cover_with_members(base_cover(), {{"height", 500u}, {"lineHeight", 4.0}, {"subtitle", "副标题"},
                            {"subtitleStyle", {{"fontFamily", "sans"}, {"fontSize", 40u}, {"color", "#ffffff"},
                                               {"rotation", 0.0}, {"paper", false}, {"gap", 0.0}, {"x", 0.0},
                                               {"y", 0.0}}}}));
    // The subtitle counts against the same 350 px, so the title has to go below the 87 it reaches
    // alone. With the subtitle at 0.4 of the title and lines at 1.35, each title pixel costs 4 +
    // 0.54 = 4.54: 78 would give 354.1, and 77 gives 349.6.
    EXPECT_LT(with_subtitle.font_size, 87);
    EXPECT_DOUBLE_EQ(with_subtitle.subtitle_font_size, 40 * with_subtitle.font_size / 100);
    EXPECT_LE(with_subtitle.total, 350);
    // A framed cover keeps its size and overflows.
    const CoverLayout framed = layout_of(
        cover_with_members(base_cover(), {{"height", 500u},
                            {"lineHeight", 4.0},
                            {"textFrame", {{"x", 10.0}, {"y", 20.0}, {"width", 500.0}, {"align", "right"}}}}));
    // The 400 px block exceeds the same limit of 350 but is not shrunk, and the frame's x and y
    // replace the place that position would give.
    EXPECT_EQ(framed.font_size, 100);
    EXPECT_EQ(framed.title_frame.x, 10);
    EXPECT_EQ(framed.title_frame.y, 20);
    EXPECT_EQ(framed.title_frame.align, "right");
}

TEST(CoverLayout, HandBrokenTitlesFitTheirWidestLineFirst) {
    // U = 0.85 × 1080 = 918; ten ideographs at 100 px are 1000 wide.
    const CoverLayout scaled = layout_of(cover_with_members(base_cover(), {{"title", "字字字字字字字字字字\n字"}}));
    // This step scales by a fraction, not by whole pixels: 918 / 1000 gives 91.8 px. Two lines at
    // that size are about 217 high, well under the height limit, so the shrinking loop does not
    // touch the result.
    EXPECT_DOUBLE_EQ(scaled.font_size, 100 * 918.0 / 1000);
    EXPECT_EQ(scaled.title_lines.size(), 2u);
    // Never below a factor of 0.2, after which the lines wrap.
    const std::string long_line = [] {
        std::string text;
        for (int i = 0; i < 60; ++i) text += "字";
        return text;
    }();
    const CoverLayout limited = layout_of(cover_with_members(base_cover(), {{"height", 2560u}, {"title", long_line + "\n字"}}));
    // Sixty ideographs are 6000 px wide at 100 px and would need a factor of 918 / 6000 = 0.153,
    // so the lower bound of 0.2 applies. The canvas is 2560 high to keep the height limit out of
    // the case.
    EXPECT_DOUBLE_EQ(limited.font_size, 20);
    // 45 ideographs at 20 px fill 900 of the 918 px.
    ASSERT_EQ(limited.title_lines.size(), 3u);
    // size() counts bytes, and each of these ideographs takes three in UTF-8. A 46th would reach
    // 920 px, so the remaining 15 form the second line.
    EXPECT_EQ(limited.title_lines[0].size(), 45u * 3);
    EXPECT_EQ(limited.title_lines[2], "字");
    // Without a line feed the title wraps at its own size.
    const CoverLayout wrapped =
        layout_of(cover_with_members(base_cover(), {{"height", 2560u}, {"title", "字字字字字字字字字字"}}));
    EXPECT_EQ(wrapped.font_size, 100);
    // Nine ideographs fill 900 of 918 px and the tenth moves to a new line; nothing is scaled to
    // avoid the break.
    EXPECT_EQ(wrapped.title_lines, (std::vector<std::string>{"字字字字字字字字字", "字"}));
}

TEST(CoverLayout, EmptyAndBlankTexts) {
    const CoverLayout blank = layout_of(cover_with_members(base_cover(), {{"title", "   "}}));
    EXPECT_EQ(blank.title_lines, std::vector<std::string>{"   "});
    // Spaces are neither trimmed nor dropped, so they make one full line of 100 × 1.18.
    EXPECT_DOUBLE_EQ(blank.title_height, 118);
    EXPECT_TRUE(blank.subtitle_lines.empty());
    EXPECT_DOUBLE_EQ(blank.total, blank.title_height);
    const CoverLayout empty = layout_of(cover_with_members(base_cover(), {{"title", ""}}));
    EXPECT_EQ(empty.title_lines, std::vector<std::string>{""});
    // An empty title still has one line, while an empty subtitle has none; both widths are
    // nevertheless raised to 1 and never reported as 0.
    EXPECT_EQ(empty.title_width, 1);
    EXPECT_EQ(empty.subtitle_width, 1);
    // A subtitle adds the gap (0.3 fs by default) and its lines at 1.35.
    const CoverLayout subtitled = layout_of(cover_with_members(base_cover(), {{"subtitle", "副标题"}}));
    // Without a subtitle style the size follows the title: 0.38 × 100.
    EXPECT_EQ(subtitled.subtitle_font_size, 38);
    EXPECT_DOUBLE_EQ(subtitled.total, 118 + 30 + 38 * 1.35);
}

TEST(CoverLayout, CentredStylesCentreTheirFrames) {
    const CoverLayout left = layout_of(cover_with_members(base_cover(), {{"subtitle", "副标题"}, {"textX", 0.1}}));
    // The left margin is (1080 − 918) / 2 = 81, and textX adds 0.1 × 1080 = 108. The subtitle
    // checked below stays at 81, so textX belongs to the title alone.
    EXPECT_DOUBLE_EQ(left.title_frame.x, 81 + 108);
    EXPECT_EQ(left.title_frame.align, "left");
    EXPECT_DOUBLE_EQ(left.subtitle_frame.x, 81);
    EXPECT_DOUBLE_EQ(left.subtitle_frame.y, left.block_top + left.title_height + left.gap);

    const CoverLayout centred = layout_of(cover_with_members(base_cover(), {{"template", "neon"}, {"subtitle", "副标题"}}));
    EXPECT_EQ(centred.title_frame.align, "center");
    // A centred frame is compared by its middle, 1080 / 2 = 540, so the check holds whatever width
    // the frame has.
    EXPECT_DOUBLE_EQ(centred.title_frame.x + centred.title_frame.width / 2, 540);
    EXPECT_DOUBLE_EQ(centred.subtitle_frame.x + centred.subtitle_frame.width / 2, 540);
    EXPECT_DOUBLE_EQ(centred.title_width, measure_line_width("字", "sans", 100, 0));
}

TEST(CoverLayout, StylesFillTheirDefaults) {
    // The centred, band and neon columns are compared with template_rules, the others with
    // effective_title_look.
    struct Case {
        const char* name;
        bool centred;
        bool band;
        const char* font_key;
        // A share of the font size, not pixels.
        double stroke;
        double line_height;
        double depth;
        bool neon;
    };
    const Case cases[] = {
        {"bold", true, false, "sans", 0.045, 1.18, 0, false},
        {"minimal", false, false, "sans", 0, 1.18, 0, false},
        {"band", false, true, "sans", 0, 1.18, 0, false},
        {"cream", true, false, "sans", 0.095, 1.04, 0.045, false},
        {"handwritten", false, false, "wenkai", 0, 1.18, 0, false},
        {"neon", true, false, "sans", 0, 1.18, 0, true},
        {"editorial", false, false, "serif", 0, 1.18, 0, false},
        {"retro", true, true, "sans", 0, 1.18, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Cover cover = MUST(validate_cover(cover_with_members(base_cover(), {{"template", c.name}})));
        const TemplateRules rules = template_rules(cover.template_name);
        const TitleLook look = effective_title_look(cover, rules);
        EXPECT_EQ(rules.centred, c.centred);
        EXPECT_EQ(rules.band, c.band);
        EXPECT_EQ(rules.neon, c.neon);
        EXPECT_EQ(look.font_key, c.font_key);
        // The defaults are compared exactly, so they must come out as these very values and not as
        // the result of a calculation close to them.
        EXPECT_EQ(look.stroke_width, c.stroke);
        EXPECT_EQ(look.line_height, c.line_height);
        EXPECT_EQ(look.depth, c.depth);
        // The stroke colour is filled in even for styles whose stroke width is 0.
        EXPECT_EQ(look.stroke_color, "#111111");
        // The cover's own members win over a style's defaults.
        const Cover own = MUST(validate_cover(cover_with_members(base_cover(), {{"template", c.name}, {"fontFamily", "bobo"},
                                                                   {"strokeWidth", 0.0}, {"shadowDepth", 0.1},
                                                                   {"lineHeight", 2.0}})));
        // The 0.0 given for strokeWidth is a set value, not a missing one: it has to switch off
        // the 0.045 of bold and the 0.095 of cream. The rules can be reused because the template
        // is the same.
        const TitleLook own_look = effective_title_look(own, rules);
        EXPECT_EQ(own_look.font_key, "bobo");
        EXPECT_EQ(own_look.stroke_width, 0);
        EXPECT_EQ(own_look.depth, 0.1);
        EXPECT_EQ(own_look.line_height, 2);
    }
}

}  // namespace
}  // namespace vantrel::cover
