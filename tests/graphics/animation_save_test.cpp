/*
 * Drives the saving of an animation asset from start to finish: merging a patch, checking
 * arguments, opening a job, rendering into a new folder under generated, and storing the asset
 * with its clip. The fixture writes a project with a still picture and a scene already on the
 * timeline, and tests save a default argument set with a few members changed. They read the
 * outcome back from the job list, the frame folders and project.json, because a refused save must
 * leave no trace there and a failed one only its job. Project revisions link successive saves: the
 * second must expect 2.
 */
#include "graphics/animation_save.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "graphics/merge_patch.h"
#include "media/local_jobs.h"
#include "tests/support/json_keys.h"
#include "tests/support/poll_until.h"
#include "tests/support/recording_motion_renderer.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::graphics {
namespace {

namespace fs = std::filesystem;

// Removing a member moves the last one into its place instead of shifting the rest, so dropping a
// from a, b, c leaves c, b. Objects merge level by level, arrays replace the old value whole, and
// a null for a member that isn't there changes nothing.
TEST(ApplyMergePatch, MergesAsRfc7396WithRemovalsTakingTheLastMember) {
    const struct {
        const char* target;
        const char* patch;
        const char* merged;
    } cases[] = {
        {R"({"a":1,"b":2,"c":3})", R"({"a":null})", R"({"c":3,"b":2})"},
        {R"({"a":{"x":1,"y":2}})", R"({"a":{"y":null,"z":[1]},"b":{"n":null,"m":1}})",
         R"({"a":{"x":1,"z":[1]},"b":{"m":1}})"},
        {R"({"list":[1,2]})", R"({"list":[3]})", R"({"list":[3]})"},
        {R"({"a":1})", R"([1])", R"([1])"},
        {R"("text")", R"({"a":1})", R"({"a":1})"},
        {R"({"a":1})", R"({"gone":null})", R"({"a":1})"},
    };
    // In the second row y goes and z arrives inside a, while the new object b keeps only m: a null
    // in a patch is not stored even where there was nothing to remove. A target that is not an
    // object, such as the text, is dropped before an object patch is applied.
    for (const auto& c : cases) {
        Json target = MUST(parse_json(c.target));
        ASSERT_TRUE(apply_merge_patch(target, MUST(parse_json(c.patch))).ok()) << c.patch;
        // Comparing compact text also pins the member order, which the first row depends on.
        EXPECT_EQ(to_compact_json(target), c.merged) << c.patch;
    }
    // The names are refused both nested and at the top level, and also when a null would only ask
    // for their removal.
    for (const char* patch : {R"({"a":{"__proto__":1}})", R"({"constructor":{}})", R"({"prototype":null})"}) {
        Json target = Json::object();
        const auto merged = apply_merge_patch(target, MUST(parse_json(patch)));
        ASSERT_FALSE(merged.ok()) << patch;
        EXPECT_EQ(merged.error().message(), "无效参数字段");
    }
}

TEST(ClipOfAssetExtendsPast, AllowsOneMillisecond) {
    const Json clips = Json::array({testing::clip("c1", "mg", "v1", 0.0, 0.0, 5.0),
                                    testing::clip("c2", "other", "v1", 5.0, 0.0, 9.0)});
    // The mg clip lasts 5 seconds. A new length of 4.999 is short by 0.001 and passes, while 4.99
    // is short by 0.01 and counts as too short. The 9 second clip belongs to another asset and
    // must not influence the answer.
    EXPECT_FALSE(clip_of_asset_extends_past(clips, "mg", 4.999));
    EXPECT_TRUE(clip_of_asset_extends_past(clips, "mg", 4.99));
    // An asset without clips sets no lower bound, so even 0.1 is fine.
    EXPECT_FALSE(clip_of_asset_extends_past(clips, "nobody", 0.1));
}

// Supplies a project at revision 1 with an image that can't be edited as an animation and a custom
// scene that a 5 second clip already uses. Tests that create a RecordingMotionRenderer can script
// how the render behaves; the argument checks run without one.
class AnimationSave : public ::testing::Test {
protected:
    void SetUp() override {
        Json scene = testing::image_asset("scene-mg", "/generated/motion-old/thumbnail.png");
        // The scene carries its own template and duration, which lets an edit by assetId leave the
        // template out.
        scene["graphic"] = Json{{"engine", "remotion"}, {"templateId", "custom-scene"}, {"duration", 5.0},
                                {"params", {{"text", "场景"}}}, {"revision", 4u}};
        project_ = testing::write_editable_test_project(
            Json::array({testing::image_asset("picture", "/media/picture.png"), scene}));
        Json document = testing::read_stored_document(project_.folder);
        // The clip is written straight into the stored document rather than through a save, so the
        // project revision does not move and tests can start by expecting 1.
        document["timeline"]["clips"] = Json::array({testing::clip("c1", "scene-mg", "v1", 0.0, 0.0, 5.0)});
        testing::write_text(project_.folder / "project.json", to_pretty_json(document));
    }
    // Lays extra over a valid request for a new half second title animation. A null in extra stays
    // in the request as a null member; it does not remove the default.
    Json arguments(Json extra) const {
        Json arguments = {{"projectId", project_.id}, {"expectedRevision", 1u}, {"template", "title"},
                          {"params", {{"text", "开场"}}}, {"at", 0u}, {"duration", 0.5}};
        for (auto& [key, value] : extra.items()) arguments[key] = value;
        return arguments;
    }
    Result<Json> save(Json arguments, bool patch_mode = false) {
        return block_on(save_motion_graphic(std::move(arguments), patch_mode));
    }
    std::vector<fs::path> frame_folders() const {
        std::vector<fs::path> folders;
        // With an error code the iterator doesn't throw when generated does not exist yet but
        // comes out empty, so a folder that was never made and one that was emptied both give an
        // empty list.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(project_.folder / "generated", error))
            folders.push_back(entry.path());
        return folders;
    }
    Json jobs() const { return MUST(media::load_jobs()); }

