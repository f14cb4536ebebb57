/*
 * Follows a title from its layout numbers through the SVG text to a PNG stored with a project.
 * Layout and SVG text are checked as plain values, while `create_graphic` runs on a real project
 * folder, where it draws the picture and appends its asset under a new revision. The refusal tests
 * then look at the folder and the document to see that a failed call left neither a picture nor an
 * edit.
 */
#include <gtest/gtest.h>

#include "content/title_graphics.h"
#include "store/data_directory.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::content {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Repeats whole strings, so a character of several UTF-8 bytes such as 标 is never split and
// `count` is a number of characters.
std::string repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

TEST(TitleGraphics, LayoutFollowsTheTemplateAndTheTextLength) {
    // The font size is 0.84 × width / characters, held between 8 and 120. At a width of 1920 that
    // is 1612.8 / 60 = 26.88 for sixty characters, 322.56 cut to 120 for "Hello", and 4.03 raised
    // to 8 for four hundred.
    const struct {
        const char* template_name;
        std::string text;
        double font_size;
        double centre_y;
        std::string_view colour;
    } cases[] = {
        {"title", "Hello", 120, 540, "#ffffff"},
        {"lower-third", "Hello", 120, 0.82 * 1080, "#ffffff"},
        {"emphasis", "Hello", 120, 540, "#d4f54a"},
        {"title", repeated("标", 60), 0.84 * 1920 / 60, 540, "#ffffff"},
        {"title", repeated("a", 400), 8, 540, "#ffffff"},
    };
    for (const auto& test_case : cases) {
        SCOPED_TRACE(test_case.template_name + (" " + test_case.text));
        const auto layout = title_layout(test_case.template_name, test_case.text, 1920, 1080);
        ASSERT_TRUE(layout.has_value());
        EXPECT_DOUBLE_EQ(layout->font_size, test_case.font_size);
        EXPECT_DOUBLE_EQ(layout->centre_y, test_case.centre_y);
        EXPECT_EQ(layout->colour, test_case.colour);
    }
    // Template names are matched with their case, so a capital letter makes the name unknown.
    EXPECT_FALSE(title_layout("Title", "Hello", 1920, 1080).has_value());
}

TEST(TitleGraphics, SvgTextOfALowerThird) {
    // The band is 240 high around the centre 0.82 × 1080 = 885.6, so its top is 885.6 − 120 =
    // 765.6, written with the rounding error of a double. The baseline 920.5 is passed in by the
    // caller and appears as given.
    const auto layout = *title_layout("lower-third", "A<&\"B'", 1920, 1080);
    EXPECT_EQ(title_graphic_svg(layout, "A<&\"B'", 920.5),
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="1920" height="1080">)"
              R"(<rect x="76.8" y="765.5999999999999" width="1766.4" height="240" rx="12" fill="#151515" fill-opacity="0.85"/>)"
              R"(<text x="960" y="920.5" text-anchor="middle" font-family="Arial, PingFang SC, Microsoft YaHei, sans-serif" font-size="120" fill="#ffffff">)"
              R"(A&lt;&amp;&quot;B'</text></svg>)");
}

class CreateGraphic : public ::testing::Test {
public:
    vantrel::testing::TempHome home;
    fs::path project_folder;

    // The stored document starts at revision 1, which the tests pass as the expected revision.
    void SetUp() override {
        MUST(store::ensure_data_directory());
        project_folder = write_project(home, current_project_document());
    }
    std::size_t generated_files() {
        // Iterating over a missing folder would throw, and a missing folder counts as no files.
        if (!fs::exists(project_folder / "generated")) return 0;
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(project_folder / "generated"), {}));
    }
};

