/*
 * Checks the fonts that covers are drawn with, from the key stored in a cover, through the search
 * for font files, to the pixels on a canvas. Drawing is judged by comparing the PNG bytes of one
 * rendered line, so no reference images are needed. Most drawing goes through the database that is
 * built once per process, while the tests that move the executable directory call the search or
 * build functions directly and so do not depend on that shared copy.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "base/process.h"
#include "base/runtime.h"
#include "content/svg_renderer.h"
#include "cover/cover_fonts.h"
#include "cover/font_database.h"
#include "tests/support/executable_directory.h"
#include "tests/support/temp_home.h"

namespace vantrel::cover {
namespace {

namespace fs = std::filesystem;

// Callers keep a reference to the font set after this temporary handle is gone, so they need the
// shared database to stay alive for the rest of the process.
FontDatabaseHandle database() { return MUST(init_font_database_once()); }

// The PNG bytes of one line of text in `family`, drawn with `fonts`: equal
// bytes mean equal pixels.
std::string drawn_line(const content::FontSet& fonts, std::string_view family, std::string_view text,
                       std::string_view weight = "700") {
    // Only the text is escaped. The family and weight go into the attributes as they are, so
    // callers must pass values without quotes or markup; a comma-separated family list is fine.
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="640" height="120">)"
                            R"(<text x="10" y="90" font-size="72" font-weight=")" + std::string(weight) +
                            R"(" font-family=")" + std::string(family) + R"(" fill="#000000">)" +
                            content::escape_xml(text) + "</text></svg>";
    // The same font set is given to parsing and to drawing, so both steps choose from the same
    // faces.
    const content::SvgTree tree = MUST(content::parse_svg(svg, fonts));
    content::Canvas canvas = MUST(content::create_canvas(640, 120, "too large"));
    MUST(content::draw_svg(tree, canvas, fonts));
    return MUST(content::encode_png(canvas));
}

// Keys match exactly: "Serif" with a capital and "bobo " with a trailing space both fall back to
// the sans family.
TEST(CoverFonts, KeysResolveToTheirFamiliesAndEverythingElseToSans) {
    const struct {
        const char* key;
        const char* family;
    } cases[] = {
        {"sans", "Noto Sans SC"}, {"serif", "Noto Serif SC"}, {"bobo", "KN Bobohei"}, {"wenkai", "LXGW WenKai"},
        {"", "Noto Sans SC"},     {"Serif", "Noto Sans SC"},  {"bobo ", "Noto Sans SC"},
    };
    for (const auto& test_case : cases) {
        EXPECT_EQ(resolve_font_family(test_case.key), test_case.family) << test_case.key;
        // The expected answer follows from the family, so the table needs no extra column. "serif"
        // resolves to another family and is a key; "Serif" falls back to sans without being "sans"
        // and is not.
        EXPECT_EQ(is_font_key(test_case.key), resolve_font_family(test_case.key) != "Noto Sans SC" ||
                                                   std::string_view(test_case.key) == "sans");
    }
}

TEST(CoverFonts, EachFileDeclaresExactlyItsFamily) {
    const std::vector<fs::path> files = MUST(find_cover_font_files());
    // Must stop the test on failure, because the loop uses one index for both lists.
    ASSERT_EQ(files.size(), kDrawnFonts.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        // fc-scan prints a line for each face in the file, so the exact comparison also fails for
        // a file with a second face.
        const auto scan = MUST(block_on(
            run_process(ProcessSpec{.program = "fc-scan", .args = {"--format", "%{family}\n", files[i].string()}})));
        ASSERT_TRUE(scan.status.success()) << scan.stderr_bytes;
        EXPECT_EQ(scan.stdout_bytes, std::string(kDrawnFonts[i].family) + "\n");
    }
}

TEST(CoverFonts, FilesBesideTheProgramComeFirst) {
    testing::TempDir dir;
    fs::create_directories(dir.path() / "fonts");
    // Looked up before the directory is overridden, so the link points to the checkout's file.
    // Index 1 is the serif font, as the check on files[1] below confirms.
    const fs::path checkout_serif = MUST(find_cover_font_files())[1];
    fs::create_symlink(checkout_serif, dir.path() / "fonts" / "NotoSerifSC-Bold.otf");
    const testing::ScopedExecutableDirectory beside(dir.path());
    const std::vector<fs::path> directories = cover_font_directories();
    // Two directories belong to the program's surroundings; at least one more must follow, or the
    // fonts absent from the temporary folder could not be found.
    ASSERT_GE(directories.size(), 3u);
    EXPECT_EQ(directories[0], dir.path() / "fonts");
    EXPECT_EQ(directories[1], dir.path() / ".." / "lib" / "vantrel" / "fonts");
    const std::vector<fs::path> files = MUST(find_cover_font_files());
    EXPECT_EQ(files[1], dir.path() / "fonts" / "NotoSerifSC-Bold.otf");
    // Only the serif file lies beside the program. The first font still comes from elsewhere, so
    // the search falls back file by file and not for the whole set.
    EXPECT_NE(files[0].parent_path(), dir.path() / "fonts");
}

TEST(CoverFonts, AnUnreadableFontFailsTheBuildNamingTheFile) {
    testing::TempDir dir;
    fs::create_directories(dir.path() / "fonts");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the build reads them.
    std::ofstream(dir.path() / "fonts" / "KNBobohei.ttf") << "not a font";
    const testing::ScopedExecutableDirectory beside(dir.path());
    const Result<FontDatabaseHandle> built = build_font_database();
    ASSERT_FALSE(built.ok());
    EXPECT_NE(built.error().message().find("KNBobohei.ttf"), std::string::npos) << built.error().message();
}

TEST(CoverFonts, ThePrivateFontMapHoldsTheFourFamiliesOnly) {
    EXPECT_EQ(content::font_family_names(database()->font_set()),
              (std::vector<std::string>{"KN Bobohei", "LXGW WenKai", "Noto Sans SC", "Noto Serif SC"}));
}

TEST(CoverFonts, DrawsEachFamilyWithItsOwnFaceAndNoSystemFont) {
    const content::FontSet& fonts = database()->font_set();
    // Latin and Chinese letters together, so equal bytes mean that both scripts came from the same
    // faces.
    const std::string text = "Vantrel 封面标题";
    // Drawn at the default weight of 700, the baseline for the comparisons below.
    const std::string sans = drawn_line(fonts, "Noto Sans SC", text);
    EXPECT_NE(drawn_line(fonts, "KN Bobohei", text), drawn_line(fonts, "LXGW WenKai", text));
    EXPECT_NE(drawn_line(fonts, "Noto Serif SC", text), sans);
    // A system family in front is not there to be found.
    EXPECT_EQ(drawn_line(fonts, "DejaVu Sans, Noto Sans SC", text), sans);
    // The generic names are mapped inside the private set: sans-serif gives Noto Sans SC and serif
    // gives Noto Serif SC.
    EXPECT_EQ(drawn_line(fonts, "sans-serif", text), sans);
    EXPECT_EQ(drawn_line(fonts, "serif", text), drawn_line(fonts, "Noto Serif SC", text));
    // The sans family has a face of each weight; text set at 400 is not bold.
    EXPECT_NE(drawn_line(fonts, "Noto Sans SC", text, "400"), sans);
    // Each face is drawn as it is: bold asked of a regular face is not made up.
    EXPECT_EQ(drawn_line(fonts, "LXGW WenKai", text, "700"), drawn_line(fonts, "LXGW WenKai", text, "400"));
}

TEST(CoverFonts, RenderingsWithTheSystemFontsAroundAPrivateOneKeepThem) {
    const content::FontSet system_fonts;
    const std::string text = "Vantrel 封面标题";
    const std::string before = drawn_line(system_fonts, "DejaVu Sans, Noto Sans SC", text);
    const std::string private_line = drawn_line(database()->font_set(), "DejaVu Sans, Noto Sans SC", text);
    // The last check needs this difference: if the private fonts stayed in use after their
    // drawing, the third line would match private_line instead of before.
    EXPECT_NE(before, private_line);
    EXPECT_EQ(drawn_line(system_fonts, "DejaVu Sans, Noto Sans SC", text), before);
}

TEST(CoverFonts, ThreadsAskingAtOnceShareOneDatabase) {
    // Each test runs in its own process, so this is the first request.
    FontDatabaseHandle first;
    FontDatabaseHandle second;
    // Each thread writes only its own handle, and both are joined before the handles are read, so
    // no lock is needed here.
    std::thread one([&] { first = database(); });
    std::thread two([&] { second = database(); });
    one.join();
    two.join();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(database(), first);
}

TEST(CoverFonts, EachRenderingThreadDrawsWithItsOwnMapOfTheSameFonts) {
    const content::FontSet& fonts = database()->font_set();
    const std::string here = drawn_line(fonts, "LXGW WenKai", "文楷");
    std::string there;
    std::thread other([&] { there = drawn_line(fonts, "LXGW WenKai", "文楷"); });
    other.join();
    EXPECT_EQ(here, there);
}

}  // namespace
}  // namespace vantrel::cover