    testing::TempHome home_;
    testing::TestProject project_;
};

// Every refusal comes before a job or a folder exists and changes nothing.
TEST_F(AnimationSave, ArgumentsAreCheckedBeforeAnythingIsWritten) {
    const std::string before = testing::read_text(project_.folder / "project.json");
    const struct {
        // A null means the argument is left out of the request; the loop below turns it into an
        // erase.
        Json change;
        bool patch_mode;
        // The long text has 32769 - 11 characters, and the wrapper {"text":""} adds 11, so the
        // parameters come to 32769 bytes of compact JSON. That is too much for the title template,
        // though a custom scene may carry it.
        std::string message;
    } cases[] = {
        {{{"projectId", nullptr}}, false, "缺少字段 projectId"},
        {{{"expectedRevision", "1"}}, false, "需要 expectedRevision"},
        {{{"expectedRevision", 1.0}}, false, "需要 expectedRevision"},
        {{{"expectedRevision", 0u}}, false, "项目已被其他操作更新，请刷新后重试"},
        {{{"assetId", "nobody"}}, false, "素材不存在"},
        {{{"assetId", "picture"}}, false, "此素材不是可编辑动画"},
        {{{"patch", Json::object()}}, true, "持续编辑需要 assetId"},
        {{{"template", nullptr}}, false, "需要 template"},
        {{{"template", "Title"}}, false, "未知动画模板"},
        {{{"params", {{"text", std::string(32769 - 11, 'x')}}}}, false, "动画参数无效或过大"},
        {{{"params", Json::array()}}, false, "动画参数无效或过大"},
        {{{"assetId", "scene-mg"}, {"patch", Json::array()}}, true, "动画参数无效或过大"},
        {{{"assetId", "scene-mg"}}, true, "动画参数无效或过大"},
        {{{"params", {{"a", {{"__proto__", 1}}}}}}, false, "无效参数字段"},
        {{{"duration", 60.01}}, false, "插入时间或时长无效"},
        {{{"duration", 0.09}}, false, "插入时间或时长无效"},
        {{{"at", nullptr}}, false, "无效数值 at"},
        {{{"at", -1}}, false, "插入时间或时长无效"},
        {{{"at", 86340u}, {"duration", 60.5}}, false, "插入时间或时长无效"},
        {{{"assetId", "scene-mg"}, {"template", nullptr}, {"duration", 4.99}}, false,
         "动画时长短于已有片段，请先裁剪对应片段"},
    };
    // Rows start from the full default request, so each message comes from the change alone. A
    // revision must be an integer: "1" and 1.0 are refused as if absent, while 0 is well formed
    // and fails as a conflict. In patch mode the default params don't stand in for a patch, so a
    // row that only names the asset is refused.
    for (const auto& c : cases) {
        Json args = arguments(Json::object());
        for (auto& [key, value] : c.change.items()) {
            if (value.is_null()) args.erase(key);
            else args[key] = value;
        }
        const auto saved = save(args, c.patch_mode);
        ASSERT_FALSE(saved.ok()) << to_compact_json(c.change);
        EXPECT_EQ(saved.error().message(), c.message) << to_compact_json(c.change);
    }
    // One look after the whole table is enough, since a job, folder or edit left by an earlier row
    // would still be there.
    EXPECT_TRUE(jobs().empty());
    EXPECT_TRUE(frame_folders().empty());
    EXPECT_EQ(testing::read_text(project_.folder / "project.json"), before);
}

// Covers the accepted side of two limits from the refusal table: the same 32769 bytes of
// parameters pass for a custom scene, and a 5 second clip tolerates an animation shortened by one
// millisecond.
TEST_F(AnimationSave, ACustomSceneMayCarryLargerParametersAndShortenWithinItsClip) {
    testing::RecordingMotionRenderer renderer;
    const auto saved = save(arguments({{"template", "custom-scene"},
                                       {"params", {{"text", std::string(32769 - 11, 'x')}}},
                                       {"deferRender", true}}));
    ASSERT_TRUE(saved.ok()) << saved.error().message();
    // The first save moved the project to revision 2. The null template makes the edit fall back
    // on the one the scene already has, and 4.999 against the 5 second clip stays within the
    // allowed 0.001.
    const auto edited = save(arguments({{"assetId", "scene-mg"}, {"expectedRevision", 2u}, {"template", nullptr},
                                        {"duration", 4.999}, {"deferRender", true}}));
    ASSERT_TRUE(edited.ok()) << edited.error().message();
}

// A failure after the job was opened removes the new folder and ends the job.
TEST_F(AnimationSave, FailuresAfterTheJobOpenedLeaveNoFolder) {
    testing::RecordingMotionRenderer renderer;
    renderer.behave(Json{{"fail", true}});
    const auto broken = save(arguments({{"operationId", "op-1"}}));
    ASSERT_FALSE(broken.ok());
    // The renderer's own error text reaches the caller unchanged, including its line break.
    EXPECT_EQ(broken.error().message(), "node: renderer broke\n");
    EXPECT_TRUE(frame_folders().empty());
    ASSERT_EQ(jobs().size(), 1u);
    // The job list has the newest job first, so index 0 is the save just made, also after the
    // later saves in this test. The title is taken from the text parameter.
    EXPECT_EQ(jobs()[0]["status"], "error");
    EXPECT_EQ(jobs()[0]["operationId"], "op-1");
    EXPECT_EQ(jobs()[0]["title"], "开场");

    // A run that ends without a thumbnail must fail as well, since the asset's size is read from
    // that file. Failed saves leave the project at revision 1, so the default arguments remain
    // valid here.
    renderer.behave(Json{{"noThumbnail", true}});
    EXPECT_FALSE(save(arguments(Json::object())).ok());
    EXPECT_TRUE(frame_folders().empty());

    // Another process's edit during the render: the store refuses afterwards.
    renderer.behave(Json{{"bumpProject", (project_.folder / "project.json").string()}});
    // Expected revision 1 still matches when the arguments are checked, and the project is changed
    // only while the renderer runs. The refusal therefore comes from a second comparison at
    // storing time, and the folder rendered by then has to be removed.
    const auto conflict = save(arguments({{"deferRender", true}}));
    ASSERT_FALSE(conflict.ok());
    EXPECT_EQ(conflict.error().message(), "项目已被其他操作更新，请刷新后重试");
    EXPECT_TRUE(frame_folders().empty());
    EXPECT_EQ(jobs()[0]["status"], "error");
    EXPECT_EQ(jobs()[0]["message"], "正在保存 MG 动画");
}

TEST_F(AnimationSave, ACancelMarkerStopsAnImmediateRender) {
    testing::RecordingMotionRenderer renderer;
    const fs::path pid_file = home_.root() / "renderer.pid";
    // The pid file tells the other thread that the renderer is running. The 60 second sleep
    // outlasts the 30 second wait for that file, so the cancel arrives in the middle of the
    // render.
    renderer.behave(Json{{"sleepMs", 60000}, {"pidFile", pid_file.string()}});
    // The save blocks the test's thread until it ends, so the cancel has to come from another one.
    // A failing ASSERT in here leaves only the lambda, not the test.
    std::thread canceller([&] {
        ASSERT_TRUE(testing::poll_until([&] { return fs::exists(pid_file); }, std::chrono::seconds(30)));
        const Json running = MUST(media::load_jobs());
        ASSERT_EQ(running.size(), 1u);
        EXPECT_TRUE(media::request_job_cancel(running[0]["id"].get<std::string>()).ok());
    });
    const auto cancelled = save(arguments(Json::object()));
    // Join before the first ASSERT: returning early with the thread still joinable would terminate
    // the whole test program.
    canceller.join();
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.error().message(), "任务已取消");
    EXPECT_EQ(jobs()[0]["status"], "cancelled");
    EXPECT_TRUE(frame_folders().empty());
}

