/*
 * Follows frames owed by deferred saves into the background jobs that render them. While the
 * desktop flag is on, a deferred save starts such a job, and calling render_graphic_cache for a
 * folder that already has one must start nothing, whatever became of it. The fixture makes the
 * saves, reads the job list and looks for the frames-ready.json that marks a finished folder.
 * Tests turn the flag off to get owed frames without a job, then schedule or run the render
 * themselves. Rendering goes on after a save returns, so results are polled for, and tear-down
 * waits until no job runs.
 */
#include "graphics/graphic_cache_render.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/desktop_application.h"
#include "base/json_fields.h"
#include "graphics/animation_save.h"
#include "media/local_jobs.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/poll_until.h"
#include "tests/support/recording_motion_renderer.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::graphics {
namespace {

namespace fs = std::filesystem;

// Starts from a failed job that matches and changes one member per row. Status is ignored, but the
// folder is compared as text, so "/f/" is not "/f". The bare number placed before the job checks
// that entries which are not objects are skipped.
TEST(GraphicsCacheJobExists, MatchesKindProjectAssetAndFolderWhateverTheStatus) {
    const Json job = {{"kind", "graphics-cache"}, {"projectId", "p"}, {"assetId", "a"}, {"cachePath", "/f"},
                      {"status", "error"}};
    const struct {
        const char* member;
        Json value;
        bool exists;
    } cases[] = {
        {"status", "cancelled", true}, {"status", "running", true},  {"kind", "graphics", false},
        {"projectId", "q", false},     {"assetId", "b", false},      {"cachePath", "/f/", false},
        {"cachePath", nullptr, false},
    };
    for (const auto& c : cases) {
        Json changed = job;
        changed[c.member] = c.value;
        EXPECT_EQ(graphics_cache_job_exists(Json::array({Json(1u), changed}), "p", "a", "/f"), c.exists)
            << c.member << " " << c.value;
    }
    EXPECT_FALSE(graphics_cache_job_exists(Json::array(), "p", "a", "/f"));
}

// The scheduling of owed frames as the desktop application does it.
class GraphicCacheRender : public ::testing::Test {
protected:
    // The flag lives outside the fixture, so it is set for each test here and cleared again in
    // TearDown.
    void SetUp() override { set_desktop_application_started(true); }
    void TearDown() override {
        // Background renders must end before the data directory goes.
        EXPECT_TRUE(testing::poll_until([&] { return running_jobs() == 0; }, std::chrono::seconds(60)));
        // Cleared only after the wait, and also when the wait timed out, because EXPECT does not
        // return; otherwise the flag would stay on for later tests.
        set_desktop_application_started(false);
    }

    // A deferred save: a new asset without a clip, or a new version of one.
    Json save_deferred(const std::string& asset_id = "") {
        // Every save raises the project revision, so it is read from disk each time; a fixed
        // number would make the second save of a test fail as a conflict.
        const Json document = testing::read_stored_document(project_.folder);
        Json arguments = {{"projectId", project_.id}, {"expectedRevision", document["revision"]},
                          {"template", "title"}, {"params", {{"text", "开场"}}}, {"insert", false},
                          {"duration", 0.5}, {"deferRender", true}};
        if (!asset_id.empty()) arguments["assetId"] = asset_id;
        auto saved = block_on(save_motion_graphic(std::move(arguments), false));
        // ASSERT can't be used in a function that returns a value, so a failed save is recorded
        // here and a null asset is returned.
        EXPECT_TRUE(saved.ok()) << saved.error().message();
        return saved.ok() ? (*saved)["asset"] : Json();
    }
    static std::string frames_of(const Json& asset) { return asset["graphic"]["framesPath"].get<std::string>(); }
    // The background jobs, oldest first.
    static std::vector<Json> cache_jobs() {
        // The job list is newest first, and inserting at the front turns it round, so index 0 is
        // the oldest background job.
        std::vector<Json> found;
        for (const Json& job : MUST(media::load_jobs()))
            if (string_member_equals(job, "kind", "graphics-cache")) found.insert(found.begin(), job);
        return found;
    }
    // Counts jobs of every kind, the saves' own as well as the background renders.
    static std::size_t running_jobs() {
        std::size_t count = 0;
        for (const Json& job : MUST(media::load_jobs())) count += job["status"] == "running" ? 1 : 0;
        return count;
    }
    static bool ready(const std::string& folder) { return fs::exists(fs::path(folder) / "frames-ready.json"); }

