/*
 * Composes covers to SVG text and checks which fragments are drawn, in which order and with which
 * numbers. A test takes a small JSON cover, overrides some members, and passes it through
 * validation and then composition. One test compares whole texts with stored golden files, and the
 * others search for single fragments. Since SVG paints later elements over earlier ones, a
 * position in the text stands for a layer, and many checks compare positions.
 */
#include <gtest/gtest.h>

#include <regex>

#include "base/number_text.h"
#include "cover/cover_composition.h"
#include "cover/cover_validation.h"
#include "cover/decoration_art.h"
#include "tests/support/golden_file.h"

namespace vantrel::cover {
namespace {

// The title holds the characters that need escaping in SVG. Shadow, decorations, text frame and
// subtitle style are left out, so a test that needs one adds it. The 400 × 320 canvas keeps the
// positions in the tests easy to work out.
Json small_cover(const std::string& template_name) {
    return {{"width", 400u},        {"height", 320u},       {"title", "Tom & <Jerry>"}, {"subtitle", "第二行 \"引号\""},
            {"template", template_name}, {"position", "bottom"}, {"fontSize", 40u},  {"color", "#ffcc00"},
            {"shade", 0.25},        {"zoom", 1.0},          {"offsetX", 0.0},       {"offsetY", 0.0}};
}

// The cover is taken by value, so the caller's one stays as it was. A nested object replaces the
// old one as a whole and is not merged with it.
Json with_members(Json cover, const Json& members) {
    for (const auto& [key, value] : members.items()) cover[key] = value;
    return cover;
}

// A failed validation or composition fails the test here, so this helper suits covers that are
// expected to succeed.
std::string compose(const Json& value, const std::optional<ResolvedBackground>& background = std::nullopt) {
    return MUST(compose_cover_svg(MUST(validate_cover(value)), background));
}

// Counts matches that do not overlap, since each search starts after the last match. The needle
// must not be empty, or the position would never move on and the loop would not end.
std::size_t count(const std::string& text, const std::string& needle) {
    std::size_t found = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++found;
    return found;
}

Json shadow_json(double x, double y, double blur) {
    return {{"enabled", true}, {"color", "#000000"}, {"opacity", 0.5}, {"x", x}, {"y", y}, {"blur", blur}};
}

// One small cover for each style's rules, as text: the fragment order, the
// number form, the escaping and the definitions, present even when empty.
TEST(CoverComposition, EachStyleMatchesItsGoldenText) {
    // The bytes are no real picture. Composition takes the size from the last two members and
    // needs nothing from the content.
    const ResolvedBackground picture{"PNG", "image/png", 4, 3};
    struct Case {
        const char* name;
        Json cover;
        std::optional<ResolvedBackground> background;
    };
    const Case cases[] = {
        {"bold", small_cover("bold"), std::nullopt},
        {"minimal", with_members(small_cover("minimal"), {{"subtitle", ""}, {"position", "top"}}), picture},
        {"band", with_members(small_cover("band"), {{"textX", 0.1}}), std::nullopt},
        {"cream", with_members(small_cover("cream"), {{"shadow", shadow_json(3, -4, 6)}}), std::nullopt},
        {"handwritten",
         with_members(small_cover("handwritten"),
              {{"rotation", -4.5},
               {"subtitleStyle", {{"fontFamily", "serif"}, {"fontSize", 20u}, {"color", "#ffffff"},
                                  {"rotation", 3.0}, {"paper", false}, {"gap", 0.5}, {"x", 0.05}, {"y", 0.0},
                                  {"letterSpacing", 0.1}, {"strokeWidth", 0.05}, {"shadow", shadow_json(0, 2, 4)}}}}),
         std::nullopt},
        {"neon", with_members(small_cover("neon"), {{"position", "center"}}), std::nullopt},
        {"editorial",
         with_members(small_cover("editorial"),
              {{"textFrame", {{"x", 30.0}, {"y", 40.0}, {"width", 300.0}, {"align", "right"}}},
               {"fillOpacity", 0.82}}),
         std::nullopt},
        {"retro",
         with_members(small_cover("retro"), {{"textFrame", {{"x", 50.0}, {"y", 60.0}, {"width", 280.0}, {"align", "center"}}}}),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = compose(c.cover, c.background);
        // The added line break lets the golden file end with a newline while the composed text has
        // none.
        testing::expect_matches_golden_file("tests/cover/golden/" + std::string(c.name) + ".svg", svg + "\n");
        // Escaping is checked apart from the golden text, so a golden file that contains a raw tag
        // cannot hide the mistake.
        EXPECT_NE(svg.find("Tom &amp; &lt;Jerry"), std::string::npos);
        EXPECT_EQ(svg.find("<Jerry>"), std::string::npos);
    }
    // This style needs no gradient or filter, yet the empty definitions element stays in the text.
    EXPECT_NE(compose(small_cover("minimal")).find("<defs></defs>"), std::string::npos);
}

TEST(CoverComposition, DepthCopiesStackFarthestFirst) {
    // 6 × 100 × 0.06 ÷ 6 = 6: the copies lie 6, 5, 4, 3, 2 and 1 px away.
    const std::string svg = compose(with_members(small_cover("minimal"), {{"width", 1080u}, {"height", 1440u},
                                                                  {"fontSize", 100u}, {"shadowDepth", 0.06},
                                                                  {"title", "字"}, {"subtitle", ""}}));
    // The delimiter `re` is needed because the pattern contains a closing bracket followed by a
    // quote, which would end a plain raw string. The space before the closing bracket of the tag
    // belongs to the copies' form and keeps the front line from matching.
    const std::regex copy(R"re(<text [^>]* x="([-0-9.]+)" y="([-0-9.]+)" fill="#111111" >字</text>)re");
    const std::regex line(R"re(<text [^>]* x="([-0-9.]+)" y="([-0-9.]+)" fill="#ffcc00" )re"
                          R"re(fill-opacity="1" paint-order="stroke">字</text>)re");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(svg, found, line));
    const double x = std::stod(found[1]);
    const double y = std::stod(found[2]);
    std::vector<double> offsets;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), copy); it != std::sregex_iterator(); ++it) {
        // Equal distances in x and y mean that the copies run along a diagonal.
        EXPECT_DOUBLE_EQ(std::stod((*it)[1]) - x, std::stod((*it)[2]) - y);
        // Rounding to nine decimals removes the error left by subtracting parsed numbers, so the
        // list can be compared exactly below.
        offsets.push_back(std::round((std::stod((*it)[1]) - x) * 1e9) / 1e9);
    }
    EXPECT_EQ(offsets, (std::vector<double>{6, 5, 4, 3, 2, 1}));
    // The first copy comes before the front line, which is therefore painted over it.
    EXPECT_LT(svg.find("fill=\"#111111\" >"), svg.find("paint-order"));
}

