/*
 * Gathers image ids from a scene's element tree and turns the pictures they name into PNG data
 * URLs, checking both steps. The first cases call the collector directly on hand-made JSON. The
 * cases on the fixture write a project document, make pictures with FFmpeg where they need them,
 * and run the two asynchronous functions to their end. Together they pin the limits on group
 * depth, on the number of different pictures and on the size of one picture, along with the error
 * messages and the order in which the checks are made.
 */
#include "graphics/scene_images.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/media_files.h"
#include "tests/support/media_probe.h"
#include "tests/support/recording_motion_renderer.h"
#include "tests/support/scripted_ffmpeg.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::graphics {
namespace {

namespace fs = std::filesystem;

Json image_element(const std::string& asset_id) { return Json{{"type", "image"}, {"assetId", asset_id}}; }

Json group(Json children) { return Json{{"type", "group"}, {"children", std::move(children)}}; }

// Top-level elements whose innermost group, with no children, stands on
// `level` (the top level is 1).
Json group_on_level(int level) {
    // Built from the inside out: the empty group starts at the top and each turn wraps it in
    // another group, pushing it one level down. For level 3 the loop runs twice.
    Json elements = Json::array({group(Json::array())});
    for (int above = level - 1; above > 0; --above) elements = Json::array({group(std::move(elements))});
    return elements;
}

// Success becomes the empty string, so one EXPECT_EQ covers both outcomes and prints the message
// when they differ.
std::string failure_of(const Result<void>& result) { return result.ok() ? "" : result.error().message(); }

TEST(CollectSceneImageIds, GroupsMayNestEightLevelsWhateverTheyHold) {
    std::vector<std::string> ids;
    // The children of a group on level 7 are on level 8, which is still allowed. A group on level
    // 8 puts its children on level 9 and is refused, even though that list is empty.
    EXPECT_EQ(failure_of(collect_scene_image_ids(group_on_level(7), ids, 1)), "");
    EXPECT_EQ(failure_of(collect_scene_image_ids(group_on_level(8), ids, 1)), "元素分组最多八层");
    // The depth is tested before the elements are looked at.
    EXPECT_EQ(failure_of(collect_scene_image_ids(Json("not elements"), ids, 9)), "元素分组最多八层");
    // Neither the accepted call nor the refused ones added an id.
    EXPECT_TRUE(ids.empty());
}

TEST(CollectSceneImageIds, IdsComeOnceInTheOrderFoundAtAnyDepth) {
    // The number, the string, the rect with an assetId and the group without children are passed
    // over without an error; only elements of type "image" give ids.
    const Json elements = Json::array({5, "text", image_element("b"), Json{{"type", "rect"}, {"assetId", "r"}},
                                       group(Json::array({image_element("a"), image_element("b")})),
                                       Json{{"type", "group"}}, image_element("c"), image_element("a")});
    // The list is added to, not restarted: "c" is already there, so it keeps its first place and
    // is not added again. Then "b" is found, then "a" inside the group; the second "b" and the
    // last "a" are dropped.
    std::vector<std::string> ids = {"c"};
    ASSERT_EQ(failure_of(collect_scene_image_ids(elements, ids, 1)), "");
    EXPECT_EQ(ids, (std::vector<std::string>{"c", "b", "a"}));

    std::vector<std::string> untouched;
    // An object in place of a list counts as no elements, even when it looks like an image element
    // itself.
    EXPECT_EQ(failure_of(collect_scene_image_ids(Json{{"type", "image"}}, untouched, 1)), "");
    EXPECT_TRUE(untouched.empty());
}

TEST(CollectSceneImageIds, AnImageElementNeedsATextId) {
    // A missing id and a number give the same message. The element sits inside a group, so the
    // error also has to come back out of the nested level.
    for (const Json& element : {Json{{"type", "image"}}, Json{{"type", "image"}, {"assetId", 5}}}) {
        std::vector<std::string> ids;
        EXPECT_EQ(failure_of(collect_scene_image_ids(Json::array({group(Json::array({element}))}), ids, 1)),
                  "缺少字段 assetId");
    }
}

class SceneImages : public ::testing::Test {
protected:
    // Waits for the answer before returning, so the arguments held by reference stay alive for the
    // whole call.
    Result<Json> sources(const std::optional<std::string>& project_id, const Json& params) {
        return block_on(collect_scene_image_sources(project_id, params));
    }
    Result<std::optional<std::string>> data_url(const std::string& project_id, const Json& arguments) {
        return block_on(image_asset_data_url(project_id, arguments));
    }
    // The picture is FFmpeg's generated test pattern, with `size` written as "320x240". It is kept
    // in media_, apart from home_.
    fs::path picture(const std::string& name, const std::string& size) {
        return testing::make_image(media_.path() / name, "testsrc=size=" + size);
    }
    std::string failure(const Result<Json>& result) { return result.ok() ? "" : result.error().message(); }

