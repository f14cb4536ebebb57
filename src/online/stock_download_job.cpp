/*
 * Runs a stock download as a background job, from a scratch folder to an asset in the project. The
 * download races against a cancel marker; its folder is then renamed into place and the asset
 * added to the project document, and the outcome is written to the job record. The scratch folder
 * object cleans up unless the commit succeeds. Callers learn the result from the job record, and
 * reading it also settles jobs whose process has died.
 */
#include "online/stock_download_job.h"

#include <unistd.h>

#include <chrono>
#include <limits>
#include <optional>
#include <system_error>

#include <boost/asio/detached.hpp>

#include "base/files.h"
#include "base/frontend_events.h"
#include "base/json_fields.h"
#include "base/owned_folder.h"
#include "base/process.h"
#include "base/uuid.h"
#include "media/local_jobs.h"
#include "media/running_jobs.h"
#include "online/stock_download_folders.h"
#include "online/stock_file_transfer.h"
#include "store/asset_edits.h"
#include "store/stock_download_cancel.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;

constexpr auto kCancelLookInterval = std::chrono::milliseconds(100);

std::string text_member_or_empty(const Json& object, std::string_view key) {
    const std::string* text = json_string_member(object, key);
    return text ? *text : std::string();
}

// Ends as soon as the job's cancel marker is seen (it crosses processes).
Task<void> watch_cancel_marker(std::string job_id) {
    while (store::ensure_stock_download_not_cancelled(job_id).ok()) co_await sleep_for(kCancelLookInterval);
}

// The asset's folder keeps only the download: its owner record stays behind.
Result<void> rename_folder(const fs::path& from, const fs::path& to) {
    std::error_code error;
    // A failed removal is not reported, since the rename overwrites error. If the process dies
    // between the two steps, the folder has no owner and the sweep takes it once it is a day old.
    fs::remove(from / kFolderOwnerFile, error);
    fs::rename(from, to, error);
    if (error) return Error(error.message());
    return {};
}

// The downloaded folder in place and the asset in the project.
Task<Result<void>> commit_download(StockDownloadRun& run, Json asset, const std::string& job_id,
                                   const std::string& uuid, media::JobScratchFolder& folder) {
    // The watcher stopped with the race, so a cancel that arrived as the download ended is caught
    // here, before anything moves.
    CO_TRY(store::ensure_stock_download_not_cancelled(job_id));
    const fs::path final_folder = run.media_folder / uuid;
    const std::string path(CO_TRY(require_string_field(asset, "path")));
    const fs::path file_name = fs::path(path).filename();
    // A path ending in a slash has no file name.
    if (file_name.empty()) co_return Error("素材文件名缺失");
    auto renamed = co_await run_blocking([&] { return rename_folder(folder.path(), final_folder); });
    CO_TRY(std::move(renamed));
    // Until the transaction commits the folder is still the job's to remove.
    folder.moved_to(final_folder);

    // The asset still points into the scratch folder; only its file name is carried over, so
    // ".download-U/a.mp3" becomes "U/a.mp3".
    asset["path"] = (final_folder / file_name).string();
    asset["id"] = uuid;
    asset["source"]["importKey"] = run.import_key;
    auto added = co_await run_blocking(
        [&] { return store::add_online_asset(run.project_id, run.expected_revision, job_id, asset); });
    const Json document = CO_TRY(std::move(added));
    // From here the project refers to the folder, so cleanup must no longer remove it.
    folder.keep();

    run.job["assetId"] = uuid;
    run.job["projectRevision"] = member_or_null(document, "revision");
    run.job["output"] = asset["path"];
    run.job["message"] = "已加入我的素材";
    Json changed = Json::object();
    changed["projectId"] = run.project_id;
    emit_frontend_event("project-changed", changed);
    co_return ok();
}

Task<Result<void>> download_and_commit(StockDownloadRun& run, const std::string& job_id,
                                       media::JobScratchFolder& folder, const std::string& uuid) {
    auto raced = co_await race_cancellable(
        download_stock_asset(run.credentials, run.candidate, run.job, run.variant, folder.path()),
        watch_cancel_marker(job_id));
    // No value means the watcher finished first. The commit stays outside the race, so the marker
    // cannot interrupt it halfway.
    if (!raced) co_return Error("素材下载已取消");
    Json asset = CO_TRY(std::move(*raced));
    co_return co_await commit_download(run, std::move(asset), job_id, uuid, folder);
}

// Non-negative JSON integers are unsigned: a negative or fractional pid
// never names a process.
bool creator_process_alive(const Json& job) {
    const Json* pid = json_member(job, "pid");
    if (!pid || !pid->is_number_unsigned()) return false;
    const auto value = pid->get<std::uint64_t>();
    // The upper bound comes before the cast: 4294967297 would shrink to 1 in a 32-bit pid and name
    // an unrelated process.
    return value > 0 && value <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) &&
           process_exists(static_cast<pid_t>(value));
}

}  // namespace

Task<void> run_stock_download_job(StockDownloadRun run) {
    const std::string job_id = text_member_or_empty(run.job, "id");
    const std::string uuid = new_uuid_v4();
    Result<void> outcome;
    co_await run_blocking([&] { remove_abandoned_download_folders(run.media_folder); });
    {
        // The inner scope ends the scratch folder's life before the job is marked finished, so a
        // failed job's cleanup comes before its final status.
        media::JobScratchFolder folder(run.media_folder / (kDownloadFolderPrefix + uuid));
        outcome = co_await download_and_commit(run, job_id, folder, uuid);
    }
    auto finished = [&] {
        media::finish_local_job(run.job, outcome);
        std::error_code ignored;
        fs::remove(media::job_cancel_marker_path(job_id), ignored);
    };
    co_await run_blocking(std::move(finished));
    // Released last, after the final status is recorded and removal of the marker has been tried.
    run.lock.reset();
}

void spawn_stock_download_job(StockDownloadRun run) {
    // Nobody waits for the coroutine, which owns run from here on.
    asio::co_spawn(new_runtime_strand(), run_stock_download_job(std::move(run)), asio::detached);
}

Result<Json> read_stock_download_job(std::string_view job_id) {
    const fs::path path = TRY(media::job_file_path(job_id));
    Json record = TRY(read_json_file(path));
    if (!string_member_equals(record, "kind", "asset-download")) return Error("不是素材下载任务");
    // A finished job is returned as stored; only one still marked running needs its creator
    // checked.
    if (!string_member_equals(record, "status", "running") || creator_process_alive(record)) return record;
    record["status"] = "error";
    record["error"] = "下载进程已退出，请重新导入候选素材";
    // Saved as well as returned, so later reads find the error status without checking the process
    // again.
    TRY(media::save_job_and_notify(record));
    return record;
}

}  // namespace vantrel::online
