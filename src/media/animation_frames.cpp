/*
 * Fills an animation's frames folder once and lets later calls skip the work. A folder with a
 * render request is locked first, then searched for the ready mark, and only without a usable one
 * does the external renderer run as part of the job. The manifest and every numbered frame are
 * checked before the mark is written, so the mark comes last. Callers coordinate through the lock
 * and mark files in the folder, not through shared memory.
 */
#include "media/animation_frames.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/locks.h"
#include "media/local_jobs.h"
#include "media/media_process_job.h"
#include "media/motion_renderer.h"
#include "store/asset_record.h"
#include "store/project_document.h"

namespace vantrel::media {

namespace {

namespace fs = std::filesystem;

// Also roughly the longest a cancelled job goes on sleeping before the marker is noticed.
constexpr auto kLockPollPeriod = std::chrono::milliseconds(100);

// Looks at the name itself without following links, so a link counts as present even when its
// target is gone.
bool file_exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Index 7 gives frame-000007.png. Larger numbers simply grow wider: the longest 64-bit index has
// 20 digits, which makes 31 bytes with the terminator and fits the buffer.
fs::path frame_path(const fs::path& folder, std::uint64_t index) {
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(index));
    return folder / name;
}

// Polls the lock without blocking a thread; a cancelled job stops waiting.
Task<Result<FileLock>> take_render_lock(const fs::path& lock_path, const Json& job) {
    const std::string_view job_id = CO_TRY(require_string_field(job, "id"));
    // Only the failure matters and the path is dropped: an id refused here never reaches the
    // marker path below.
    CO_TRY(job_file_path(job_id));
    const fs::path marker = job_cancel_marker_path(job_id);
    for (;;) {
        // Tested before each attempt, so a cancelled job gives up even when the lock is free.
        if (file_exists(marker)) co_return Error("任务已取消");
        auto attempt = FileLock::try_acquire(lock_path);
        if (!attempt) co_return std::move(attempt).error();
        // An empty answer without an error means the lock is held elsewhere, and only that case
        // goes on to sleep and retry.
        if (*attempt) co_return std::move(**attempt);
        co_await sleep_for(kLockPollPeriod);
    }
}

Task<Result<void>> ensure_asset_current(const Json& asset, const Json& job) {
    const std::string project_id(member_or_null(job, "projectId").is_string() ? job["projectId"].get<std::string>() : "");
    const std::string asset_id(member_or_null(asset, "id").is_string() ? asset["id"].get<std::string>() : "");
    // A document that cannot be read counts as out of date, so the render stops with the cancelled
    // message.
    const bool current = co_await run_blocking([&] {
        const auto document = store::read_project_document(project_id);
        if (!document) return false;
        return store::graphic_frames_path(store::find_project_asset(*document, asset_id), asset);
    });
    if (!current) co_return Error("旧版动画渲染已取消");
    co_return ok();
}

// The manifest the renderer wrote describes this asset's parameters, count
// and renderer version.
bool manifest_matches(const Json& manifest, const Json& graphic) {
    // `graphic` must already hold `frameCount`, because indexing a const Json needs the key to
    // exist; the caller checks this before rendering.
    const Json* count = json_member(manifest, "frameCount");
    return json_values_equal(member_or_null(manifest, "params"), member_or_null(graphic, "params")) &&
           count && count->is_number_unsigned() && json_values_equal(*count, graphic["frameCount"]) &&
           json_values_equal(member_or_null(manifest, "renderVersion"), member_or_null(graphic, "renderVersion"));
}

}  // namespace

Task<Result<void>> render_animation_frames(const Json& asset, Json& job, bool check_current) {
    const Json& graphic = member_or_null(asset, "graphic");
    const fs::path folder = std::string(CO_TRY(require_string_field(graphic, "framesPath")));
    const fs::path request = folder / "render-request.json";
    // With no request file there is nothing to render from, so the call succeeds without looking
    // for a single frame.
    if (!file_exists(request)) co_return ok();

    const fs::path lock_path = folder / "render.lock";
    auto locked = co_await take_render_lock(lock_path, job);
    // Held until this coroutine returns, so the ready mark is both read and written under the
    // lock.
    const FileLock lock = CO_TRY(std::move(locked));
    // Asked after the wait, since the project may have changed while another holder had the lock.
    if (check_current) {
        auto current = co_await ensure_asset_current(asset, job);
        CO_TRY(std::move(current));
    }

    const Json* count_member = json_member(graphic, "frameCount");
    CO_TRY(ensure_condition(count_member && count_member->is_number_unsigned(), "缺少动画帧数"));
    const std::uint64_t frame_count = count_member->get<std::uint64_t>();
    // Frames count from 0, so 240 frames end at frame-000239.png. The zero case keeps the unsigned
    // subtraction from wrapping round.
    const fs::path last_frame = frame_path(folder, frame_count == 0 ? 0 : frame_count - 1);
    // Probing the two ends is enough beside the mark, which is written only after every frame was
    // found.
    if (file_exists(folder / "frames-ready.json") && file_exists(frame_path(folder, 0)) && file_exists(last_frame))
        co_return ok();

    job["message"] = "正在准备 MG 动画导出帧";
    CO_TRY(save_job_and_notify(job));
    const fs::path renderer = CO_TRY(find_motion_renderer());
    const double duration = CO_TRY(get_number_field(graphic, "duration"));
    // A braced list straight in a co_await argument trips GCC 12.
    std::vector<std::string> args = {renderer.string(), request.string()};
    auto rendered = co_await run_media_process_job(std::move(args), "node", job, duration);
    CO_TRY(std::move(rendered));

    const Json manifest = CO_TRY(read_json_file(folder / "manifest.json"));
    CO_TRY(ensure_condition(manifest_matches(manifest, graphic), "动画帧缓存与当前参数不一致"));
    for (std::uint64_t index = 0; index < frame_count; ++index)
        CO_TRY(ensure_condition(file_exists(frame_path(folder, index)), "动画帧缓存不完整"));
    // A failure in any step above writes no new mark, so a later call does not take an unfinished
    // run for a verified one.
    CO_TRY(write_json_atomically(folder / "frames-ready.json", manifest));
    co_return ok();
}

}  // namespace vantrel::media