    testing::TempHome home_;
    testing::TempDir media_;
};

// Puts the elements inside "scene", while the members of `extra` go beside it at the top level,
// replacing a member of the same name. The cases use this to add secondImageAssetId.
Json scene_params(Json elements, Json extra = Json::object()) {
    Json params = {{"text", "场景"}, {"scene", {{"name", "场景"}, {"elements", std::move(elements)}}}};
    for (auto& [key, value] : extra.items()) params[key] = value;
    return params;
}

TEST_F(SceneImages, WithoutPicturesNothingIsReadAndNoProjectIsNeeded) {
    // An empty or numeric secondImageAssetId and params that are not an object all count as asking
    // for no picture. The answer is then an empty object, not an error.
    for (const Json& params : {Json::object(), Json{{"secondImageAssetId", ""}}, Json("params"),
                               scene_params(Json::array({group(Json::array())}), {{"secondImageAssetId", 7}})}) {
        const auto answer = sources(std::nullopt, params);
        ASSERT_TRUE(answer.ok()) << answer.error().message();
        EXPECT_EQ(*answer, Json::object());
    }
    // One wanted picture, from the scene or from secondImageAssetId, is enough to make the project
    // id necessary.
    EXPECT_EQ(failure(sources(std::nullopt, scene_params(Json::array({image_element("a")})))),
              "图片场景预览需要 projectId");
    EXPECT_EQ(failure(sources(std::nullopt, Json{{"secondImageAssetId", "a"}})), "图片场景预览需要 projectId");
}

TEST_F(SceneImages, AtMostEightDifferentPicturesCountingTheSecondImage) {
    Json elements = Json::array();
    // Eight different ids are exactly the limit, so the ninth one decides, first as the second
    // image and then inside a group.
    for (int i = 1; i <= 8; ++i) elements.push_back(image_element("p" + std::to_string(i)));
    // Refused before the project is looked for.
    EXPECT_EQ(failure(sources(std::nullopt, scene_params(elements, {{"secondImageAssetId", "p9"}}))),
              "场景最多引用八张不同图片");
    elements.push_back(group(Json::array({image_element("p9")})));
    EXPECT_EQ(failure(sources(std::nullopt, scene_params(elements))), "场景最多引用八张不同图片");
}

// Nine image elements over eight assets, and a second image equal to one of
// them: eight sources in the order found, each a real PNG with the asset's
// own size members.
TEST_F(SceneImages, EachDifferentPictureBecomesOneSource) {
    const fs::path file = picture("source.png", "320x240");
    Json assets = Json::array();
    Json elements = Json::array();
    // The ids run from p8 down to p1, so an answer sorted by id would not pass. The assets share
    // one file but differ in their width member: p8 gets 328, p1 gets 321.
    for (int i = 8; i >= 1; --i) {
        Json asset = testing::image_asset("p" + std::to_string(i), file.string());
        asset["width"] = 320u + i;
        assets.push_back(asset);
        elements.push_back(image_element("p" + std::to_string(i)));
    }
    // p3 here and p5 as the second image are already in the list, so the count stays at eight and
    // nothing is refused.
    elements.push_back(group(Json::array({image_element("p3")})));
    const testing::TestProject project = testing::write_test_project(assets);

    const auto answer = sources(project.id, scene_params(elements, {{"secondImageAssetId", "p5"}}));
    ASSERT_TRUE(answer.ok()) << answer.error().message();
    ASSERT_EQ(answer->size(), 8u);
    // Counts down with the sources, checking their order and each one's own width in a single
    // pass.
    int expected = 8;
    for (const auto& [id, source] : answer->items()) {
        EXPECT_EQ(id, "p" + std::to_string(expected));
        EXPECT_EQ(to_compact_json(source["width"]), std::to_string(320 + expected));
        // The file is only 240 pixels high, so this value comes from the asset built by the helper
        // and not from measuring the picture.
        EXPECT_EQ(source["height"], 480u);
        const fs::path png = testing::write_data_url_picture(source["url"], media_.path() / (id + ".png"));
        const Json stream = testing::ffprobe_json(png)["streams"][0];
        EXPECT_EQ(stream["codec_name"], "png");
        // The embedded picture has a size of its own: 320x240 is enlarged 3.75 times to 1200x900.
        // The width and height members above therefore do not give the pixel size of the data in
        // the URL.
        EXPECT_EQ(stream["width"], 1200u);
        EXPECT_EQ(stream["height"], 900u);
        --expected;
    }
}

TEST_F(SceneImages, OneUnusablePictureFailsTheWholeMap) {
    const fs::path file = picture("source.png", "64x48");
    const testing::TestProject project = testing::write_test_project(
        Json::array({testing::image_asset("good", file.string()), testing::video_asset("clip")}));
    // "good" comes first and could be converted, yet the answer is the error of the second picture
    // and not a map with one entry.
    EXPECT_EQ(failure(sources(project.id, scene_params(Json::array({image_element("good"), image_element("clip")})))),
              "资料卡只能引用已导入项目的图片");
    // The second image is held to the same rule as the scene's elements.
    EXPECT_EQ(failure(sources(project.id, scene_params(Json::array({image_element("good")}),
                                                       {{"secondImageAssetId", "gone"}}))),
              "素材不存在");
}

TEST_F(SceneImages, OnlyOriginalProjectPicturesAreConverted) {
    const fs::path file = picture("source.png", "64x48");
    Json pathless = testing::image_asset("pathless", file.string());
    pathless.erase("path");
    // An animation asset whose kind is changed to "video". It gets the message for the wrong kind,
    // while the unchanged "mg" gets the one for animations, so the kind is judged first.
    Json rendered_video = testing::animation_asset("mg-video", media_.path(), 30u, 3.0, 90);
    rendered_video["kind"] = "video";
    // "sound" points at a real picture file and is still refused: the asset's kind decides, not
    // what the file contains.
    const testing::TestProject project = testing::write_test_project(Json::array(
        {testing::video_asset("clip"), testing::audio_asset("sound", file.string()),
         testing::animation_asset("mg", media_.path(), 30u, 3.0, 90), rendered_video, pathless,
         testing::image_asset("missing-file", (media_.path() / "none.png").string())}));
    const struct {
        const char* id;
        std::string message;
    } cases[] = {
        {"clip", "资料卡只能引用已导入项目的图片"},
        {"sound", "资料卡只能引用已导入项目的图片"},
        {"mg-video", "资料卡只能引用已导入项目的图片"},
        {"mg", "图片元素需要原始图片素材，不能引用 MG 动画自身"},
        {"pathless", "缺少字段 path"},
        {"unknown", "素材不存在"},
    };
    for (const auto& c : cases) {
        const auto answer = data_url(project.id, Json{{"imageAssetId", c.id}});
        ASSERT_FALSE(answer.ok()) << c.id;
        EXPECT_EQ(answer.error().message(), c.message) << c.id;
    }
    // This asset passes the checks on the document and fails only when FFmpeg opens the file.
    // FFmpeg's own words follow the prefix, so only the beginning of the message is compared.
    const auto unreadable = data_url(project.id, Json{{"imageAssetId", "missing-file"}});
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(unreadable.error().message().rfind("ffmpeg 执行失败: ", 0), 0u) << unreadable.error().message();
}

TEST_F(SceneImages, NoMainPictureWithoutANonEmptyTextId) {
    // Not even the project id is looked at.
    for (const Json& arguments : {Json::object(), Json{{"imageAssetId", nullptr}}, Json{{"imageAssetId", ""}},
                                  Json{{"imageAssetId", 5}}, Json("imageAssetId")}) {
        // Success without a value means "no picture asked for". The id names no project, so
        // looking it up would have turned the answer into an error.
        const auto answer = data_url("not-a-project", arguments);
        ASSERT_TRUE(answer.ok()) << answer.error().message();
        EXPECT_FALSE(answer->has_value());
    }
}

// The cap on one embedded picture, with an FFmpeg that prints as many bytes
// as the case asks for.
TEST_F(SceneImages, AConvertedPictureMayTakeSixteenMebibytes) {
    // The path does not have to exist, because the scripted FFmpeg never opens it.
    const testing::TestProject project =
        testing::write_test_project(Json::array({testing::image_asset("big", "/media/big.png")}));
    const struct {
        std::size_t bytes;
        bool accepted;
    } cases[] = {{16u * 1024u * 1024u, true}, {16u * 1024u * 1024u + 1u, false}};
    for (const auto& c : cases) {
        testing::TempDir tools;
        // The script prints exactly the number of bytes asked for, which puts one case on the
        // limit and the other a single byte above it.
        testing::ScriptedFfmpeg ffmpeg(tools.path(), "head -c " + std::to_string(c.bytes) + " /dev/zero");
        const auto answer = data_url(project.id, Json{{"imageAssetId", "big"}});
        if (c.accepted) {
            ASSERT_TRUE(answer.ok()) << answer.error().message();
            // The limit applies to the bytes before Base64, which writes 4 characters for each 3
            // bytes begun. 16777216 bytes give 5592406 groups, so 22369624 characters, and the
            // prefix adds 22.
            EXPECT_EQ(answer->value().size(), std::string("data:image/png;base64,").size() + (c.bytes + 2) / 3 * 4);
        } else {
            ASSERT_FALSE(answer.ok());
            EXPECT_EQ(answer.error().message(), "资料图片过大");
        }
    }
}

}  // namespace
}  // namespace vantrel::graphics