TEST(CoverComposition, NeonAtDepthZeroGlowsUnderTheLine) {
    const std::string svg = compose(with_members(small_cover("neon"), {{"subtitle", ""}, {"title", "Hi"}}));
    // The first group captures the attributes that the line shares with its copies, and the other
    // two its position. The expected copy is built from them, so the test does not fix font or
    // layout numbers.
    const std::regex line(R"re(<text ([^>]*) x="([-0-9.]+)" y="([-0-9.]+)" fill="url\(#headline-gradient\)" )re"
                          R"re(fill-opacity="1" paint-order="stroke">Hi</text>)re");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(svg, found, line));
    const std::string copy = "<text " + found[1].str() + " x=\"" + found[2].str() + "\" y=\"" + found[3].str() +
                             "\" fill=\"#111111\" filter=\"url(#glow)\">Hi</text>";
    // With no depth the six copies do not move: they share the line's exact position and differ in
    // fill and filter.
    EXPECT_EQ(count(svg, copy), 6u);
    EXPECT_NE(svg.find("<defs><linearGradient id=\"headline-gradient\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop "
                       "stop-color=\"#ffcc00\"/><stop offset=\"1\" stop-color=\"#92eaff\"/></linearGradient><filter "
                       "id=\"glow\" x=\"-30%\" y=\"-50%\" width=\"160%\" height=\"200%\"><feGaussianBlur "
                       "stdDeviation=\"1.6\"/></filter></defs>"),
              std::string::npos);
}

TEST(CoverComposition, EmptyTextsDrawNoSubtitleAndNoBand) {
    // The style asks for a paper label, so its absence below comes from the empty subtitle and not
    // from the style.
    const Json paper_style = {{"fontFamily", "sans"}, {"fontSize", 20u}, {"color", "#ffffff"}, {"rotation", 0.0},
                              {"paper", true},        {"gap", 0.3},     {"x", 0.0},            {"y", 0.0}};
    const std::string no_subtitle =
        compose(with_members(small_cover("band"), {{"subtitle", ""}, {"subtitleStyle", paper_style}}));
    EXPECT_EQ(count(no_subtitle, "<text "), 1u);
    EXPECT_EQ(count(no_subtitle, "<image"), 0u);  // no paper label
    EXPECT_EQ(count(no_subtitle, "opacity=\"0.82\""), 1u);  // the band, for the title

    const std::string with_paper = compose(with_members(small_cover("minimal"), {{"subtitleStyle", paper_style}}));
    // The view box is that of the paper art, which identifies the label among other images.
    EXPECT_EQ(count(with_paper, "viewBox=\"48 351 1452 332\""), 1u);
    // The label has to come before the subtitle, or it would cover the text.
    EXPECT_LT(with_paper.find("viewBox=\"48 351 1452 332\""), with_paper.find("第二行"));

    for (const char* style : {"band", "retro"}) {
        // With both texts empty the band disappears. With just the title empty it stays, because
        // the subtitle still needs it.
        const std::string empty = compose(with_members(small_cover(style), {{"title", ""}, {"subtitle", ""}}));
        EXPECT_EQ(empty.find("opacity=\"0.82\""), std::string::npos) << style;
        EXPECT_NE(compose(with_members(small_cover(style), {{"title", ""}})).find("opacity=\"0.82\""), std::string::npos);
    }
}

