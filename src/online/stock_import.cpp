/*
 * Starts, reads and cancels stock downloads on request. Preparing an import is a blocking step
 * with two good ends: the answer of an earlier import, or a saved job record together with all its
 * task needs. The lock on the import key is taken before the project document is read and travels
 * on with the run, so two imports of one asset at the same time cannot both find it absent. The
 * detached task is started only after the job's record is saved, and callers then follow it by job
 * id.
 */
#include "online/stock_import.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/locks.h"
#include "media/local_jobs.h"
#include "online/stock_candidates.h"
#include "online/stock_download_job.h"
#include "online/stock_import_key.h"
#include "store/project_document.h"
#include "store/project_lookup.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;

// A negative or fractional number is refused with the same message as an absent one.
Result<std::uint64_t> expected_revision_of(const Json& arguments) {
    const Json* revision = json_member(arguments, "expectedRevision");
    if (!revision || !revision->is_number_unsigned()) return Error("需要 expectedRevision");
    return revision->get<std::uint64_t>();
}

// An absent variant means "original". "preview" is accepted for Freesound alone; elsewhere it is
// an error, not a silent fall back to the original.
Result<std::string> variant_of(const Json& arguments, std::string_view provider) {
    const std::string* variant = json_string_member(arguments, "variant");
    if (!variant) return std::string("original");
    if (*variant == "original" || (*variant == "preview" && provider == "freesound")) return *variant;
    return Error("variant 仅支持 original；Freesound 另支持显式 preview");
}

// Taken without waiting: a second import of the key fails instead of
// downloading the same file twice.
Result<FileLock> take_import_lock(const fs::path& media_folder, const std::string& import_key) {
    const fs::path locks = media_folder / ".locks";
    TRY(create_folder_with_parents(locks));
    std::optional<FileLock> lock = TRY(FileLock::try_acquire(locks / import_key, 0666));
    // An empty lock means that another import holds the key; a failure to open or lock the file
    // has already returned through TRY with its own error.
    if (!lock) return Error::from_errno(EWOULDBLOCK).wrap("同一素材正在下载，请等待当前任务结束");
    return std::move(*lock);
}

Json already_imported_result(const Json& asset, const std::string& project_id, const Json& document) {
    Json result = Json::object();
    result["status"] = "done";
    result["alreadyImported"] = true;
    result["assetId"] = member_or_null(asset, "id");
    result["projectId"] = project_id;
    result["projectRevision"] = member_or_null(document, "revision");
    return result;
}

// Either the answer of an earlier import, or the job to start.
struct PreparedImport {
    // Exactly one of the two is set on success; import_online_asset relies on this when it
    // dereferences `run` after finding no answer.
    std::optional<Json> answer;
    std::optional<StockDownloadRun> run;
};

Result<PreparedImport> prepare_import(const Json& arguments) {
    const std::string project_id(TRY(require_string_field(arguments, "projectId")));
    const std::string candidate_id(TRY(require_string_field(arguments, "candidateId")));
    Json candidate = TRY(load_stock_candidate(project_id, candidate_id));
    const std::string provider(TRY(require_string_field(candidate, "provider")));
    StockCredentials credentials = TRY(load_stock_credentials(provider));
    const std::uint64_t expected_revision = TRY(expected_revision_of(arguments));
    const std::string variant = TRY(variant_of(arguments, provider));

    const fs::path media_folder = TRY(store::find_project_directory(project_id)) / "media";
    TRY(create_folder_with_parents(media_folder));
    const std::string import_key = stock_import_key(provider, member_or_null(candidate, "providerAssetId"), variant);
    FileLock lock = TRY(take_import_lock(media_folder, import_key));

    // Read under the lock: a document read earlier could miss the asset that a job just finishing
    // had added, and the file would be downloaded again.
    const Json document = TRY(store::read_project_document(project_id));
    const Json* assets = json_member(document, "assets");
    if (!assets || !assets->is_array()) return Error("素材列表无效");
    // Looked up before the revision is compared, so repeating a request still finds its asset:
    // with expectedRevision 7 and the project now at 8, the caller gets "alreadyImported" and not
    // the error about a changed version.
    if (const Json* imported = find_imported_online_asset(*assets, import_key)) {
        const std::string path(TRY(require_string_field(*imported, "path")));
        std::error_code error;
        // With an error code passed, exists() does not throw for a path it cannot examine but
        // returns false, so such a file counts as missing too.
        if (!fs::exists(path, error)) return Error("已导入素材的本地文件缺失，请先移除该素材后重新导入");
        return PreparedImport{.answer = already_imported_result(*imported, project_id, document)};
    }
    const Json& revision = member_or_null(document, "revision");
    if (!revision.is_number_unsigned() || revision.get<std::uint64_t>() != expected_revision)
        return Error("项目版本已改变，请刷新后重试");
    // Tested before the job is recorded, so the caller gets this error at once and no job is left
    // behind for a download that cannot start.
    if (provider == "freesound" && variant == "original" && credentials.access_token.empty())
        return Error("下载原始文件需要 Freesound accessToken；使用试听文件需明确指定 variant=preview");

    Json job = TRY(media::start_local_job(project_id, "asset-download", ""));
    job["candidateId"] = member_or_null(candidate, "candidateId");
    job["provider"] = provider;
    job["message"] = "正在获取素材";
    // Saved again because the members above were added after start_local_job; a reader polling the
    // job id should find them.
    TRY(media::save_job_and_notify(job));
    // From here the run owns the lock. On each earlier return the local lock goes out of scope
    // instead, which lets the key be tried again.
    return PreparedImport{.run = StockDownloadRun{.lock = std::move(lock),
                                                  .credentials = std::move(credentials),
                                                  .candidate = std::move(candidate),
                                                  .job = std::move(job),
                                                  .project_id = project_id,
                                                  .expected_revision = expected_revision,
                                                  .variant = variant,
                                                  .import_key = import_key,
                                                  .media_folder = media_folder}};
}

}  // namespace

Task<Result<Json>> import_online_asset(Json arguments) {
    auto prepared = co_await run_blocking([&] { return prepare_import(arguments); });
    PreparedImport import = CO_TRY(std::move(prepared));
    if (import.answer) co_return std::move(*import.answer);
    // Copied before the run is moved away, since the task then owns and changes its own record.
    Json started = import.run->job;
    spawn_stock_download_job(std::move(*import.run));
    co_return started;
}

Task<Result<Json>> get_asset_acquisition_job(Json arguments) {
    const std::string job_id(CO_TRY(require_string_field(arguments, "jobId")));
    co_return co_await run_blocking([&] { return read_stock_download_job(job_id); });
}

Task<Result<Json>> cancel_asset_acquisition_job(Json arguments) {
    const std::string job_id(CO_TRY(require_string_field(arguments, "jobId")));
    auto cancelled = co_await run_blocking([&]() -> Result<void> {
        // Reading first refuses a job of another kind, and settles the record of one whose process
        // is gone, before a cancel is requested.
        TRY(read_stock_download_job(job_id));
        return media::request_job_cancel(job_id);
    });
    CO_TRY(std::move(cancelled));
    co_return Json{{"ok", true}};
}

}  // namespace vantrel::online
