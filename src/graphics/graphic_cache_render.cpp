/*
 * Schedules background renders of animation frames and records each one as a job. A call takes the
 * scheduling lock, compares the requested folder with the stored asset and the job list, saves a
 * new job record and spawns a detached task that later ends that record. The job list is the
 * memory of what was already tried, so the record has to be saved before the lock is released.
 */
#include "graphics/graphic_cache_render.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include <boost/asio/detached.hpp>

#include "base/desktop_application.h"
#include "base/json_fields.h"
#include "media/animation_frames.h"
#include "media/local_jobs.h"
#include "store/asset_record.h"
#include "store/project_document.h"

namespace vantrel::graphics {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCacheJobKind = "graphics-cache";

// A save and a front-end refresh must not both start a job for one folder.
constinit std::mutex scheduling_lock;

bool is_cache_job_of(const Json& job, std::string_view project_id, std::string_view asset_id) {
    return string_member_equals(job, "kind", kCacheJobKind) && string_member_equals(job, "projectId", project_id) &&
           string_member_equals(job, "assetId", asset_id);
}

// A file system error counts as not ready instead of throwing.
bool frames_ready(const fs::path& folder) {
    std::error_code error;
    return fs::exists(folder / "frames-ready.json", error);
}

// Running renders of the asset's older folders; their cancel markers stop
// them in whichever process runs them.
void cancel_older_renders(const Json& jobs, std::string_view project_id, std::string_view asset_id) {
    for (const Json& job : jobs) {
        // The folder needs no comparison here: schedule has already returned if the requested
        // folder has a job, so a running job that matches belongs to another folder.
        if (!is_cache_job_of(job, project_id, asset_id) || !string_member_equals(job, "status", "running")) continue;
        if (const std::string* id = json_string_member(job, "id")) (void)media::request_job_cancel(*id);
    }
}

Result<void> schedule(const std::string& project_id, const std::string& asset_id, const std::string& folder) {
    const Json document = TRY(store::read_project_document(project_id));
    // Copied out of the document because the render task outlives this function and the document
    // with it.
    Json asset = *TRY(store::find_project_asset(document, asset_id));
    // If a save moved framesPath from folder A to folder B, a late call for A ends here and leaves
    // the render of B alone.
    TRY(ensure_condition(string_member_equals(member_or_null(asset, "graphic"), "framesPath", folder),
                         "动画版本已更新"));
    if (frames_ready(folder)) return ok();
    const Json jobs = TRY(media::load_jobs());
    TRY(ensure_condition(jobs.is_array(), "渲染任务列表无效"));
    if (graphics_cache_job_exists(jobs, project_id, asset_id, folder)) return ok();
    cancel_older_renders(jobs, project_id, asset_id);

    Json job = TRY(media::start_local_job(project_id, kCacheJobKind, ""));
    // These two members are what graphics_cache_job_exists compares; without them the next call
    // would not recognise the job and would start a second one.
    job["assetId"] = asset_id;
    job["cachePath"] = folder;
    job["message"] = "后台渲染 MG 动画";
    if (auto saved = media::save_job_and_notify(job); !saved) {
        // The record exists already: end it rather than leave it running.
        media::finish_local_job(job, saved);
        return saved;
    }
    // Asset and job are moved into the task, which nobody waits for, so it must own all it uses.
    asio::co_spawn(new_runtime_strand(), run_graphics_cache_task(std::move(asset), std::move(job)), asio::detached);
    return ok();
}

}  // namespace

bool graphics_cache_job_exists(const Json& jobs, std::string_view project_id, std::string_view asset_id,
                               std::string_view frames_folder) {
    for (const Json& job : jobs)
        if (is_cache_job_of(job, project_id, asset_id) && string_member_equals(job, "cachePath", frames_folder))
            return true;
    return false;
}

void render_graphic_cache(const std::string& project_id, const std::string& asset_id,
                          const std::string& frames_folder) {
    if (!desktop_application_started()) return;
    const std::lock_guard lock(scheduling_lock);
    (void)schedule(project_id, asset_id, frames_folder);
}

Task<void> run_graphics_cache_task(Json asset, Json job) {
    auto rendering = media::render_animation_frames(asset, job, true);
    // The result is kept whole rather than unwrapped, because a failed render must still reach
    // finish_local_job to end the job.
    const Result<void> rendered = co_await std::move(rendering);
    auto finish = [&] { media::finish_local_job(job, rendered); };
    co_await run_blocking(std::move(finish));
}

}  // namespace vantrel::graphics