TEST(CoverComposition, StickersInListOrderUnderTheBand) {
    const Json decorations = Json::array({
        {{"id", "a"}, {"kind", "sun"}, {"x", 0.5}, {"y", 0.25}, {"width", 0.5}, {"rotation", 10.0}, {"visible", true}},
        {{"id", "b"}, {"kind", "underline"}, {"x", 0.1}, {"y", 0.1}, {"width", 0.2}, {"rotation", 0.0},
         {"visible", false}},
        {{"id", "c"}, {"kind", "underline"}, {"x", 0.5}, {"y", 0.5}, {"width", 0.3}, {"rotation", 0.0},
         {"visible", true}},
    });
    const std::string svg = compose(with_members(small_cover("band"), {{"decorations", decorations}}));
    // Fractions are taken from the canvas: x 0.5 × 400 = 200, y 0.25 × 320 = 80 and width 0.5 ×
    // 400 = 200. The width fraction refers to the canvas width, so 0.3 gives 120 for the
    // underline.
    const std::string sun = decoration_svg("sun", 200, 80, 200, std::nullopt, 10);
    const std::string underline = decoration_svg("underline", 200, 160, 120, std::nullopt, 0);
    const auto shade = svg.find("fill=\"#000000\" opacity=\"0.25\"/>");
    ASSERT_NE(shade, std::string::npos);
    // Each fragment must begin exactly where the one before it ends: shade, sun, underline, band.
    // This proves the order and also that nothing is drawn in between, such as the hidden sticker.
    EXPECT_EQ(svg.find(sun), shade + std::string("fill=\"#000000\" opacity=\"0.25\"/>").size());
    EXPECT_EQ(svg.find(underline), svg.find(sun) + sun.size());
    // The shade rectangle begins with its width, so the first one that begins with x is the band.
    EXPECT_EQ(svg.find("<rect x="), svg.find(underline) + underline.size());
    EXPECT_EQ(count(svg, "<image "), 2u);
}

TEST(CoverComposition, TheBackgroundCoversTheCanvasAndMovesWithinItsOverflow) {
    // 400 × 320 over a 1000 × 500 picture: scale max(0.4, 0.64) = 0.64 at zoom 1.
    const ResolvedBackground picture{"JPEG", "image/jpeg", 1000, 500};
    struct Case {
        double zoom;
        double offset_x;
        double offset_y;
        const char* fragment;
    };
    // The scaled picture is 640 × 320, so 240 px overflow sideways and none vertically. Offset 0
    // centres it at −120, 1 moves it to 0 and −1 to −240, so an edge never comes inside the
    // canvas. At zoom 2 it is 1280 × 640: x is (400 − 1280) ÷ 2 = −440, and y runs from −320 to 0.
    const Case cases[] = {
        {1, 0, 0, "<image x=\"-120\" y=\"0\" width=\"640\" height=\"320\""},
        {1, 1, 0, "<image x=\"0\" y=\"0\" width=\"640\" height=\"320\""},
        {1, -1, 0, "<image x=\"-240\" y=\"0\" width=\"640\" height=\"320\""},
        {2, 0, 1, "<image x=\"-440\" y=\"0\" width=\"1280\" height=\"640\""},
        {2, 0, -1, "<image x=\"-440\" y=\"-320\" width=\"1280\" height=\"640\""},
    };
    for (const Case& c : cases) {
        const std::string svg = compose(
            with_members(small_cover("minimal"), {{"zoom", c.zoom}, {"offsetX", c.offset_x}, {"offsetY", c.offset_y}}),
            picture);
        // The shade rectangle is part of the searched text, so it must follow the picture directly
        // and lie right over it.
        EXPECT_NE(svg.find(std::string(c.fragment) +
                           " preserveAspectRatio=\"xMidYMid slice\" xlink:href=\"data:image/jpeg;base64,SlBFRw==\"/>"
                           "<rect width=\"400\" height=\"320\" fill=\"#000000\" opacity=\"0.25\"/>"),
                  std::string::npos)
            << c.fragment;
    }
    const Cover cover = MUST(validate_cover(small_cover("minimal")));
    // The cover is valid, so the refusal comes from the picture's width of 0, by which the scale
    // would have to divide. The composer is called directly because the helper would fail the test
    // on an error.
    EXPECT_EQ(compose_cover_svg(cover, ResolvedBackground{"x", "image/png", 0, 3}).error().message(), "背景图片尺寸无效");
}

}  // namespace
}  // namespace vantrel::cover
