/*
 * Renders real covers to PNG and judges them by their pixels. The fixture sets up a temporary home
 * with an empty project; most tests then build a cover, render it for that project, decode the PNG
 * and sample colours where a layer should or should not appear. Backgrounds come from image
 * assets, from a captured timeline frame or from built-in pictures, and assets must be stored in
 * the project before a cover can name them. The last test goes through the asynchronous previews,
 * which return the picture as Base64 inside JSON.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/base64.h"
#include "base/runtime.h"
#include "content/caption_frames.h"
#include "cover/cover_operations.h"
#include "cover/cover_rendering.h"
#include "cover/png_decoding.h"
#include "media/timeline_frame.h"
#include "store/data_directory.h"
#include "tests/support/media_files.h"
#include "tests/support/media_probe.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::cover {
namespace {

namespace fs = std::filesystem;
using namespace vantrel::testing;

// Shade is 0 here, so an uncovered area keeps the exact base colour that is_dark_base looks for.
Json cover_of(std::uint32_t width, std::uint32_t height, const Json& members = Json::object()) {
    Json cover = {{"width", width},        {"height", height},      {"title", "封面标题"}, {"subtitle", "副标题"},
                  {"template", "minimal"}, {"position", "bottom"}, {"fontSize", 120u},   {"color", "#ffffff"},
                  {"shade", 0.0},          {"zoom", 1.0},          {"offsetX", 0.0},     {"offsetY", 0.0}};
    for (const auto& [key, value] : members.items()) cover[key] = value;
    return cover;
}

// The base colour, #17191c, where nothing else is drawn.
bool is_dark_base(const unsigned char* rgba) {
    // Bytes are promoted to int before the subtraction, so a channel darker than the base gives a
    // negative difference and not a wrapped one. Alpha is not considered.
    return std::abs(rgba[0] - 0x17) <= 2 && std::abs(rgba[1] - 0x19) <= 2 && std::abs(rgba[2] - 0x1c) <= 2;
}
// Rows run from the top with four bytes per pixel: at width 400, the point (200, 120) starts at
// byte (120 × 400 + 200) × 4 = 192800. The coordinates must lie inside the picture, and the
// pointer is valid only as long as the picture lives.
const unsigned char* pixel(const RgbaPicture& picture, std::uint32_t x, std::uint32_t y) {
    return reinterpret_cast<const unsigned char*>(picture.pixels.data()) + (std::size_t{y} * picture.width + x) * 4;
}
// Pixels of the top half (above the text) that show something other than the base.
double share_not_dark_in_top_half(const RgbaPicture& picture) {
    // Samples every fourth pixel of every fourth row. For 1080 × 1440 that is 270 × 180 = 48600
    // samples, the same as the divisor below; the match is exact when the width divides by 4 and
    // the height by 8.
    std::size_t count = 0;
    for (std::uint32_t y = 0; y < picture.height / 2; y += 4)
        for (std::uint32_t x = 0; x < picture.width; x += 4) count += is_dark_base(pixel(picture, x, y)) ? 0 : 1;
    return static_cast<double>(count) / ((picture.height / 8.0) * (picture.width / 4.0));
}

class CoverRendering : public ::testing::Test {
public:
    TempHome home;
    TestProject project;

    void SetUp() override {
        // The data directory has to exist before the project is written.
        MUST(store::ensure_data_directory());
        project = write_test_project(Json::array());
    }

    // Renders for the fixture's project and decodes the result, so both steps must succeed. Tests
    // that expect a refusal call render_cover_png directly.
    RgbaPicture render(const Json& cover) {
        const std::string png = MUST(render_cover_png(project.id, cover));
        return MUST(decode_png_rgba(png));
    }
};

TEST_F(CoverRendering, DrawsTheBaseShadeAndTextsAtTheCoverSize) {
    const std::string png = MUST(render_cover_png(project.id, cover_of(1080, 1440, {{"shade", 0.5}})));
    const fs::path file = home.root() / "cover.png";
    write_text(file, png);
    // ffprobe reads the file independently, so the size and the RGBA format do not rest on the
    // project's own decoder.
    const Json stream = ffprobe_json(file)["streams"][0];
    EXPECT_EQ(stream["codec_name"], "png");
    EXPECT_EQ(stream["width"], 1080);
    EXPECT_EQ(stream["height"], 1440);
    EXPECT_EQ(stream["pix_fmt"], "rgba");

    const RgbaPicture picture = MUST(decode_png_rgba(png));
    // Half black over #17191c.
    const unsigned char* corner = pixel(picture, 5, 5);
    // Red is 23 / 2 = 11.5 and blue 28 / 2 = 14; the tolerance covers rounding either way.
    EXPECT_NEAR(corner[0], 0x17 / 2.0, 1.5);
    EXPECT_NEAR(corner[2], 0x1c / 2.0, 1.5);
    EXPECT_EQ(corner[3], 255);
    // The texts sit at the bottom, so the search starts at row 900. Checking red alone is enough,
    // as the shaded base has a red value of about 12.
    std::size_t white = 0;
    for (std::uint32_t y = 900; y < 1440; ++y)
        for (std::uint32_t x = 0; x < 1080; ++x) white += pixel(picture, x, y)[0] > 240 ? 1 : 0;
    EXPECT_GT(white, 10000u);  // the title and subtitle
}

TEST_F(CoverRendering, ImageAssetsOfEachFormatShowTheirPicture) {
    Json assets = Json::array();
    for (const char* name : {"pic.png", "pic.jpg", "pic.webp"}) {
        const fs::path file = make_image(project.folder / name, "testsrc=size=640x480");
        // The file name doubles as the asset id, which lets the second loop name each picture
        // without keeping a list.
        Json asset = image_asset(name, file.string());
        assets.push_back(asset);
    }
    // The cover carries only the asset's id, so the render has to find the file through the stored
    // project.
    set_test_project_assets(project, assets);
    for (const char* name : {"pic.png", "pic.jpg", "pic.webp"}) {
        SCOPED_TRACE(name);
        const RgbaPicture picture =
            render(cover_of(1080, 1440, {{"background", {{"kind", "asset"}, {"assetId", name}}}}));
        EXPECT_EQ(picture.width, 1080u);
        EXPECT_EQ(picture.height, 1440u);
        EXPECT_GT(share_not_dark_in_top_half(picture), 0.95);
    }
    // The counter-check: without a background almost no sample differs from the base, so the high
    // shares above do come from the pictures.
    EXPECT_LT(share_not_dark_in_top_half(render(cover_of(1080, 1440))), 0.01);
}

TEST_F(CoverRendering, ACapturedFrameServesAsTheBackground) {
    content::register_caption_renderer();
    Json document = empty_document(project.id);
    // The project is stored with its clips before the capture, which is given just the project's
    // id.
    write_project(home, with_two_clips(document, project.folder, 1.0), project.id);
    // The returned JSON is put into the cover unchanged, so its form has to be one that the
    // background reader accepts.
    const Json frame = MUST(block_on(media::render_timeline_frame(project.id, 1, 0.5)));
    const RgbaPicture picture = render(cover_of(1080, 1440, {{"background", frame}}));
    EXPECT_GT(share_not_dark_in_top_half(picture), 0.95);
}

TEST_F(CoverRendering, StickersBandGlowAndPaperAreDrawn) {
    // The sun's face fills the middle of its picture; the band darkens the
    // canvas beside the title; the neon gradient ends in light blue; the
    // paper label is cream behind the subtitle.
    const Json sun = Json::array({{{"id", "s"}, {"kind", "sun"}, {"x", 0.5}, {"y", 0.3}, {"width", 0.5},
                                   {"rotation", 0.0}, {"visible", true}}});
    const RgbaPicture stickered = render(cover_of(400, 400, {{"decorations", sun}, {"title", ""}, {"subtitle", ""}}));
    // The sun's x and y give its centre: 0.5 × 400 = 200 and 0.3 × 400 = 120. Its width of 0.5 is
    // 200 px.
    const unsigned char* face = pixel(stickered, 200, 120);
    EXPECT_GT(face[0], 230);
    EXPECT_GT(face[1], 150);
    EXPECT_LT(face[2], 140);
    // This point is 180 px below the sticker's centre, beyond its reach, and with both texts empty
    // nothing else may cover the base.
    EXPECT_TRUE(is_dark_base(pixel(stickered, 200, 300)));

    const RgbaPicture banded = render(cover_of(400, 400, {{"template", "band"}, {"color", "#ff0000"}}));
    // Left of the text, inside the band: #111111 at 0.82 over the base.
    const unsigned char* band = pixel(banded, 26, 330);
    // The mix is 17 × 0.82 + 23 × 0.18 ≈ 18. The bare base has 23, outside the tolerance of 2, so
    // a missing band would be noticed.
    EXPECT_NEAR(band[0], 0x11 * 0.82 + 0x17 * 0.18, 2);
    EXPECT_TRUE(is_dark_base(pixel(banded, 26, 20)));

    const RgbaPicture neon = render(cover_of(400, 400, {{"template", "neon"}, {"color", "#ff00ff"}, {"subtitle", ""},
                                                       {"title", "■■■"}, {"position", "center"}, {"fontSize", 80u}}));
    // The title colour has full red, so a pixel with strong blue and weaker red can come from the
    // gradient but not from the flat colour. The solid squares give it a large area to show in.
    std::size_t blue = 0;
    for (std::uint32_t y = 0; y < 400; ++y)
        for (std::uint32_t x = 0; x < 400; ++x) blue += pixel(neon, x, y)[2] > 200 && pixel(neon, x, y)[0] < 200;
    EXPECT_GT(blue, 200u);

    const Json paper = {{"fontFamily", "sans"}, {"fontSize", 30u}, {"color", "#000000"}, {"rotation", 0.0},
                        {"paper", true},        {"gap", 0.3},     {"x", 0.0},            {"y", 0.0}};
    const RgbaPicture labelled = render(cover_of(400, 400, {{"subtitleStyle", paper}, {"subtitle", "副标题"}}));
    std::size_t cream = 0;
    for (std::uint32_t y = 200; y < 400; ++y)
        for (std::uint32_t x = 0; x < 400; ++x) cream += is_whitish(pixel(labelled, x, y)) ? 1 : 0;
    EXPECT_GT(cream, 2000u);
}

TEST_F(CoverRendering, FailuresEndTheRender) {
    // The four failures arise at different points: a width under the limit, a value that is no
    // object, an unknown project and a background picture that does not exist. The messages come
    // through without any wrapping text.
    EXPECT_EQ(render_cover_png(project.id, cover_of(100, 1440)).error().message(), "封面尺寸需为 320–2560");
    EXPECT_EQ(render_cover_png(project.id, Json::array()).error().message(), "封面参数无效");
    EXPECT_FALSE(render_cover_png("1b2c3d4e-0000-4000-8000-000000000000", cover_of(400, 400)));
    EXPECT_EQ(render_cover_png(project.id, cover_of(400, 400, {{"background", {{"kind", "builtin"}, {"id", "x"}}}}))
                  .error()
                  .message(),
              "内置模板画面不存在");
}

TEST_F(CoverRendering, DesktopPreviewsAnswerBase64Pictures) {
    const Json preview = MUST(block_on(preview_cover(project.id, cover_of(400, 320))));
    // A cover preview has just the type and the data. The background preview further down adds the
    // picture's width and height.
    ASSERT_EQ(preview.size(), 2u);
    EXPECT_EQ(preview.begin().key(), "mimeType");
    EXPECT_EQ(preview["mimeType"], "image/png");
    // Decoding the data again shows that it is a whole PNG of the cover's size and not just a
    // string under the right key.
    const RgbaPicture picture = MUST(decode_png_rgba(MUST(base64_decode(preview["data"].get<std::string>()))));
    EXPECT_EQ(picture.width, 400u);
    EXPECT_EQ(block_on(preview_cover(project.id, cover_of(400, 320, {{"template", "x"}}))).error().message(),
              "封面模板无效");

    const Json background =
        MUST(block_on(preview_cover_background(project.id, {{"id", "travel"}, {"kind", "builtin"}})));
    std::vector<std::string> keys;
    for (const auto& [key, value] : background.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"mimeType", "data", "width", "height"}));
    EXPECT_EQ(background["mimeType"], "image/png");
    EXPECT_EQ(background["width"], 1086.0);
    EXPECT_EQ(background["height"], 1448.0);
    // The reported width is compared with the actual picture, so the two cannot drift apart
    // unnoticed.
    EXPECT_EQ(MUST(decode_png_rgba(MUST(base64_decode(background["data"].get<std::string>())))).width, 1086u);
    // A bare string, a kind in the wrong case, a builtin without an id and null all end in the
    // same message, because none can be read as a background. The "moon" case after the loop is
    // well formed and fails later, with the message for a missing picture.
    for (const Json& bad : {Json("travel"), Json{{"kind", "Frame"}}, Json{{"kind", "builtin"}}, Json()}) {
        const auto failed = block_on(preview_cover_background(project.id, bad));
        ASSERT_FALSE(failed) << bad;
        EXPECT_EQ(failed.error().message(), "封面背景无效");
    }
    EXPECT_EQ(block_on(preview_cover_background(project.id, {{"kind", "builtin"}, {"id", "moon"}})).error().message(),
              "内置模板画面不存在");
}

}  // namespace
}  // namespace vantrel::cover
