#pragma once
// The "asset-download" job: the file transfer raced against the job's
// cancel marker, then the folder moved into the media folder and the asset
// added in one store transaction. The job's record is where its outcome
// shows; the import's lock is released as the very last step.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/locks.h"
#include "base/result.h"
#include "base/runtime.h"
#include "online/stock_credentials.h"

namespace vantrel::online {

// What the import hands to its job. The lock comes first so that, also
// when the task is dropped, it is released after everything else it owns.
struct StockDownloadRun {
    std::optional<FileLock> lock;
    StockCredentials credentials;
    Json candidate;
    Json job;
    std::string project_id;
    std::uint64_t expected_revision = 0;
    std::string variant;
    std::string import_key;
    std::filesystem::path media_folder;
};

// The job's task; its outcome is the job record. Dropped with the runtime,
// it leaves neither its temporary folder nor the lock behind, and the
// record "running".
Task<void> run_stock_download_job(StockDownloadRun run);

// Starts run_stock_download_job as a detached task of the runtime.
void spawn_stock_download_job(StockDownloadRun run);

// The job's record; "不是素材下载任务" for another kind. A "running" record
// whose process is gone is saved as "error" with
// "下载进程已退出，请重新导入候选素材" first.
Result<Json> read_stock_download_job(std::string_view job_id);

}  // namespace vantrel::online
