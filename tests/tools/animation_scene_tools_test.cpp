// Custom scenes saved and edited through the tools, with the checkout's
// renderer (its edit-scene mode applies the element operations).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recording_motion_renderer.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {

namespace fs = std::filesystem;
using testing::call_tool;

// Two elements with different ids, so a test can remove "box" and still find "label".
Json scene(const char* name) {
    return Json{{"name", name},
                {"elements", {{{"id", "box"}, {"type", "rect"}, {"fill", "#E04040"}},
                              {{"id", "label"}, {"type", "text"}, {"text", "你好"}}}}};
}

class AnimationSceneTools : public ::testing::Test {
protected:
    // Each test gets its own project without assets; revision_ starts at 1 to match it.
    void SetUp() override { project_ = testing::write_editable_test_project(Json::array()); }
    // Creates a scene at the tracked revision and, on success, takes over the revision from the
    // answer, so calls can follow one another. A refused call leaves revision_ as it was.
    Result<Json> create(Json extra) {
        Json arguments = {{"projectId", project_.id}, {"expectedRevision", revision_}, {"duration", 1u},
                          {"deferRender", true}};
        // Extra members are written over the defaults, so a test can also replace expectedRevision
        // or deferRender.
        for (auto& [key, value] : extra.items()) arguments[key] = value;
        auto created = call_tool("create_animation_scene", arguments);
        if (created.ok()) revision_ = (*created)["project"]["revision"].get<std::uint64_t>();
        return created;
    }

    testing::TempHome home_;
    testing::TestProject project_;
    std::uint64_t revision_ = 1;
};

TEST_F(AnimationSceneTools, CreatingAddsTheAssetAndAClipOnlyWhenPlaced) {
    // A null assetId counts as none given. Without "at" the asset is only listed, and the clip id
    // comes back as an empty string.
    const auto listed = create({{"scene", scene("开场")}, {"assetId", nullptr}});
    ASSERT_TRUE(listed.ok()) << listed.error().message();
    EXPECT_EQ((*listed)["clipId"], "");
    EXPECT_EQ((*listed)["asset"]["name"], "开场");
    EXPECT_EQ((*listed)["asset"]["template"], "custom-scene");
    EXPECT_EQ((*listed)["project"]["lastAction"], "创建 MG 素材");

    // Giving "at" is what places a clip; the last action changes with it.
    const auto placed = create({{"scene", scene("第二幕")}, {"at", 0.5}});
    ASSERT_TRUE(placed.ok()) << placed.error().message();
    EXPECT_NE((*placed)["clipId"], "");
    EXPECT_EQ((*placed)["project"]["lastAction"], "加入 MG 动画");
}

TEST_F(AnimationSceneTools, AnAssetIdIsRefusedBeforeAnythingRenders) {
    // The recorder must exist before the call, so that a render started by it would be seen.
    const testing::RecordingMotionRenderer renderer;
    const auto refused = create({{"scene", scene("开场")}, {"assetId", "a1"}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "创建场景不接受 assetId，请使用 patch_animation_scene");
    EXPECT_TRUE(renderer.requests().empty());
}

TEST_F(AnimationSceneTools, PatchingEditsTheStoredSceneAndRenamesTheAsset) {
    const auto created = create({{"scene", scene("开场")}});
    ASSERT_TRUE(created.ok()) << created.error().message();
    const std::string asset_id = (*created)["asset"]["id"].get<std::string>();
    const Json edit = {{"scenePatch", {{"name", "第二幕"}}}, {"operations", {{{"op", "remove"}, {"id", "box"}}}}};

    // The creation raised the revision, so one less is a revision that did exist but is out of
    // date.
    const auto stale = call_tool("patch_animation_scene", Json{{"projectId", project_.id}, {"assetId", asset_id},
                                                               {"expectedRevision", revision_ - 1}, {"edit", edit}});
    ASSERT_FALSE(stale.ok());
    EXPECT_EQ(stale.error().message(), "项目已被其他操作更新，请刷新后重试");
    // The folder is not even created, so the stale revision is refused before any preview work
    // begins.
    EXPECT_FALSE(fs::exists(home_.data_dir() / "motion-previews"));

    const auto patched =
        call_tool("patch_animation_scene", Json{{"projectId", project_.id}, {"assetId", asset_id},
                                                {"expectedRevision", revision_}, {"edit", edit}, {"deferRender", true}});
    ASSERT_TRUE(patched.ok()) << patched.error().message();
    const Json& asset = (*patched)["asset"];
    EXPECT_EQ(asset["id"], asset_id);
    EXPECT_EQ(asset["name"], "第二幕");
    // The size is asserted first because the next line indexes the list. Of "box" and "label",
    // removing "box" leaves "label" at position 0.
    ASSERT_EQ(asset["graphic"]["params"]["scene"]["elements"].size(), 1u);
    EXPECT_EQ(asset["graphic"]["params"]["scene"]["elements"][0]["id"], "label");
    // Unlike after the stale call, the folder now exists, but the patch leaves nothing behind in
    // it.
    EXPECT_TRUE(fs::is_empty(home_.data_dir() / "motion-previews"));
}

TEST_F(AnimationSceneTools, OnlyCustomScenesArePatchedAsScenes) {
    // This goes through call_tool directly, so revision_ stays at 1 while the project moves to 2.
    // The calls below therefore give 2u themselves.
    const auto saved = call_tool("save_graphic", Json{{"projectId", project_.id}, {"expectedRevision", 1u},
                                                      {"template", "title"}, {"params", {{"text", "标题"}}},
                                                      {"insert", false}, {"deferRender", true}, {"duration", 1u}});
    ASSERT_TRUE(saved.ok()) << saved.error().message();
    const struct {
        Json edit;
        std::string message;
    } cases[] = {
        {Json::object(), "此素材不是自定义场景"},
    };
    for (const auto& c : cases) {
        const auto refused = call_tool("patch_animation_scene",
                                       Json{{"projectId", project_.id}, {"assetId", (*saved)["asset"]["id"]},
                                            {"expectedRevision", 2u}, {"edit", c.edit}});
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().message(), c.message);
    }
    // The explicit 2u replaces the outdated revision_ inside create, which then stores the new
    // revision for the loop below.
    const auto created = create({{"expectedRevision", 2u}, {"scene", scene("开场")}});
    ASSERT_TRUE(created.ok()) << created.error().message();
    // The first two edits are not objects. The third is one, but its operations are a string of
    // 262144 characters, so the text of the edit is larger still. One message covers both the
    // wrong shape and the size.
    for (const Json& edit : {Json::array(), Json("edit"), Json{{"operations", std::string(262144, 'x')}}}) {
        const auto refused = call_tool("patch_animation_scene",
                                       Json{{"projectId", project_.id}, {"assetId", (*created)["asset"]["id"]},
                                            {"expectedRevision", revision_}, {"edit", edit}});
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().message(), "场景修改无效或过大");
    }
}

}  // namespace
}  // namespace vantrel::tools
