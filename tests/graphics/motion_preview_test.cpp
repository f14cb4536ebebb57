/*
 * Tests preview_motion_graphic, which checks its arguments, makes a folder under motion-previews,
 * has the renderer draw one still into it and answers with the picture as a data URL. A recording
 * renderer keeps the requests it gets and can be told to fail, so the tests see both ends of the
 * exchange. Most cases start from one valid set of title arguments and change a few members. Each
 * call is run to its end before the test looks for folders left behind.
 */
#include "graphics/motion_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/json_keys.h"
#include "tests/support/media_files.h"
#include "tests/support/media_probe.h"
#include "tests/support/recording_motion_renderer.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::graphics {
namespace {

namespace fs = std::filesystem;

// A successful preview must return this text unchanged, so it has to stay equal to the picture
// that the recording renderer delivers.
constexpr const char* kOnePixelUrl =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

// Seconds, duration and projectId are left out on purpose, which lets tests see their defaults.
// Width and height are unsigned because a fraction such as 320.0 is refused.
Json title_arguments() {
    return Json{{"template", "title"}, {"params", {{"text", "第一章"}}}, {"width", 320u}, {"height", 180u}};
}

// Parameters whose compact JSON takes exactly `bytes` bytes.
Json params_of_size(std::size_t bytes) {
    // The frame {"text":""} takes 11 bytes, so 32768 bytes need 32757 letters. A request for fewer
    // than 11 would wrap the unsigned subtraction.
    const std::size_t frame = std::string(R"({"text":""})").size();
    return Json{{"text", std::string(bytes - frame, 'x')}};
}

class MotionPreview : public ::testing::Test {
protected:
    // Blocking until the coroutine is done means that its cleanup has run too, so a folder found
    // afterwards was really left behind.
    Result<Json> preview(Json arguments) { return block_on(preview_motion_graphic(std::move(arguments))); }
    fs::path previews() const { return home_.data_dir() / "motion-previews"; }
    bool previews_left() const { return testing::preview_folders_left(home_); }

    testing::TempHome home_;
    testing::RecordingMotionRenderer renderer_;
};

// Each case changes the valid title preview in one member; a refused one
// fails before any folder exists and before the renderer runs.
TEST_F(MotionPreview, ArgumentsAreCheckedBeforeAnythingIsMade) {
    // Sizes are checked for type before range: 320.0 and -320 are not unsigned integers and get
    // the "needed" message, while 0 and 15 have the right type and get the range message. A
    // duration of "long" is treated as if it were missing. Seconds of 60 pass although the default
    // animation lasts 7 s, so their limit does not depend on the duration.
    const struct {
        const char* key;
        Json value;
        std::string message;  // empty: the preview is drawn
    } cases[] = {
        {"template", nullptr, "缺少字段 template"},
        {"template", 5, "缺少字段 template"},
        {"template", "Title", "未知动画模板"},
        {"params", nullptr, "动画参数无效或过大"},
        {"params", Json::array(), "动画参数无效或过大"},
        {"params", params_of_size(32768), ""},
        {"params", params_of_size(32769), "动画参数无效或过大"},
        {"width", nullptr, "需要预览宽度"},
        {"width", 320.0, "需要预览宽度"},
        {"width", 320.5, "需要预览宽度"},
        {"width", -320, "需要预览宽度"},
        {"width", "320", "需要预览宽度"},
        {"height", 180.0, "需要预览高度"},
        {"width", 16u, ""},
        {"height", 1024u, ""},
        {"width", 15u, "预览尺寸需为 16–1024"},
        {"height", 1025u, "预览尺寸需为 16–1024"},
        {"width", 0u, "预览尺寸需为 16–1024"},
        {"duration", 0.1, ""},
        {"duration", 0.09, "预览时长无效"},
        {"duration", 60u, ""},
        {"duration", 60.5, "预览时长无效"},
        {"duration", "long", ""},
        {"seconds", 60u, ""},
        {"seconds", 30u, ""},
        {"seconds", 60.01, "预览时间无效"},
        {"seconds", -0.5, "预览时间无效"},
    };
    // The renderer's list of requests grows over all rows, so each row is compared with the number
    // of previews drawn so far and not with 0 or 1.
    std::size_t drawn = 0;
    for (const auto& c : cases) {
        Json arguments = title_arguments();
        // Null in the table removes the member, so these rows test missing members and never send
        // a JSON null.
        if (c.value.is_null()) arguments.erase(c.key);
        else arguments[c.key] = c.value;
        const auto answer = preview(arguments);
        const std::string label = std::string(c.key) + " " + to_compact_json(c.value);
        if (c.message.empty()) {
            ASSERT_TRUE(answer.ok()) << label << ": " << answer.error().message();
            ++drawn;
            EXPECT_FALSE(previews_left()) << label;
            // A drawn preview may leave the empty parent folder behind. It is removed so that the
            // next refused row can demand that the parent does not exist at all.
            fs::remove_all(previews());
        } else {
            ASSERT_FALSE(answer.ok()) << label;
            EXPECT_EQ(answer.error().message(), c.message) << label;
            EXPECT_FALSE(fs::exists(previews())) << label;
        }
        // In a refused row `drawn` has not moved, so this also proves that the renderer was not
        // started.
        EXPECT_EQ(renderer_.requests().size(), drawn) << label;
    }
}

// The limit for this template is 262144 bytes, eight times the 32768 allowed to a title, and going
// over it gives the same message.
TEST_F(MotionPreview, CustomScenesMayCarryLargerParameters) {
    Json arguments = title_arguments();
    arguments["template"] = "custom-scene";
    arguments["params"] = params_of_size(262144);
    EXPECT_TRUE(preview(arguments).ok());
    arguments["params"] = params_of_size(262145);
    const auto refused = preview(arguments);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "动画参数无效或过大");
}

