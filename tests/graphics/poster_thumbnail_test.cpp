/*
 * Draws SVG posters into PNG thumbnails whose longer side is at most 480 pixels and checks the
 * result. The cases write a small generated SVG to one path in the fixture's temporary folder,
 * then judge that file by probing its stream, decoding its pixels or comparing its bytes. The text
 * cases go further: one compares the thumbnail with a drawing made step by step from the content
 * and cover functions, the other compares the ink left by two font weights.
 */
#include "graphics/poster_thumbnail.h"

#include <gtest/gtest.h>

#include <string>

#include "content/svg_renderer.h"
#include "cover/font_database.h"
#include "cover/png_encoding.h"
#include "tests/support/media_probe.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::graphics {
namespace {

namespace fs = std::filesystem;

// Red on the left half, blue on the right.
std::string halves_poster(const std::string& width, const std::string& height) {
    // The sizes are pasted in as text, so a case can pass "480.4" or "100%" as easily as a whole
    // number. The rectangles are sized in percentages, so the colour border stays in the middle
    // whatever the size.
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + width + R"(" height=")" + height +
           R"("><rect width="100%" height="100%" fill="#ff0000"/><rect x="50%" width="50%" height="100%" )"
           R"(fill="#0000ff"/></svg>)";
}

class PosterThumbnail : public ::testing::Test {
protected:
    fs::path target() const { return dir_.path() / "thumbnail.png"; }
    // Probes the file again on each call, so the answer describes the thumbnail drawn last.
    Json stream() const { return testing::ffprobe_json(target())["streams"][0]; }
    testing::TempDir dir_;
};

TEST_F(PosterThumbnail, TheLongerSideBecomesAtMostFourHundredEighty) {
    // 1920x1080 is scaled by 480/1920 = 0.25 to 480x270, while 300x200 already fits and is not
    // enlarged. 100000x10 would come out 0.048 pixels high, so the short side is held at 1.
    // 480.4x100 shows that a fractional size is accepted: the height of about 99.9 rounds to 100.
    const struct {
        const char* width;
        const char* height;
        unsigned expected_width;
        unsigned expected_height;
    } cases[] = {
        {"1920", "1080", 480, 270}, {"300", "200", 300, 200}, {"100000", "10", 480, 1}, {"10", "100000", 1, 480},
        {"481", "481", 480, 480},   {"960", "5", 480, 3},  // 2.5 rounds away from zero
        {"480.4", "100", 480, 100},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.width) + "x" + c.height;
        // The rounds share one target, so a failed drawing has to stop the test here; the probe
        // below would otherwise read the previous round's file.
        ASSERT_TRUE(draw_poster_thumbnail(halves_poster(c.width, c.height), target()).ok()) << label;
        const Json probed = stream();
        EXPECT_EQ(probed["width"], c.expected_width) << label;
        EXPECT_EQ(probed["height"], c.expected_height) << label;
        EXPECT_EQ(probed["pix_fmt"], "rgba") << label;
    }
}

// Drawn scaled from the top-left corner: the halves stay halves.
TEST_F(PosterThumbnail, ThePictureIsDrawnScaledAndReplacesTheFile) {
    // Plain text stands at the target first, so the decoding below can succeed only if the file
    // was really replaced.
    testing::write_text(target(), "old thumbnail");
    const auto drawn = block_on(render_poster_thumbnail(halves_poster("1920", "1080"), target()));
    ASSERT_TRUE(drawn.ok()) << drawn.error().message();
    const testing::Picture picture = testing::decode_picture(target(), 480, 270);
    // The colour border falls at x = 240, half of 480. Samples on both sides of it and in the
    // corners catch a shifted drawing as well as an unscaled one, which would show only the red
    // half, 960 units wide. The limits 250 and 5 leave room for small rounding in the colours.
    for (const auto [x, y] : {std::pair{0, 0}, std::pair{239, 269}}) {
        const unsigned char* red = picture.pixel(x, y);
        EXPECT_GT(red[0], 250);
        EXPECT_LT(red[2], 5);
    }
    for (const auto [x, y] : {std::pair{241, 0}, std::pair{479, 269}}) {
        const unsigned char* blue = picture.pixel(x, y);
        EXPECT_LT(blue[0], 5);
        EXPECT_GT(blue[2], 250);
    }
    EXPECT_EQ(fs::directory_iterator(dir_.path())->path(), target()) << "no temporary file is left";
}