TEST_F(CreateGraphic, DrawsTheTitleAndAppendsItsAsset) {
    const Json result = MUST(create_graphic(kProjectId, 1, "title", "Hello 标题"));
    const Json& asset = result["asset"];
    const std::string id = asset["id"].get<std::string>();
    const fs::path png = project_folder / "generated" / ("graphic-" + id + ".png");
    // The size is read from the finished file, so the record must have been made after the whole
    // picture was written.
    const Json expected = {{"id", id},        {"kind", "image"}, {"path", png.string()}, {"name", "Hello 标题"},
                           {"duration", 0u},  {"width", 1920u},  {"height", 1080u},       {"fps", 30u},
                           {"hasAudio", false}, {"size", static_cast<std::uint64_t>(fs::file_size(png))},
                           {"template", "title"}};
    EXPECT_TRUE(json_values_equal(asset, expected)) << to_pretty_json(asset);
    EXPECT_EQ(result["project"]["revision"], 2u);
    EXPECT_TRUE(json_values_equal(result["project"]["assets"].back(), expected));
    EXPECT_EQ(read_stored_document(project_folder)["lastAction"], "创建动画素材");

    // The band spans 420 to 660 and the text sits inside it, centred.
    const Picture picture = decode_picture(png, 1920, 1080);
    // The outermost rows of the band are left out on both sides, so smoothing at its edges cannot
    // upset the counts. Inside, about 1766 × 230 = 406,000 pixels are visible, well above the
    // 340,000 asked for even with rounded corners.
    EXPECT_EQ(picture.count_in_rows(0, 419, is_visible), 0u);
    EXPECT_EQ(picture.count_in_rows(661, 1080, is_visible), 0u);
    EXPECT_GT(picture.count_in_rows(425, 655, is_visible), 1700u * 200u);
    // Finds the first and last row holding whitish pixels, which belong to the letters since the
    // band is dark. Their midpoint must lie within 15 rows of 540, which leaves room for differing
    // fonts.
    int top = -1;
    int bottom = -1;
    for (int y = 420; y < 660; ++y) {
        if (picture.count_in_rows(y, y + 1, is_whitish) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
    }
    ASSERT_GE(top, 0);
    EXPECT_NEAR((top + bottom) / 2.0, 540, 15) << top << " " << bottom;
}

TEST_F(CreateGraphic, RefusalsWriteNoFile) {
    // The limit of 60 counts the text before trimming: a space and sixty characters make 61 and
    // are refused. The revision must match exactly, so 0 and 2 both fail against the stored 1.
    const struct {
        const char* template_name;
        std::string text;
        std::uint64_t revision;
        const char* message;
    } cases[] = {
        {"Title", "Hello", 1, "未知动画模板"},
        {"title", repeated("a", 61), 1, "标题需为 1–60 字"},
        {"title", "   ", 1, "标题需为 1–60 字"},
        {"title", "", 1, "标题需为 1–60 字"},
        {"title", " " + repeated("标", 60), 1, "标题需为 1–60 字"},
        {"title", "Hello", 0, "项目版本已改变"},
        {"title", "Hello", 2, "项目版本已改变"},
    };
    for (const auto& test_case : cases) {
        SCOPED_TRACE(test_case.text);
        const auto result = create_graphic(kProjectId, test_case.revision, test_case.template_name, test_case.text);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), test_case.message);
    }
    EXPECT_EQ(generated_files(), 0u);
    EXPECT_EQ(read_stored_document(project_folder)["revision"], 1u);
}

TEST_F(CreateGraphic, CanvasFaultsAreReported) {
    Json document = current_project_document();
    // A width of zero is reported with the same message as a canvas that is too large.
    document["timeline"]["width"] = 0u;
    write_project(home, document);
    const auto result = create_graphic(kProjectId, 1, "title", "Hello");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "标题画布过大");
    // The width is still zero here, so the message about `height` shows that both sides are read
    // before a canvas is made.
    document["timeline"].erase("height");
    write_project(home, document);
    EXPECT_EQ(create_graphic(kProjectId, 1, "title", "Hello").error().message(), "无效数值 height");
}

TEST_F(CreateGraphic, ABusyProjectLeavesNoPicture) {
    // A folder with this name marks the project as locked, so creating it by hand stands for
    // another operation in progress.
    fs::create_directory(project_folder / "project.json.lock");
    const auto result = create_graphic(kProjectId, 1, "emphasis", "Hello");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "项目正在被其他操作使用，请稍后重试");
    EXPECT_EQ(generated_files(), 0u);
}

}  // namespace
}  // namespace vantrel::content
