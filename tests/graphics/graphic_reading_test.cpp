/*
 * Tests get_graphic, which looks up an animation asset in a stored project and answers with its
 * graphic record, its template and the timeline clips that show it. The function takes only ids,
 * so the fixture writes the project into a temporary home before each test. The answers are then
 * checked for member order, clip order and exact error texts.
 */
#include "graphics/graphic_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/animation_schemas.h"
#include "tests/support/json_keys.h"
#include "tests/support/motion_renderer_folder.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::graphics {
namespace {

using testing::kProjectId;

Json animation_with(const std::string& id, Json graphic) {
    Json asset = testing::image_asset(id, "/generated/" + id + "/thumbnail.png");
    asset["graphic"] = std::move(graphic);
    return asset;
}

// A scene animation no clip shows, a title animation shown twice between
// clips of the video, an image and two broken animation records.
Json fixture_document() {
    Json document = testing::current_project_document();
    document["revision"] = 7u;
    document["assets"].push_back(animation_with(
        "scene", Json{{"engine", "remotion"}, {"templateId", "custom-scene"}, {"params", {{"text", "场景"}}}}));
    document["assets"].push_back(animation_with("titled", Json{{"engine", "remotion"}, {"templateId", "title"}}));
    document["assets"].push_back(testing::image_asset("picture", "/media/picture.png"));
    document["assets"].push_back(animation_with("untemplated", Json{{"engine", "remotion"}}));
    document["assets"].push_back(animation_with("unknown", Json{{"templateId", "Title"}}));
    // c2 shows another asset and stands between t1 and t2, so a correct answer for "titled" has to
    // pick out clips and cannot copy one unbroken run.
    Json& clips = document["timeline"]["clips"];
    clips.push_back(testing::clip("t1", "titled", "v1", 1.0, 0.0, 2.0));
    clips.push_back(testing::clip("c2", "source", "v1", 5.0, 5.0, 6.0));
    clips.push_back(testing::clip("t2", "titled", "v1", 6.0, 0.0, 3.0));
    return document;
}

class GetGraphic : public ::testing::Test {
protected:
    testing::TempHome home_;
    // No test calls this member, yet it must exist: the template's schema is looked up beside the
    // executable, and without a renderer there get_graphic fails with the build message.
    testing::MotionRendererFolder renderer_;
    // GoogleTest builds a new fixture for each test, so a test may overwrite the stored project
    // without affecting the others.
    void SetUp() override { testing::write_project(home_, fixture_document()); }
};

TEST_F(GetGraphic, ASceneWithoutClipsComesWithThePseudoTemplate) {
    const Json answer = MUST(get_graphic(kProjectId, "scene"));
    // Comparing vectors fixes the order of the members as well as their names.
    EXPECT_EQ(testing::member_names(answer), (std::vector<std::string>{"projectId", "revision", "assetId", "graphic", "template", "clips"}));
    EXPECT_EQ(answer["projectId"], kProjectId);
    EXPECT_TRUE(json_values_equal(answer["revision"], Json(7u)));
    EXPECT_EQ(answer["assetId"], "scene");
    EXPECT_EQ(answer["graphic"]["params"]["text"], "场景");
    EXPECT_EQ(to_compact_json(answer["template"]), to_compact_json(MUST(get_animation_template("custom-scene"))));
    EXPECT_TRUE(answer["template"].contains("parametersSchema"));
    // An asset without clips gets an empty list, not null and not a missing member.
    EXPECT_EQ(answer["clips"], Json::array());
}

TEST_F(GetGraphic, ClipsShowingTheAssetAreCopiedInTimelineOrder) {
    const Json answer = MUST(get_graphic(kProjectId, "titled"));
    ASSERT_EQ(answer["clips"].size(), 2u);
    EXPECT_EQ(answer["clips"][0]["id"], "t1");
    EXPECT_EQ(answer["clips"][1]["id"], "t2");
    EXPECT_EQ(answer["clips"][1]["trackId"], "v1");
    EXPECT_EQ(answer["template"]["name"], "章节标题");
}

TEST_F(GetGraphic, FailuresInTheOrderOfItsSteps) {
    // Each row passes the checks of the rows above it and fails at the next: id format, asset,
    // graphic record, templateId, known template. The "unknown" asset lacks an engine too, but the
    // template is what gets reported.
    const struct {
        const char* project;
        const char* asset;
        const char* message;
    } cases[] = {
        {"not-a-project", "scene", "无效的项目或任务 ID"},
        {kProjectId, "nothing", "素材不存在"},
        {kProjectId, "picture", "此素材不是可编辑动画"},
        {kProjectId, "untemplated", "缺少字段 templateId"},
        {kProjectId, "unknown", "未知动画模板"},
    };
    for (const auto& test_case : cases) {
        const auto answer = get_graphic(test_case.project, test_case.asset);
        ASSERT_FALSE(answer.ok()) << test_case.asset;
        EXPECT_EQ(answer.error().message(), test_case.message) << test_case.asset;
    }
}

TEST_F(GetGraphic, NeedsTheRenderersSchemaAndTheTimelinesClips) {
    Json document = fixture_document();
    // No clip shows "scene", but a timeline without the list is an error and does not count as an
    // empty one.
    document["timeline"].erase("clips");
    testing::write_project(home_, document);
    const auto no_clips = get_graphic(kProjectId, "scene");
    ASSERT_FALSE(no_clips.ok());
    EXPECT_EQ(no_clips.error().message(), "缺少数组 clips");

    const testing::TempDir empty;
    // The redirection lasts until the end of the test, so `empty` is declared first and outlives
    // it. The stored project still has no clips here, and the renderer's message shows that the
    // template is fetched before the clips are read.
    const testing::ScopedExecutableDirectory elsewhere(empty.path());
    const auto no_renderer = get_graphic(kProjectId, "titled");
    ASSERT_FALSE(no_renderer.ok());
    EXPECT_EQ(no_renderer.error().message(), "动画运行时未构建，请运行 npm run build:motion");
}

}  // namespace
}  // namespace vantrel::graphics
