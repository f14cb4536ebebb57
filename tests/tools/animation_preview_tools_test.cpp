// The two still-preview tools: the arguments reach the preview as they are,
// or reshaped into the custom-scene pseudo-template.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recording_motion_renderer.h"
#include "tests/support/temp_home.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {

using testing::call_tool;

// The home is declared first, so it exists before the renderer and is destroyed after it.
class AnimationPreviewTools : public ::testing::Test {
protected:
    // EXPECT is used because ASSERT cannot return from a function with a value. Null stands in
    // when nothing was recorded, which keeps requests[0] from reading past the end.
    Json only_request() {
        const std::vector<Json> requests = renderer_.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? Json() : requests[0];
    }

    testing::TempHome home_;
    testing::RecordingMotionRenderer renderer_;
};

TEST_F(AnimationPreviewTools, PreviewGraphicPassesItsArgumentsUnchanged) {
    const Json params = {{"text", "第一章"}, {"theme", "tech"}};
    const auto answer = call_tool("preview_graphic", Json{{"template", "title"}, {"params", params}, {"width", 320u},
                                                          {"height", 180u}, {"seconds", 0.5}, {"duration", 2u}});
    ASSERT_TRUE(answer.ok()) << answer.error().message();
    EXPECT_EQ((*answer)["seconds"], 0.5);
    const Json request = only_request();
    EXPECT_EQ(request["templateId"], "title");
    EXPECT_EQ(to_compact_json(request["params"]), to_compact_json(params));
    // Compared as text because a numeric comparison would also accept the integer 2: the duration
    // goes in as 2u and reaches the renderer as the floating 2.0.
    EXPECT_EQ(to_compact_json(request["duration"]), "2.0");
}

TEST_F(AnimationPreviewTools, ASceneIsPreviewedAsTheCustomSceneWithItsNameAsText) {
    const Json named = {{"name", "开场"}, {"elements", {{{"id", "box"}, {"type", "rect"}}}}};
    Json unnamed = named;
    unnamed.erase("name");
    std::size_t index = 0;
    for (const Json& scene : {named, unnamed}) {
        const auto answer = call_tool("preview_animation_scene", Json{{"scene", scene}, {"width", 64u},
                                                                      {"height", 64u}, {"duration", 3u}});
        ASSERT_TRUE(answer.ok()) << answer.error().message();
        // The recorder keeps the first scene's request during the second round, so the index picks
        // the request of the current round.
        const Json request = renderer_.requests().at(index++);
        EXPECT_EQ(request["templateId"], "custom-scene");
        // A scene without a name still yields a "text" member, holding null, and the scene itself
        // is passed on whole.
        const Json expected = {{"text", scene.contains("name") ? Json("开场") : Json(nullptr)}, {"scene", scene}};
        EXPECT_EQ(to_compact_json(request["params"]), to_compact_json(expected));
    }
}

TEST_F(AnimationPreviewTools, ASceneToolCallIsCheckedLikeAnyPreview) {
    // 64.0 is a whole number but stored as floating point, and the width check refuses it. The
    // empty request list then shows that the check comes before rendering.
    const auto answer = call_tool("preview_animation_scene", Json{{"scene", {{"name", "x"}}}, {"width", 64.0},
                                                                  {"height", 64u}, {"duration", 3u}});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().message(), "需要预览宽度");
    EXPECT_TRUE(renderer_.requests().empty());
}

}  // namespace
}  // namespace vantrel::tools
