#include "store/locked_project.h"

#include <chrono>
#include <optional>
#include <thread>

#include "base/files.h"
#include "store/project_document.h"
#include "store/project_lookup.h"

namespace vantrel::store {

namespace fs = std::filesystem;

namespace {

constexpr int kLockTries = 40;
constexpr auto kLockRetryDelay = std::chrono::milliseconds(50);

fs::path lock_path_of(const fs::path& folder) {
    return sibling_temp_path(project_document_path(folder), "json.lock");
}

// A lock whose owner died mid-change is taken over at once; a live owner
// is waited for.
Result<DirectoryLock> acquire_project_lock(const fs::path& lock_path) {
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        if (auto lock = TRY(DirectoryLock::try_create(lock_path))) return std::move(*lock);
        if (TRY(DirectoryLock::remove_abandoned(lock_path))) {
            if (auto lock = TRY(DirectoryLock::try_create(lock_path))) return std::move(*lock);
        }
        std::this_thread::sleep_for(kLockRetryDelay);
    }
    return Error("项目正在被其他操作使用，请稍后重试");
}

}  // namespace

Result<LockedProject> LockedProject::open(std::string_view project_id) {
    std::optional<LockedProject> opened;
    // A folder found by name is settled under its lock by the one read the
    // change needs. One that is busy or cannot be locked is first asked for
    // its id, so that another project's folder is neither waited for nor
    // blamed.
    const auto folder = TRY(find_project_directory(project_id, [&](const fs::path& candidate) -> Result<bool> {
        auto tried = DirectoryLock::try_create(lock_path_of(candidate));
        std::optional<DirectoryLock> lock;
        if (tried.ok() && *tried) lock.emplace(std::move(**tried));
        if (!lock) {
            if (!folder_holds_project(candidate, project_id)) return false;
            if (!tried.ok()) return std::move(tried).error();
            lock.emplace(TRY(acquire_project_lock(lock_path_of(candidate))));
        }
        auto parsed = read_json_file(project_document_path(candidate));
        if (!parsed.ok() || !document_holds_project(*parsed, project_id)) return false;
        Json document = TRY(checked_project_document(std::move(parsed).value(), project_id));
        opened.emplace(LockedProject(std::string(project_id), candidate, std::move(*lock), std::move(document)));
        return true;
    }));
    if (opened) return std::move(*opened);

    auto lock = acquire_project_lock(lock_path_of(folder));
    // A folder without a readable document fails as reading it would.
    if (!lock.ok()) {
        TRY(read_project_document_in(folder, project_id));
        return std::move(lock).error();
    }
    Json document = TRY(read_project_document_in(folder, project_id));
    return LockedProject(std::string(project_id), folder, std::move(lock).value(), std::move(document));
}

}  // namespace vantrel::store