    // Declared first so that the temporary home exists before project_ is written and is removed
    // after it.
    testing::TempHome home_;
    testing::RecordingMotionRenderer renderer_;
    testing::TestProject project_ = testing::write_editable_test_project(Json::array());
};

// A newer save while the older folder renders: the older job is stopped,
// only the newer folder is rendered, and later refreshes start nothing.
TEST_F(GraphicCacheRender, TwoDeferredSavesOfOneAssetRenderOnlyTheNewerFolder) {
    const fs::path pid_file = home_.root() / "renderer.pid";
    // The long sleep applies to frame renders only; the poster that a deferred save draws itself
    // would otherwise be held up too.
    renderer_.behave(Json{{"onlyMode", "frames"}, {"sleepMs", 60000}, {"pidFile", pid_file.string()}});
    // Must exist before the save, or the first progress events would be missed.
    const testing::FrontendEventLog events;
    const Json first = save_deferred();
    // Waits until the older render has really reached the renderer. A newer save before that point
    // would end it by another route, with another message.
    ASSERT_TRUE(testing::poll_until([&] { return fs::exists(pid_file); }, std::chrono::seconds(30)));
    ASSERT_EQ(cache_jobs().size(), 1u);
    std::vector<std::string> messages;
    for (const Json& job : events.payloads("job-progress"))
        if (job["kind"] == "graphics-cache") messages.push_back(job.value("message", ""));
    // The job is announced before it has a message, so the list begins with an empty one, followed
    // by the queued and the preparing stage.
    EXPECT_EQ(messages, (std::vector<std::string>{"", "后台渲染 MG 动画", "正在准备 MG 动画导出帧"}));

    // Lets the second render finish at once. The first is already asleep in its renderer, so it
    // has to be stopped by the newer save.
    renderer_.behave(Json::object());
    const std::string asset_id = first["id"].get<std::string>();
    const Json second = save_deferred(asset_id);
    ASSERT_TRUE(testing::poll_until([&] { return running_jobs() == 0; }, std::chrono::seconds(60)));

    const std::vector<Json> jobs = cache_jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0]["cachePath"], frames_of(first));
    EXPECT_EQ(jobs[0]["status"], "cancelled");
    EXPECT_EQ(jobs[0]["error"], "任务已取消");
    EXPECT_EQ(jobs[1]["cachePath"], frames_of(second));
    EXPECT_EQ(jobs[1]["assetId"], asset_id);
    EXPECT_EQ(jobs[1]["status"], "done") << jobs[1];
    EXPECT_EQ(jobs[1]["message"], "正在准备 MG 动画导出帧");
    EXPECT_FALSE(ready(frames_of(first)));
    EXPECT_TRUE(ready(frames_of(second)));

    // Both folders already have a job, one cancelled and one done. Calling again for either must
    // leave the count at 2, even though the older folder never became ready.
    for (const Json& asset : {first, second}) render_graphic_cache(project_.id, asset_id, frames_of(asset));
    EXPECT_EQ(cache_jobs().size(), 2u);
}

TEST_F(GraphicCacheRender, AFailedBackgroundRenderIsNotStartedAgain) {
    renderer_.behave(Json{{"onlyMode", "frames"}, {"fail", true}});
    const Json asset = save_deferred();
    ASSERT_TRUE(testing::poll_until([&] { return running_jobs() == 0; }, std::chrono::seconds(60)));
    ASSERT_EQ(cache_jobs().size(), 1u);
    EXPECT_EQ(cache_jobs()[0]["status"], "error");
    EXPECT_EQ(cache_jobs()[0]["error"], "node: renderer broke\n");

    // The renderer would succeed now, so only the record of the failed job keeps the call from
    // trying again.
    renderer_.behave(Json::object());
    render_graphic_cache(project_.id, asset["id"].get<std::string>(), frames_of(asset));
    EXPECT_EQ(cache_jobs().size(), 1u);
    EXPECT_FALSE(ready(frames_of(asset)));
}

// Callers on several threads at once (a save and refreshes) start one job.
TEST_F(GraphicCacheRender, ConcurrentCallsForOneFolderStartOneJob) {
    // With the flag off the save leaves its frames owed and starts no job, so the four threads
    // below compete for the first one.
    set_desktop_application_started(false);
    const Json asset = save_deferred();
    set_desktop_application_started(true);
    // Half a second of rendering keeps the job running while the other callers arrive.
    renderer_.behave(Json{{"onlyMode", "frames"}, {"sleepMs", 500}});
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i)
        callers.emplace_back([&] { render_graphic_cache(project_.id, asset["id"].get<std::string>(), frames_of(asset)); });
    for (std::thread& caller : callers) caller.join();
    // Read right after the joins, so the single job must be on record by the time the calls
    // return; its render may still be running and is waited for in TearDown.
    EXPECT_EQ(cache_jobs().size(), 1u);
}

// A background render that starts after a newer save stops without
// rendering the older folder.
TEST_F(GraphicCacheRender, ASupersededRenderStopsBeforeTheRenderer) {
    // With the flag off neither save schedules anything, which leaves the older folder free to be
    // run by hand below.
    set_desktop_application_started(false);
    const Json first = save_deferred();
    save_deferred(first["id"].get<std::string>());
    // Taken after both posters were drawn, so a later difference can only come from the background
    // task.
    const std::size_t renderer_runs = renderer_.requests().size();

    Json job = MUST(media::start_local_job(project_.id, "graphics-cache", ""));
    // Runs the task directly with the older version of the asset. It has to notice that a newer
    // one is stored and end the job before calling the renderer.
    block_on(run_graphics_cache_task(first, job));
    const Json ended = MUST(media::read_job_record(job["id"].get<std::string>()));
    EXPECT_EQ(ended["status"], "cancelled");
    // The message differs from the "任务已取消" of a job that was stopped while rendering, which tells
    // the two routes apart.
    EXPECT_EQ(ended["error"], "旧版动画渲染已取消");
    EXPECT_EQ(renderer_.requests().size(), renderer_runs);
    EXPECT_FALSE(ready(frames_of(first)));
}

// Command-line and MCP runs leave owed frames to the next export.
TEST_F(GraphicCacheRender, OutsideTheDesktopNothingIsScheduled) {
    // Turns off what SetUp switched on, so both the save and the direct call below must decline to
    // schedule.
    set_desktop_application_started(false);
    const Json asset = save_deferred();
    render_graphic_cache(project_.id, asset["id"].get<std::string>(), frames_of(asset));
    EXPECT_TRUE(cache_jobs().empty());
    // The request file has to survive, since it is what tells a later export which frames are
    // still to be rendered.
    EXPECT_TRUE(fs::exists(fs::path(frames_of(asset)) / "render-request.json"));
    EXPECT_FALSE(ready(frames_of(asset)));
}

}  // namespace
}  // namespace vantrel::graphics