TEST_F(PosterThumbnail, UnreadableAndUnsizedPostersAreRefused) {
    // The tag is cut off, so parsing fails. Only the presence of a message is asked for, not its
    // wording.
    const auto broken = draw_poster_thumbnail("<svg", target());
    ASSERT_FALSE(broken.ok());
    EXPECT_FALSE(broken.error().message().empty());
    // Percentages give the poster no pixel size of its own, so there is nothing to scale from.
    const auto unsized = draw_poster_thumbnail(halves_poster("100%", "100%"), target());
    ASSERT_FALSE(unsized.ok());
    EXPECT_EQ(unsized.error().message(), "动画缩略图尺寸无效");
    // Checked after both refusals, which share the target: neither may create the file.
    EXPECT_FALSE(fs::exists(target()));
}

// Text set in "Noto Sans SC" is drawn with the cover fonts: the same pixels
// as the cover renderer's drawing of the poster, and ink where the text is.
TEST_F(PosterThumbnail, TextIsSetWithTheCoverFonts) {
    // 400x120 is below the limit, so the poster is drawn at its own size and can be compared with
    // a canvas of the same size.
    const std::string poster =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="120"><text x="10" y="90" )"
        R"(font-family="Noto Sans SC" font-size="80" fill="#ffffff">第一章 MG</text></svg>)";
    ASSERT_TRUE(draw_poster_thumbnail(poster, target()).ok());

    const cover::FontDatabaseHandle database = MUST(cover::init_font_database_once());
    const content::SvgTree tree = MUST(content::parse_svg(poster, database->font_set()));
    content::Canvas canvas = MUST(content::create_canvas(400, 120, "too large"));
    ASSERT_TRUE(content::draw_svg(tree, canvas, database->font_set()).ok());
    // The encoded files are compared byte for byte, so the drawing and the PNG encoding must both
    // agree.
    EXPECT_EQ(testing::read_text(target()), MUST(cover::encode_rgba_png(canvas)));

    const testing::Picture picture = testing::decode_picture(target(), 400, 120);
    // Two drawings that both lost the text would also be equal; counting whitish pixels in the
    // rows around the text rules that out.
    EXPECT_GT(picture.count_in_rows(20, 100, testing::is_whitish), 1000u);
}

// Text set at 400 is drawn with the Regular face, as the page and the motion
// renderer draw it, and text at 700 with the Bold: the Regular's thinner
// strokes leave clearly less ink.
TEST_F(PosterThumbnail, RegularAndBoldTextKeepTheirWeights) {
    // The poster has no background, so the visible pixels are the glyphs alone. The lambda returns
    // a value, and ASSERT macros work only in functions returning void, hence EXPECT.
    const auto ink = [&](const std::string& weight) {
        const std::string poster =
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="480" height="120"><text x="10" y="90" )"
            R"(font-family="Noto Sans SC" font-size="80" font-weight=")" +
            weight + R"(" fill="#ffffff">第一章 MG</text></svg>)";
        EXPECT_TRUE(draw_poster_thumbnail(poster, target()).ok()) << weight;
        return testing::decode_picture(target(), 480, 120).count_in_rows(0, 120, testing::is_visible);
    };
    const std::size_t regular = ink("400");
    const std::size_t bold = ink("700");
    EXPECT_GT(regular, 1000u);
    // Whole-number form of "regular is below 85% of bold": with 8000 regular pixels, bold needs at
    // least 9412.
    EXPECT_LT(regular * 100, bold * 85) << "regular " << regular << ", bold " << bold;
}

}  // namespace
}  // namespace vantrel::graphics