// Without seconds and duration: the frame at 1.8 s of a 7 s animation, the
// request's members in their documented order, no imageUrl without a project.
TEST_F(MotionPreview, TheRendererGetsAStillRequestAndTheFolderGoes) {
    const auto answer = preview(title_arguments());
    ASSERT_TRUE(answer.ok()) << answer.error().message();
    EXPECT_EQ(to_compact_json(*answer), std::string(R"({"url":")") + kOnePixelUrl + R"(","seconds":1.8})");

    const std::vector<Json> requests = renderer_.requests();
    ASSERT_EQ(requests.size(), 1u);
    const Json& input = requests[0];
    EXPECT_EQ(testing::member_names(input),
              (std::vector<std::string>{"mode", "templateId", "params", "width", "height", "fps", "duration", "seconds",
                                        "outputDir", "imageSources"}));
    // The test does not fix the output folder's name, so it is copied from the request into the
    // expected text. Its parent and length are checked separately below.
    EXPECT_EQ(to_compact_json(input),
              R"({"mode":"still","templateId":"title","params":{"text":"第一章"},"width":320,"height":180,"fps":30,)"
              R"("duration":7.0,"seconds":1.8,"outputDir":)" +
                  to_compact_json(input["outputDir"]) + R"(,"imageSources":{}})");
    const fs::path folder = input["outputDir"].get<std::string>();
    EXPECT_EQ(folder.parent_path(), previews());
    EXPECT_EQ(folder.filename().string().size(), 36u);
    // The request recorded the path while the folder was in use; by the time the answer is back it
    // must be gone.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(previews_left());
}

TEST_F(MotionPreview, WholeNumbersOfSecondsTravelAsFractions) {
    Json arguments = title_arguments();
    arguments["seconds"] = 2u;
    arguments["duration"] = 4u;
    const auto answer = preview(arguments);
    ASSERT_TRUE(answer.ok()) << answer.error().message();
    // The texts are compared because Json numbers 2 and 2.0 are equal under ==, which would hide a
    // value sent as an integer.
    EXPECT_EQ(to_compact_json((*answer)["seconds"]), "2.0");
    const Json input = renderer_.requests().at(0);
    EXPECT_EQ(to_compact_json(input["duration"]), "4.0");
    EXPECT_EQ(to_compact_json(input["seconds"]), "2.0");
}

// The main picture and a scene's picture as the renderer receives them:
// scaled to fit 1200 × 1200, small ones enlarged.
TEST_F(MotionPreview, PicturesArriveScaledToFitTwelveHundredPixels) {
    const testing::TempDir media;
    // The sizes force scaling both ways. For 4000 × 1000 the factor is 1200 / 4000 = 0.3, giving
    // 1200 × 300. For 300 × 200 it is the smaller of 4 and 6, giving 1200 × 800.
    const fs::path wide = testing::make_image(media.path() / "wide.png", "testsrc=size=4000x1000");
    const fs::path small = testing::make_image(media.path() / "small.png", "testsrc=size=300x200");
    const testing::TestProject project = testing::write_test_project(
        Json::array({testing::image_asset("wide", wide.string()), testing::image_asset("small", small.string())}));
    Json arguments = title_arguments();
    arguments["template"] = "custom-scene";
    // The two pictures travel by different routes: imageAssetId ends up in imageUrl, while the
    // asset of an image element ends up in imageSources under its id.
    arguments["params"] = Json{{"text", "图"},
                               {"imageAssetId", "wide"},
                               {"scene", {{"name", "图"}, {"elements", {{{"type", "image"}, {"assetId", "small"}}}}}}};
    arguments["projectId"] = project.id;
    ASSERT_TRUE(preview(arguments).ok());

    const Json input = renderer_.requests().at(0);
    // With a project, imageUrl takes index 9, right after outputDir, which is where imageSources
    // stands in a request without one.
    EXPECT_EQ(testing::member_names(input).at(9), "imageUrl");
    // The data URL is written to a file and probed, so the real pixel size is measured and not a
    // size the request claims.
    const Json main_picture = testing::ffprobe_json(
        testing::write_data_url_picture(input["imageUrl"], media.path() / "main.png"))["streams"][0];
    EXPECT_EQ(main_picture["width"], 1200u);
    EXPECT_EQ(main_picture["height"], 300u);
    // "wide" must not appear here, since no scene element names it.
    ASSERT_EQ(testing::member_names(input["imageSources"]), std::vector<std::string>{"small"});
    const Json scene_picture = testing::ffprobe_json(testing::write_data_url_picture(
        input["imageSources"]["small"]["url"], media.path() / "scene.png"))["streams"][0];
    EXPECT_EQ(scene_picture["width"], 1200u);
    EXPECT_EQ(scene_picture["height"], 800u);
    // 640 is neither the file's width of 300 nor the scaled 1200, so this member does not describe
    // the pixels that were sent.
    EXPECT_EQ(input["imageSources"]["small"]["width"], 640u);
}

TEST_F(MotionPreview, AProjectWithoutAMainPictureSendsImageUrlNull) {
    const testing::TestProject project = testing::write_test_project(Json::array());
    Json arguments = title_arguments();
    arguments["params"]["imageAssetId"] = "";
    arguments["projectId"] = project.id;
    ASSERT_TRUE(preview(arguments).ok());
    const Json input = renderer_.requests().at(0);
    // A given project makes the member present even with nothing to show, and null then says so.
    // Without a project it is left out altogether.
    EXPECT_EQ(testing::member_names(input).at(9), "imageUrl");
    EXPECT_TRUE(input["imageUrl"].is_null());
}

// Every way out after the folder was made removes it.
TEST_F(MotionPreview, FailuresLeaveNoPreviewFolder) {
    const testing::TestProject project = testing::write_test_project(Json::array({testing::video_asset("clip")}));
    renderer_.behave(Json{{"fail", true}});
    const auto broken = preview(title_arguments());
    ASSERT_FALSE(broken.ok());
    // What the renderer printed is passed on in the message, including its final line break.
    EXPECT_EQ(broken.error().message(), "node 执行失败: renderer broke\n");
    EXPECT_FALSE(previews_left());

    renderer_.behave(Json{{"noThumbnail", true}});
    // No message is fixed for this failure, only that the preview fails and its folder goes.
    EXPECT_FALSE(preview(title_arguments()).ok());
    EXPECT_FALSE(previews_left());

    Json picture = title_arguments();
    // "clip" does exist in the project but is a video, so finding the id is not enough for the
    // main picture.
    picture["params"]["imageAssetId"] = "clip";
    picture["projectId"] = project.id;
    const auto refused = preview(picture);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "资料卡只能引用已导入项目的图片");
    EXPECT_FALSE(previews_left());

    const testing::TempDir elsewhere;
    // This case stands last because the redirection holds until the end of the test and would make
    // later previews fail the same way. `elsewhere` has to outlive it.
    const testing::ScopedExecutableDirectory no_renderer(elsewhere.path());
    const auto missing = preview(title_arguments());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "动画运行时未构建，请运行 npm run build:motion");
    EXPECT_FALSE(previews_left());
}

}  // namespace
}  // namespace vantrel::graphics
