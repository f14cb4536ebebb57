/*
 * Draws one SVG on a canvas, writes the canvas with the default PNG encoder and with the quick
 * one, and compares the pixels FFmpeg decodes from both files. The two files may differ in their
 * bytes, but not in any decoded RGBA value.
 */
#include <gtest/gtest.h>

#include "base/files.h"
#include "content/quick_png.h"
#include "content/svg_renderer.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/temp_home.h"

namespace vantrel::content {
namespace {

using namespace testing;

// Half-transparent text and shapes, where unpremultiplying shows.
TEST(QuickPng, HoldsTheSamePixelsAsTheDefaultEncoding) {
    TempDir dir;
    const SvgTree tree = MUST(parse_svg(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="161" height="47">)"
        R"(<rect x="3" y="2" width="150" height="40" rx="9" fill="#1a2b3c" fill-opacity="0.55"/>)"
        R"(<text x="12" y="33" font-size="26" fill="#f5e04a" fill-opacity="0.8">字幕 Caption</text></svg>)",
        FontSet()));
    Canvas canvas = MUST(create_canvas(161, 47, "too large"));
    MUST(draw_svg(tree, canvas, FontSet()));
    const auto standard = dir.path() / "standard.png";
    const auto quick = dir.path() / "quick.png";
    MUST(write_png_file(canvas, standard));
    MUST(write_bytes_atomically(quick, MUST(encode_png_quickly(canvas)), dir.path() / "quick.tmp", 0644));

    const Picture expected = decode_picture(standard, 161, 47);
    const Picture written = decode_picture(quick, 161, 47);
    // Two empty pictures would also be equal, so more than 1000 of the 7567 pixels must be
    // visible.
    EXPECT_GT(expected.count_in_rows(0, 47, is_visible), 1000u);
    // Compared as a plain condition, so a mismatch does not print 30268 raw bytes for each
    // picture.
    EXPECT_TRUE(written.rgba == expected.rgba);
}

}  // namespace
}  // namespace vantrel::content