// With the checkout's renderer: the asset and its graphic in their member
// order, a clip on a new animation track, the job done with the asset id.
TEST_F(AnimationSave, ASaveRendersFramesAndStoresTheAssetWithAClip) {
    const auto saved = save(arguments({{"operationId", "op-2"}}));
    ASSERT_TRUE(saved.ok()) << saved.error().message();
    const Json& asset = (*saved)["asset"];
    EXPECT_EQ(testing::member_names(asset),
              (std::vector<std::string>{"id", "kind", "path", "name", "duration", "width", "height", "fps", "hasAudio",
                                        "size", "template", "graphic"}));
    EXPECT_EQ(testing::member_names(asset["graphic"]),
              (std::vector<std::string>{"version", "engine", "templateId", "params", "duration", "framesPath", "fps",
                                        "frameCount", "renderVersion", "revision"}));
    EXPECT_EQ(asset["name"], "开场");
    EXPECT_EQ(asset["graphic"]["engine"], "remotion");
    EXPECT_EQ(asset["graphic"]["revision"], 1u);
    // Half a second gives 15 frames, which is 30 per second, and numbering starts at 0, so the
    // last file is frame-000014.png.
    EXPECT_EQ(asset["graphic"]["frameCount"], 15u);
    const fs::path folder = asset["graphic"]["framesPath"].get<std::string>();
    EXPECT_EQ(folder.parent_path(), project_.folder / "generated");
    EXPECT_TRUE(fs::exists(folder / "frame-000014.png"));
    EXPECT_TRUE(fs::exists(folder / "manifest.json"));
    // The size stored for the asset is that of its thumbnail, not of the frames together.
    EXPECT_EQ(asset["size"], fs::file_size(folder / "thumbnail.png"));
    // The request file marks frames still owed, and an immediate render owes none.
    EXPECT_FALSE(fs::exists(folder / "render-request.json"));

    const Json& project = (*saved)["project"];
    EXPECT_EQ(project["lastAction"], "加入 MG 动画");
    EXPECT_EQ(project["revision"], 2u);
    const std::string clip_id = (*saved)["clipId"].get<std::string>();
    ASSERT_FALSE(clip_id.empty());
    const Json job = jobs()[0];
    EXPECT_EQ(job["kind"], "graphics");
    EXPECT_EQ(job["status"], "done");
    EXPECT_EQ(job["assetId"], asset["id"]);
    EXPECT_EQ(job["message"], "正在渲染 MG 动画");

    // A patch renders a new folder and leaves the old one for undo.
    const auto patched = save(Json{{"projectId", project_.id}, {"expectedRevision", 2u}, {"assetId", asset["id"]},
                                   {"patch", {{"motion", {{"stagger", 0.4}}}}}, {"at", 9u}},
                              true);
    ASSERT_TRUE(patched.ok()) << patched.error().message();
    // The patch request names no template, text or duration; they come from the stored graphic,
    // and the merge only adds motion.stagger beside the existing text.
    const Json& graphic = (*patched)["asset"]["graphic"];
    EXPECT_EQ(graphic["revision"], 2u);
    EXPECT_EQ(graphic["params"]["motion"]["stagger"], 0.4);
    EXPECT_EQ(graphic["params"]["text"], "开场");
    // Undo brings back an asset that points at the old folder, so an edit must neither reuse nor
    // delete it.
    EXPECT_NE(graphic["framesPath"], asset["graphic"]["framesPath"]);
    EXPECT_TRUE(fs::exists(folder / "frame-000000.png"));
    // Editing an existing asset places no clip even though the request gives a time. The two clips
    // counted below are the fixture's and the one from the first save.
    EXPECT_EQ((*patched)["clipId"], "");
    EXPECT_EQ((*patched)["project"]["lastAction"], "编辑 MG 内容与动效");
    EXPECT_EQ((*patched)["project"]["timeline"]["clips"].size(), 2u);
}

