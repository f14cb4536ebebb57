/*
 * Checks when the frames of an animation asset are rendered, reused or refused. The cases prepare
 * the asset's frames folder, usually with a render request, and run render_animation_frames with a
 * local job and a fake renderer. They judge the outcome by the number of renderer runs, by the
 * marker frames-ready.json and by the message in the job. The last two cases cover waiting for a
 * lock held by another process and refusing an asset that the project no longer holds in that
 * form.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "base/files.h"
#include "base/runtime.h"
#include "media/animation_frames.h"
#include "media/local_jobs.h"
#include "store/data_directory.h"
#include "tests/support/child_lock.h"
#include "tests/support/fake_motion_renderer.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;

using namespace testing;

class AnimationFrames : public ::testing::Test {
public:
    TempHome home;
    FakeMotionRenderer renderer;
    // These initialisers depend on the order of declaration: the folder needs home, the asset
    // needs the folder, and the manifest copies its parameters from the asset.
    fs::path folder = home.root() / "mg";
    // 0.2 seconds at 30 frames a second make the 6 frames that the manifest also names.
    Json asset = testing::animation_asset("mg", folder, 30u, 0.2, 6u);
    Json manifest = {{"params", asset["graphic"]["params"]}, {"frameCount", 6u}, {"renderVersion", 1u}};
    Json job;

    // The project holding the asset is written before the job is started for it; the check for the
    // current version later compares against this stored document.
    void SetUp() override {
        MUST(store::ensure_data_directory());
        Json document = testing::current_project_document();
        document["assets"].push_back(asset);
        testing::write_project(home, document);
        job = MUST(start_local_job(kProjectId, "graphics", ""));
    }

    // The job is handed over as the member itself, so the cases can read from it what the
    // rendering changed.
    Result<void> render(bool check_current = false) {
        return block_on(render_animation_frames(asset, job, check_current));
    }
};

TEST_F(AnimationFrames, FolderWithoutRequestIsLeftAlone) {
    fs::create_directories(folder);
    // With no request the call succeeds at once: the job stays as it was and no lock file is made.
    const Json before = job;
    MUST(render());
    EXPECT_EQ(job, before);
    EXPECT_FALSE(fs::exists(folder / "render.lock"));
}

TEST_F(AnimationFrames, VerifiedFolderIsUsedWithoutRendering) {
    write_render_request(folder, 6, manifest);
    // A marker equal to the manifest, together with the first and the last of the six frames, is
    // enough for reuse. The frames are empty files, so their content is not looked at here, and
    // the four between them may be missing.
    write_text(folder / "frames-ready.json", to_compact_json(manifest));
    write_text(folder / "frame-000000.png", "");
    write_text(folder / "frame-000005.png", "");
    MUST(render());
    EXPECT_EQ(renderer_runs(folder), 0u);
    // The message belongs to actual rendering, so reuse leaves the job without one.
    EXPECT_FALSE(job.contains("message"));
}

TEST_F(AnimationFrames, RendersChecksAndMarksTheSequenceOnce) {
    write_render_request(folder, 6, manifest);
    MUST(render());
    EXPECT_EQ(renderer_runs(folder), 1u);
    EXPECT_TRUE(json_values_equal(MUST(read_json_file(folder / "frames-ready.json")), manifest));
    EXPECT_EQ(job["message"], "正在准备 MG 动画导出帧");
    // The message must also have reached the job's file, where others can read it, and not only
    // the copy in memory.
    EXPECT_EQ(MUST(read_json_file(MUST(job_file_path(job["id"].get<std::string>()))))["message"], job["message"]);

    // The second call finds the marker left by the first and does not start the renderer again.
    MUST(render());
    EXPECT_EQ(renderer_runs(folder), 1u);
}

TEST_F(AnimationFrames, RefusalsLeaveTheFolderUnverified) {
    // Each `prepare` gets the fixture, so it can spoil the asset, the manifest or the request just
    // before the call.
    struct Case {
        const char* name;
        std::function<void(AnimationFrames&)> prepare;
        const char* message;
    } cases[] = {
        {"frame count as a floating-point number",
         [](AnimationFrames& t) {
             // 6.0 has the right value but the wrong type: the frame count must be stored as an
             // integer.
             t.asset["graphic"]["frameCount"] = 6.0;
             write_render_request(t.folder, 6, t.manifest);
         },
         "缺少动画帧数"},
        {"manifest with another frame count",
         [](AnimationFrames& t) {
             // The request and the manifest agree on 7 frames, but the asset still says 6.
             t.manifest["frameCount"] = 7u;
             write_render_request(t.folder, 7, t.manifest);
         },
         "动画帧缓存与当前参数不一致"},
        {"manifest with other parameters",
         [](AnimationFrames& t) {
             t.manifest["params"]["title"] = "再见";
             write_render_request(t.folder, 6, t.manifest);
         },
         "动画帧缓存与当前参数不一致"},
        {"renderer version written as text",
         [](AnimationFrames& t) {
             t.manifest["renderVersion"] = "1";
             write_render_request(t.folder, 6, t.manifest);
         },
         "动画帧缓存与当前参数不一致"},
        {"a frame missing in the middle",
         [](AnimationFrames& t) { write_render_request(t.folder, 6, t.manifest, {{"dropFrame", 2u}}); },
         "动画帧缓存不完整"},
        {"renderer failing",
         [](AnimationFrames& t) { write_render_request(t.folder, 6, t.manifest, {{"fail", true}}); },
         "node: renderer broke\n"},
        {"no duration to report progress against",
         [](AnimationFrames& t) {
             t.asset["graphic"].erase("duration");
             write_render_request(t.folder, 6, t.manifest);
         },
         "无效数值 duration"},
        {"no frames folder",
         [](AnimationFrames& t) { t.asset["graphic"].erase("framesPath"); },
         "缺少字段 framesPath"},
    };
    // The cases change these members, so each round starts again from the untouched copies. It
    // also gets a new folder ("mg-0", "mg-1" and so on), so that frames from an earlier round
    // cannot help or disturb a later one.
    const Json pristine = asset;
    const Json pristine_manifest = manifest;
    int round = 0;
    for (const Case& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        folder = home.root() / ("mg-" + std::to_string(round++));
        asset = pristine;
        asset["graphic"]["framesPath"] = folder.string();
        manifest = pristine_manifest;
        test_case.prepare(*this);
        const auto result = render();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), test_case.message);
        EXPECT_FALSE(fs::exists(folder / "frames-ready.json"));
    }
}

TEST_F(AnimationFrames, WaitingForAnotherRenderEndsWhenTheJobIsCancelled) {
    write_render_request(folder, 6, manifest);
    // Held until the end of the test, so the waiting call can end only through the cancellation,
    // never by getting the lock.
    vantrel::testing::LockHeldByOtherProcess other_render(folder / "render.lock");
    auto task = spawn_task(render_animation_frames(asset, job, false));
    // Gives the task time to reach the lock. Without the pause, zero runs could simply mean that
    // it had not started yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(renderer_runs(folder), 0u);
    MUST(request_job_cancel(job["id"].get<std::string>()));
    const auto result = task.wait();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "任务已取消");
    EXPECT_EQ(renderer_runs(folder), 0u);
}

TEST_F(AnimationFrames, CurrencyCheckGivesUpWhenTheAssetMovedOn) {
    write_render_request(folder, 6, manifest);
    Json old_version = asset;
    old_version["graphic"]["framesPath"] = (home.root() / "mg-old").string();
    // The old folder gets a valid request too, so the refusal can only come from comparing the
    // asset with the project.
    write_render_request(home.root() / "mg-old", 6, manifest);
    auto result = block_on(render_animation_frames(old_version, job, true));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "旧版动画渲染已取消");

    // The same check lets the version stored in the project through.
    MUST(render(true));
    EXPECT_EQ(renderer_runs(folder), 1u);
}

}  // namespace
}  // namespace vantrel::media
