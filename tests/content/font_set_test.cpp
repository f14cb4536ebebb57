/*
 * Builds font sets from files and checks what they offer, by listing their families and by
 * measuring text with them. A set made from files is private to those files, while a default one
 * is not. One bad file fails the whole set. The Liberation fonts must be installed at the fixed
 * paths used here.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "content/font_set.h"
#include "content/svg_renderer.h"
#include "tests/support/temp_home.h"

namespace vantrel::content {
namespace {

namespace fs = std::filesystem;

const fs::path kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const fs::path kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

TEST(FontSet, HoldsExactlyItsFilesAndNoSystemFont) {
    const FontSet fonts = MUST(FontSet::from_files({kLiberationSans}, {{"serif", "Liberation Sans"}}));
    EXPECT_TRUE(fonts.is_private());
    EXPECT_EQ(font_family_names(fonts), std::vector<std::string>{"Liberation Sans"});
    EXPECT_FALSE(FontSet().is_private());
    EXPECT_GT(font_family_names(FontSet()).size(), 1u);
}

TEST(FontSet, RefusesAFileThatIsMissingOrHoldsNoFace) {
    testing::TempDir dir;
    const fs::path garbage = dir.path() / "broken.ttf";
    std::ofstream(garbage) << "not a font";
    // The good font comes first in the list, so the error has to name the second file. The last
    // case is a folder, which exists but is no font file.
    for (const fs::path& file : {dir.path() / "missing.ttf", garbage, dir.path()}) {
        const Result<FontSet> fonts = FontSet::from_files({kLiberationSans, file}, {});
        ASSERT_FALSE(fonts.ok()) << file;
        EXPECT_NE(fonts.error().message().find(file.string()), std::string::npos) << fonts.error().message();
    }
}

TEST(FontSet, GenericFamiliesStandForTheNamedFamily) {
    const FontSet fonts = MUST(FontSet::from_files({kLiberationSans, kLiberationSerif},
                                                   {{"sans-serif", "Liberation Serif"}}));
    // Width tells the two families apart. Unless Sans and Serif differ here, the equality for
    // "sans-serif" would prove nothing.
    const double serif = font_extents(fonts, "Liberation Serif", 100, "Wide text").width;
    EXPECT_NE(font_extents(fonts, "Liberation Sans", 100, "Wide text").width, serif);
    EXPECT_EQ(font_extents(fonts, "sans-serif", 100, "Wide text").width, serif);
}

}  // namespace
}  // namespace vantrel::content
