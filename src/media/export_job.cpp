/*
 * Checks a request to export a timeline, then renders it in a detached task. start_export reads
 * the project, trims it in place to the chosen range, checks the result and the output path, and
 * only then creates a job record, so a refused request leaves none behind. The trimmed document,
 * the encoder and the status of the file to be replaced go into run_export_job, which passes the
 * outcome of export_steps to finish_local_job. The steps run in order: captions, animation frames,
 * saving the job, FFmpeg, then the commit, and the first failure ends them.
 */
#include "media/export_job.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>
#include <sys/stat.h>
#include <vector>

#include <boost/asio/detached.hpp>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/parent_dir.h"
#include "base/paths.h"
#include "base/timeline_clips.h"
#include "media/animation_frames.h"
#include "media/caption_frames_hook.h"
#include "media/export_command.h"
#include "media/export_range.h"
#include "media/local_jobs.h"
#include "media/media_process_job.h"
#include "media/media_tool.h"
#include "store/asset_record.h"
#include "store/project_document.h"
#include "store/project_lookup.h"
#include "store/timeline_validation.h"

namespace vantrel::media {

namespace {

namespace fs = std::filesystem;

// The shortest range worth exporting.
constexpr double kMinimumRange = 0.04;

Result<void> apply_range(Json& document, const ExportRange& range) {
    Json& timeline = document["timeline"];
    const double duration = compute_timeline_duration(timeline);
    // Both ends are clamped to the timeline before the length is tested. On a 10 s timeline, -1 to
    // 3 becomes 0 to 3, while 9.98 to 12 becomes 9.98 to 10 and is refused, as 0.02 is below the
    // minimum. A reversed range gives a negative length and is refused too.
    const double start = std::min(duration, std::max(range.start, 0.0));
    const double end = std::min(duration, std::max(range.end, 0.0));
    if (!(end - start >= kMinimumRange)) return Error("选区太短，无法导出");
    timeline = TRY(trim_timeline_to_range(timeline, start, end));
    return {};
}

bool is_absolute_mp4(const std::string& output) {
    // The extension is compared with case, so "/a/b.MP4" is refused.
    return !output.empty() && output.front() == '/' && fs::path(output).extension() == ".mp4";
}

// Nothing at the output, or the regular file the user agreed to replace.
Result<std::optional<ExpectedTarget>> check_output_target(const fs::path& output, bool replace_existing) {
    struct stat status {};
    // lstat does not follow a final link, so even a dangling link counts as an existing target and
    // is then refused as not a regular file.
    if (::lstat(output.c_str(), &status) != 0) {
        if (errno == ENOENT) return std::optional<ExpectedTarget>();
        return Error::from_errno(errno).wrap("无法检查导出目标");
    }
    if (!replace_existing) return Error("目标文件已存在，请选择新文件名");
    if (!S_ISREG(status.st_mode)) return Error("只能替换普通文件");
    return std::optional<ExpectedTarget>(expected_target_of(status));
}

Result<std::optional<ExpectedTarget>> check_export_request(Json& document, const std::string& output_path,
                                                           const std::optional<ExportRange>& range,
                                                           bool replace_existing) {
    // Trimming comes first because the checks below, and later the job, must see the timeline that
    // will be rendered.
    if (range) TRY(apply_range(document, *range));
    const Json& timeline = member_or_null(document, "timeline");
    if (!(compute_timeline_duration(timeline) > 0)) return Error("时间轴为空");
    TRY(store::validate_timeline(timeline, member_or_null(document, "assets")));
    const fs::path output = TRY(path_from_text(output_path));
    if (!is_absolute_mp4(output_path)) return Error("导出位置必须是绝对路径的 MP4 文件");
    const fs::path parent = TRY(require_parent_dir(output, "导出目录无效"));
    std::error_code error;
    if (!fs::is_directory(parent, error)) return Error("导出目录不存在");
    const Json* assets = TRY(require_array_field(document, "assets"));
    // This holds even when the user agreed to replace the file, since the project still refers to
    // it.
    if (is_project_asset_path(*assets, output)) return Error("不能覆盖项目中的原始素材");
    return check_output_target(output, replace_existing);
}

// Each animation asset shown by an enabled clip, rendered once per export.
Task<Result<void>> prepare_animation_frames(const Json& document, Json& job) {
    const Json& timeline = member_or_null(document, "timeline");
    const Json* clips = CO_TRY(require_array_field(timeline, "clips"));
    std::set<std::string> handled;
    for (const Json& clip : *clips) {
        if (!is_true_member(clip, "enabled")) continue;
        const Json* tracks = CO_TRY(require_array_field(timeline, "tracks"));
        if (!clip_track_enabled(*tracks, clip)) continue;
        const std::string_view asset_id = CO_TRY(require_string_field(clip, "assetId"));
        const Json* asset = CO_TRY(store::find_project_asset(document, asset_id));
        // The insert is reached only for animation assets and fails on a repeat, so two clips
        // showing the same asset cause one rendering.
        if (!store::is_animation_asset(*asset) || !handled.insert(std::string(asset_id)).second) continue;
        auto rendered = co_await render_animation_frames(*asset, job, false);
        CO_TRY(std::move(rendered));
    }
    co_return ok();
}

// Removes the hidden output and the caption pictures however the job ends.
struct ExportLeftovers {
    fs::path temporary;
    fs::path caption_folder;
    ~ExportLeftovers() {
        // The error code overloads report failures without throwing file system errors from a
        // destructor. A path that was never created is no error either.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        fs::remove_all(caption_folder, ignored);
    }
};

Task<Result<void>> export_steps(const Json& document, Json& job, const std::string& encoder, const fs::path& output,
                                const std::optional<ExpectedTarget>& expected) {
    const fs::path parent = CO_TRY(require_parent_dir(output, "导出目录无效"));
    const std::string job_id(CO_TRY(require_string_field(job, "id")));
    const std::string project_id(CO_TRY(require_string_field(document, "id")));
    const fs::path project_folder = CO_TRY(store::find_project_directory(project_id));
    // Built before the first step that writes, so every early return below cleans up. The job id
    // keeps the names of different jobs apart, and sharing the output's folder lets the commit be
    // a plain rename.
    const ExportLeftovers leftovers{parent / (".vantrel-" + job_id + ".mp4"), project_folder / ("captions-" + job_id)};

    const Json& timeline = member_or_null(document, "timeline");
    // The lambda may capture by reference because this coroutine stays suspended, with its locals
    // alive, until the call is done.
    auto captions = co_await run_blocking([&] { return render_caption_frames(timeline, leftovers.caption_folder); });
    const std::optional<fs::path> caption_list = CO_TRY(std::move(captions));
    auto animations = co_await prepare_animation_frames(document, job);
    CO_TRY(std::move(animations));

    job["progress"] = 0u;
    job["message"] = "正在导出视频";
    // Saved before FFmpeg starts, so that whoever finds this job dead can
    // remove exactly this file.
    job[std::string(kTemporaryOutputKey)] = leftovers.temporary.string();
    CO_TRY(save_job_and_notify(job));
    std::vector<std::string> args =
        CO_TRY(build_export_command(document, encoder, leftovers.temporary.string(), caption_list));
    auto rendered =
        co_await run_media_process_job(std::move(args), "ffmpeg", job, compute_timeline_duration(timeline));
    CO_TRY(std::move(rendered));
    // The commit is evaluated before leftovers is destroyed. After a rename the cleanup finds no
    // temporary file; after the link fallback it removes the extra name.
    co_return commit_export_file(leftovers.temporary, output, expected);
}

}  // namespace

bool is_project_asset_path(const Json& assets, const fs::path& path) {
    return store::any_item_has_path(assets, path.native());
}

// Parameters are taken by value because the detached task outlives its caller, and export_steps
// holds references to them. It also updates job, so finish_local_job receives the record with
// those changes.
Task<void> run_export_job(Json document, Json job, std::string encoder, fs::path output,
                          std::optional<ExpectedTarget> expected) {
    Result<void> outcome = co_await export_steps(document, job, encoder, output, expected);
    finish_local_job(job, outcome);
}

void spawn_export_job_task(Json document, Json job, std::string encoder, fs::path output,
                           std::optional<ExpectedTarget> expected) {
    asio::co_spawn(new_runtime_strand(),
                   run_export_job(std::move(document), std::move(job), std::move(encoder), std::move(output),
                                  std::move(expected)),
                   asio::detached);
}

Task<Result<Json>> start_export(std::string_view project_id, std::string output_path,
                                std::optional<ExportRange> range, bool replace_existing) {
    // The view's characters belong to the caller, so a copy is kept for the blocking calls made
    // across suspensions.
    const std::string id(project_id);
    auto read = co_await run_blocking([&] { return store::read_project_document(id); });
    Json document = CO_TRY(std::move(read));
    // The target's status is recorded now and compared again at the commit, so a change made
    // during the whole rendering is noticed.
    const std::optional<ExpectedTarget> expected =
        CO_TRY(check_export_request(document, output_path, range, replace_existing));
    auto probed = co_await probe_h264_encoder();
    std::string encoder = CO_TRY(std::move(probed));
    auto started = co_await run_blocking([&] { return start_local_job(id, "export", output_path); });
    Json job = CO_TRY(std::move(started));
    // The job is copied, not moved, because it is also returned. The caller's copy shows the
    // record as it was at the start.
    spawn_export_job_task(std::move(document), job, std::move(encoder), fs::path(output_path), expected);
    co_return job;
}

}  // namespace vantrel::media
