/*
 * Checks the drawing steps singly and as a chain, in which SVG text becomes a tree, is drawn on a
 * canvas, written as PNG and decoded again. Reading the file back lets the pixels be compared
 * instead of the file's bytes, which depend on the encoder.
 */
#include <gtest/gtest.h>

#include "content/svg_renderer.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/temp_home.h"

namespace vantrel::content {
namespace {

using namespace testing;

// Text that is already escaped is escaped again, so `&lt;` is shown literally and does not turn
// into a bracket.
TEST(SvgRenderer, EscapesMarkupButNotTheApostrophe) {
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain 文字", "plain 文字"},
        {"a&b", "a&amp;b"},
        {"&lt;", "&amp;lt;"},
        {"<tag attr=\"v\">", "&lt;tag attr=&quot;v&quot;&gt;"},
        {"it's", "it's"},
    };
    for (const auto& test_case : cases) EXPECT_EQ(escape_xml(test_case.text), test_case.escaped);
}

TEST(SvgRenderer, DrawsOntoATransparentCanvasAndWritesRgbaPng) {
    vantrel::testing::TempDir dir;
    const SvgTree tree = MUST(parse_svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                                        R"(<rect x="0" y="0" width="20" height="10" fill="#ff0000"/></svg>)",
                                        FontSet()));
    Canvas canvas = MUST(create_canvas(40, 20, "too large"));
    MUST(draw_svg(tree, canvas, FontSet()));
    const auto file = dir.path() / "picture.png";
    MUST(write_png_file(canvas, file));
    const Picture picture = decode_picture(file, 40, 20);
    const unsigned char* drawn = picture.pixel(5, 5);
    EXPECT_EQ((std::vector<int>{drawn[0], drawn[1], drawn[2], drawn[3]}), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(picture.pixel(30, 15)[3], 0);
    // The rectangle covers 20 × 10 = 200 pixels, so an exact count rules out stray or half-covered
    // edges.
    EXPECT_EQ(picture.count_in_rows(0, 20, is_visible), 200u);
}

TEST(SvgRenderer, ReportsTheParserAndCanvasFailures) {
    const auto broken = parse_svg("<svg xmlns=\"http://www.w3.org/2000/svg\"><text>", FontSet());
    ASSERT_FALSE(broken.ok());
    EXPECT_FALSE(broken.error().message().empty());
    // Zero sides get the caller's message too. 40000 × 10 is a small area, so the side itself is
    // limited, and the last pair would overflow 64 bits at four bytes per pixel.
    for (const auto& [width, height] : {std::pair{0u, 10u}, {10u, 0u}, {40000u, 10u}, {4294967295u, 4294967295u}}) {
        const auto canvas = create_canvas(width, height, "画布过大");
        ASSERT_FALSE(canvas.ok());
        EXPECT_EQ(canvas.error().message(), "画布过大");
    }
}

// Fractions are cut off, negatives become 0 and huge values stop at the largest 32-bit count. Both
// extremes are sizes that `create_canvas` refuses.
TEST(SvgRenderer, CanvasSidesAreWholeNonNegativeCounts) {
    EXPECT_EQ(canvas_side(1920.0), 1920u);
    EXPECT_EQ(canvas_side(1080.9), 1080u);
    EXPECT_EQ(canvas_side(-3.0), 0u);
    EXPECT_EQ(canvas_side(1e12), 4294967295u);
}

TEST(SvgRenderer, FontsReachAboveAndBelowTheBaseline) {
    for (const char* text : {"Title", "标题"}) {
        SCOPED_TRACE(text);
        // At size 100 the extents read as percentages. The bounds are wide because installed fonts
        // differ between machines.
        const FontExtents extents = font_extents(FontSet(), "Arial, PingFang SC, Microsoft YaHei, sans-serif", 100, text);
        EXPECT_GT(extents.ascent, 60);
        EXPECT_LT(extents.ascent, 130);
        EXPECT_GT(extents.descent, 5);
        EXPECT_LT(extents.descent, 50);
    }
}

}  // namespace
}  // namespace vantrel::content
