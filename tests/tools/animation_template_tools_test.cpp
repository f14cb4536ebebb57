/*
 * Sends template and graphic tool calls through the dispatcher and compares the answers with fixed
 * messages or with what the graphics functions return directly. The fixture supplies a data
 * directory and a renderer folder; tests that need a stored project write it themselves before
 * calling. A separate test, without the fixture, holds the shipped template defaults against the
 * renderer's parameter schema.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "graphics/animation_catalog.h"
#include "graphics/graphic_reading.h"
#include "tests/support/motion_renderer_folder.h"
#include "tests/support/source_tree.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/tools/tool_calls.h"
#include "tools/tool_argument_validation.h"

namespace vantrel::tools {
namespace {

using testing::call_tool;
using testing::kProjectId;

// The temporary home comes first, so it outlives the renderer folder.
class AnimationTemplateTools : public ::testing::Test {
protected:
    testing::TempHome home_;
    testing::MotionRendererFolder renderer_;
};

TEST_F(AnimationTemplateTools, ArgumentsAreCheckedBeforeTheServices) {
    // A value of the wrong type gets the same message as a missing one: template 3 is reported
    // like no template. Ids are matched with their case, so "Title" is unknown. The first
    // get_graphic case names no project either, yet the asset id is what it asks for.
    const struct {
        const char* tool;
        Json arguments;
        const char* message;
    } cases[] = {
        {"get_animation_template", Json::object(), "缺少字段 template"},
        {"get_animation_template", Json{{"template", 3u}}, "缺少字段 template"},
        {"get_animation_template", Json{{"template", "Title"}}, "未知动画模板"},
        {"get_graphic", Json::object(), "需要 assetId"},
        {"get_graphic", Json{{"projectId", kProjectId}, {"assetId", 3u}}, "需要 assetId"},
        {"get_graphic", Json{{"projectId", kProjectId}, {"assetId", "missing"}}, "素材不存在"},
    };
    // The project has to be on disk for the last case, which should fail on the missing asset and
    // not on the project.
    testing::write_project(home_, testing::current_project_document());
    for (const auto& test_case : cases) {
        SCOPED_TRACE(to_compact_json(test_case.arguments));
        const auto result = call_tool(test_case.tool, test_case.arguments);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), test_case.message);
    }
}

// The catalogue tools read no project: any arguments, and any bound project
// as long as no other one is named.
TEST_F(AnimationTemplateTools, CatalogueToolsAnswerTheSameForEveryCaller) {
    // Comparing compact text also catches a changed order of templates, and 2 turning into 2.0.
    const std::string catalogue = to_compact_json(graphics::builtin_animation_catalog());
    const std::string other = "0b7c6f3e-1d2a-4c5b-8e9f-a0b1c2d3e4f6";
    EXPECT_EQ(to_compact_json(MUST(call_tool("list_animation_templates", Json::object()))), catalogue);
    // This test stores no project, so naming one here shows that the id is not looked up for an
    // unbound caller.
    EXPECT_EQ(to_compact_json(MUST(call_tool("list_animation_templates", Json{{"projectId", other}}))), catalogue);
    EXPECT_EQ(to_compact_json(MUST(call_tool("list_animation_templates", Json::object(), std::string(kProjectId)))),
              catalogue);
    // With a bound project, a different id is refused even though the tool would read neither.
    const auto foreign = call_tool("list_animation_templates", Json{{"projectId", other}}, std::string(kProjectId));
    ASSERT_FALSE(foreign.ok());
    EXPECT_EQ(foreign.error().message(), "此会话仅可编辑当前项目");

    const Json scene = MUST(call_tool("get_animation_scene_schema", Json::object(), std::string(kProjectId)));
    EXPECT_EQ(scene["limits"]["elements"], 128u);
    const Json custom = MUST(call_tool("get_animation_template", Json{{"template", "custom-scene"}}));
    EXPECT_EQ(custom["parametersSchema"]["title"], "TemplateParameters");
    EXPECT_EQ(custom["editing"]["sourceCode"], "Arbitrary JSX execution is not supported");
}

TEST_F(AnimationTemplateTools, GetGraphicPassesTheServicesAnswerThrough) {
    Json document = testing::current_project_document();
    Json asset = testing::image_asset("scene", "/generated/scene/thumbnail.png");
    // The "graphic" member is what ties the image asset to a template; the answer's template id
    // comes from its templateId.
    asset["graphic"] = Json{{"engine", "remotion"}, {"templateId", "custom-scene"}};
    document["assets"].push_back(asset);
    testing::write_project(home_, document);
    const Json answer = MUST(call_tool("get_graphic", Json{{"projectId", kProjectId}, {"assetId", "scene"}}));
    // The same question is put to the service directly, so the tool may neither add nor drop a
    // member.
    EXPECT_EQ(to_compact_json(answer), to_compact_json(MUST(graphics::get_graphic(kProjectId, "scene"))));
    EXPECT_EQ(answer["clips"], Json::array());
    EXPECT_EQ(answer["template"]["id"], "custom-scene");
}

// The renderer's parameter schema admits what the program ships as defaults.
TEST(AnimationCatalogDefaults, PassTheRenderersParameterSchema) {
    const Json schema = MUST(read_json_file(testing::source_tree_path("motion/schema.json")));
    // EXPECT lets the loop go on after a failure, so one run names every template whose defaults
    // do not fit.
    for (const Json& entry : graphics::builtin_animation_catalog()) {
        const auto checked = validate_tool_arguments(entry["defaults"], schema, "defaults");
        EXPECT_TRUE(checked.ok()) << entry["id"] << ": " << checked.error().message();
    }
    const auto custom = validate_tool_arguments(MUST(graphics::find_animation_template("custom-scene"))["defaults"],
                                                schema, "defaults");
    EXPECT_TRUE(custom.ok());
    // The counter-check: the schema must also refuse something. The name given as the last
    // argument starts the reported path, so "bounce" inside "motion" becomes p.motion.bounce.
    const auto unknown = validate_tool_arguments(Json{{"text", "a"}, {"motion", {{"bounce", 1u}}}}, schema, "p");
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().message(), "Unknown parameter: p.motion.bounce");
}

}  // namespace
}  // namespace vantrel::tools
