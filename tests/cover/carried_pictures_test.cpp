/*
 * Checks the pictures that are carried inside the program: two cover backgrounds, the sticker art
 * and the SVG fragment that crops a sticker to its visible part. Background sizes come from a full
 * decode, while bit depth and colour type are read straight from the PNG header. Sticker art is
 * shared between requests, so some checks compare addresses instead of contents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "base/base64.h"
#include "base/number_text.h"
#include "cover/carried_pictures.h"
#include "cover/decoration_art.h"
#include "cover/png_decoding.h"

namespace vantrel::cover {
namespace {

// The colour type and bit depth from a PNG's header chunk.
struct PngFormat {
    int bit_depth = 0;
    int colour_type = 0;  // 2 RGB, 6 RGBA
};
// The 8-byte signature, the chunk's length and type, and the 4-byte width and height fill the
// first 24 bytes, so these two values follow at 24 and 25. There is no length check: the caller
// must pass at least 26 bytes.
PngFormat png_format(std::string_view png) {
    return {static_cast<unsigned char>(png[24]), static_cast<unsigned char>(png[25])};
}

TEST(CarriedPictures, BuiltInBackgroundsArePortraitRgbPictures) {
    for (const char* id : {"lifestyle", "travel"}) {
        SCOPED_TRACE(id);
        const std::optional<std::string_view> png = builtin_background_picture(id);
        ASSERT_TRUE(png);
        const RgbaPicture picture = MUST(decode_png_rgba(*png));
        EXPECT_EQ(picture.width, 1086u);
        EXPECT_EQ(picture.height, 1448u);
        EXPECT_EQ(png_format(*png).bit_depth, 8);
        EXPECT_EQ(png_format(*png).colour_type, 2);
    }
    // Ids are matched exactly, and an unknown one gives an empty optional instead of a default
    // picture.
    EXPECT_FALSE(builtin_background_picture("Travel"));
    EXPECT_FALSE(builtin_background_picture(""));
}

TEST(CarriedPictures, StickersKeepTheirVisibleBoxes) {
    struct Case {
        const char* kind;
        DecorationArt expected;
    };
    // The numbers are left, top, width and height of the visible box, then the size of the whole
    // image. The underline box ends at 58 + 1448 = 1506, inside the 1536 px image. The empty first
    // member is the picture data, which is not compared. Unknown kinds, the empty one included,
    // fall back to the paper art.
    const Case cases[] = {
        {"underline", {{}, 58, 356, 1448, 308, 1536, 1024}},
        {"sun", {{}, 67, 68, 1123, 1117, 1254, 1254}},
        {"paper", {{}, 48, 351, 1452, 332, 1536, 1024}},
        {"anything else", {{}, 48, 351, 1452, 332, 1536, 1024}},
        {"", {{}, 48, 351, 1452, 332, 1536, 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const DecorationArt& art = decoration_art(c.kind);
        EXPECT_EQ(art.left, c.expected.left);
        EXPECT_EQ(art.top, c.expected.top);
        EXPECT_EQ(art.width, c.expected.width);
        EXPECT_EQ(art.height, c.expected.height);
        EXPECT_EQ(art.image_width, c.expected.image_width);
        EXPECT_EQ(art.image_height, c.expected.image_height);
        EXPECT_EQ(png_format(art.png).colour_type, 6);
        EXPECT_EQ(png_format(art.png).bit_depth, 8);
    }
    // Decoded once: every request shares the same picture.
    EXPECT_EQ(&decoration_art("sun"), &decoration_art("sun"));
    // "label" is no known kind, so it gets the very same paper object.
    EXPECT_EQ(&decoration_art("paper"), &decoration_art("label"));
    // The art refers to the carried bytes themselves and holds no copy of them.
    EXPECT_EQ(decoration_art("sun").png.data(), picture_bytes(sun_doodle_png()).data());
}

TEST(CarriedPictures, StickerFragmentCropsToTheVisibleBox) {
    const std::string png = base64_encode(decoration_art("sun").png);
    // Without a height the visible part keeps its proportions.
    const double height = 200.0 * 1117 / 1123;
    EXPECT_EQ(decoration_svg("sun", 500, 300, 200, std::nullopt, -12.5),
              "<g transform=\"rotate(-12.5 500 300)\"><svg x=\"400\" y=\"" + f64_to_string(300 - height / 2) +
                  "\" width=\"200\" height=\"" + f64_to_string(height) +
                  "\" viewBox=\"67 68 1123 1117\" preserveAspectRatio=\"none\"><image width=\"1254\" "
                  "height=\"1254\" href=\"data:image/png;base64," +
                  png + "\"/></svg></g>");
    EXPECT_EQ(f64_to_string(height), "198.9314336598397");
    // A given height stretches the box.
    const std::string label = decoration_svg("paper", 100.5, 50, 300, 80, 0);
    // The long picture data follows this start, so the failure message prints just the first 300
    // characters.
    EXPECT_TRUE(label.starts_with("<g transform=\"rotate(0 100.5 50)\"><svg x=\"-49.5\" y=\"10\" width=\"300\" "
                                  "height=\"80\" viewBox=\"48 351 1452 332\" preserveAspectRatio=\"none\"><image "
                                  "width=\"1536\" height=\"1024\" href=\"data:image/png;base64,"))
        << label.substr(0, 300);
}

}  // namespace
}  // namespace vantrel::cover