// A deferred save renders only the poster and writes down the frame render for later. Without
// insertion the asset is stored but the timeline is left alone, hence the empty clip id.
TEST_F(AnimationSave, ADeferredSaveDrawsThePosterAndOwesTheFrames) {
    const auto saved = save(arguments({{"insert", false}, {"deferRender", true}}));
    ASSERT_TRUE(saved.ok()) << saved.error().message();
    EXPECT_EQ((*saved)["clipId"], "");
    EXPECT_EQ((*saved)["project"]["lastAction"], "创建 MG 素材");
    const fs::path folder = (*saved)["asset"]["graphic"]["framesPath"].get<std::string>();
    EXPECT_TRUE(fs::exists(folder / "input.json"));
    EXPECT_TRUE(fs::exists(folder / "thumbnail.png"));
    EXPECT_FALSE(fs::exists(folder / "frame-000000.png"));
    // Two files describe two renders: input.json is what the poster was drawn from, and
    // render-request.json is the frame render still to come. The owed parameters must equal the
    // stored ones, or the later frames would not match the asset.
    const Json owed = MUST(read_json_file(folder / "render-request.json"));
    EXPECT_EQ(owed["mode"], "frames");
    EXPECT_EQ(to_compact_json(owed["params"]), to_compact_json((*saved)["asset"]["graphic"]["params"]));
    EXPECT_EQ(MUST(read_json_file(folder / "input.json"))["mode"], "poster");
    EXPECT_EQ(jobs()[0]["message"], "正在保存 MG 动画");
}

}  // namespace
}  // namespace vantrel::graphics
