/*
 * Checks how the width of a text is measured and how it is broken into lines. Line widths come
 * first, since the tests for the widest line and for wrapping state their limits in terms of them.
 * A comparison with the renderer's own extents ties the measurement to what is drawn.
 */
#include <gtest/gtest.h>

#include "content/svg_renderer.h"
#include "cover/cover_fonts.h"
#include "cover/font_database.h"
#include "cover/text_measurement.h"

namespace vantrel::cover {
namespace {

using Lines = std::vector<std::string>;

// At size 100 an em is 100 units, so expected widths read as percentages of an em and a letter
// spacing of 0.1 adds 10.
double width(std::string_view line, double letter_spacing = 0, std::string_view key = "sans") {
    return measure_line_width(line, key, 100, letter_spacing);
}

TEST(TextMeasurement, MeasuresLinesBySummedAdvances) {
    EXPECT_EQ(width(""), 0);
    EXPECT_EQ(width("", 0.5), 0);
    // Ideographs of these faces are one em wide; letter spacing counts
    // between characters only.
    EXPECT_DOUBLE_EQ(width("字"), 100);
    EXPECT_DOUBLE_EQ(width("字", 0.5), 100);
    // Two characters have one gap and three have two, hence 10 and 20.
    EXPECT_DOUBLE_EQ(width("字a", 0.1) - width("字a"), 10);
    EXPECT_DOUBLE_EQ(width("字a字", 0.1) - width("字a字"), 20);
    EXPECT_DOUBLE_EQ(width("abc"), width("a") + width("b") + width("c"));
    EXPECT_DOUBLE_EQ(measure_line_width("字", "sans", 37.5, 0), 37.5);
    EXPECT_LT(width("i"), width("W"));
    // Characters the face does not map: 0.55 em below U+0080, 1 em above.
    EXPECT_DOUBLE_EQ(width("\x01"), 55);
    EXPECT_DOUBLE_EQ(width("\x01\x01"), 110);
    EXPECT_DOUBLE_EQ(width("\xee\x80\x80"), 100);  // U+E000
}

TEST(TextMeasurement, UnknownKeysMeasureAsSans) {
    const std::string text = "Cover 封面 title";
    for (const char* key : {"", "Sans", "nope"}) EXPECT_DOUBLE_EQ(width(text, 0, key), width(text)) << key;
    // Guards the loop above: if keys were ignored altogether, it would pass too.
    EXPECT_NE(width(text, 0, "wenkai"), width(text));
}

TEST(TextMeasurement, MeasuresCjkLinesAsTheRendererSetsThem) {
    const content::FontSet& fonts = MUST(init_font_database_once())->font_set();
    const std::string line = "封面标题，测试一行中文文字";
    for (const CoverFont& font : kCoverFonts) {
        SCOPED_TRACE(font.family);
        const double pango = content::font_extents(fonts, font.family, 80, line).width;
        // Thirteen characters at size 80 may differ by one unit in total.
        EXPECT_NEAR(measure_line_width(line, font.key, 80, 0), pango, 1.0);
    }
}

TEST(TextMeasurement, TheWidestLineIsTakenOverThePiecesBetweenLineFeeds) {
    EXPECT_EQ(measure_widest_line("", "sans", 100, 0), 0);
    EXPECT_EQ(measure_widest_line("\n\n", "sans", 100, 0), 0);
    EXPECT_DOUBLE_EQ(measure_widest_line("字\n字字字\n字字", "sans", 100, 0), 300);
    // A carriage return stays part of its piece.
    EXPECT_DOUBLE_EQ(measure_widest_line("字字\r\n字", "sans", 100, 0), width("字字\r"));
}

TEST(TextMeasurement, WrapsGreedilyCharacterByCharacter) {
    // Measured rather than written as 200, so the limit and the candidate line come from the same
    // sum and "exactly at the limit" can't fail by rounding.
    const double two = width("字字");
    const struct {
        const char* name;
        std::string text;
        double max_width;
        Lines lines;
    } cases[] = {
        {"empty text", "", 1000, {""}},
        {"trailing line feed", "字字\n", 1000, {"字字", ""}},
        {"two line feeds", "\n\n", 1000, {"", "", ""}},
        {"exactly at the limit", "字字", two, {"字字"}},
        {"just past the limit", "字字字", two, {"字字", "字"}},
        {"below the limit", "字字", two - 0.001, {"字", "字"}},
        {"narrower than any character", "字a字", 1, {"字", "a", "字"}},
        {"spaces stay where they fall", "字 字 字", width("字 "), {"字 ", "字 ", "字"}},
        {"no word boundaries", "Cover title", width("Cover t"), {"Cover t", "itle"}},
        {"paragraphs wrap on their own", "字字字\n字", two, {"字字", "字", "字"}},
    };
    for (const auto& test_case : cases)
        EXPECT_EQ(wrap_text_lines(test_case.text, "sans", 100, 0, test_case.max_width), test_case.lines)
            << test_case.name;
    // Letter spacing widens the candidate line too.
    EXPECT_EQ(wrap_text_lines("字字", "sans", 100, 0.1, two), (Lines{"字", "字"}));
    // The gap brings the pair to 210: too wide for 200, an exact fit here.
    EXPECT_EQ(wrap_text_lines("字字", "sans", 100, 0.1, two + 10), (Lines{"字字"}));
}

}  // namespace
}  // namespace vantrel::cover
