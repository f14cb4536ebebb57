/*
 * Keeps two process-wide registries, each behind its own mutex: the child process of each running
 * job, and the scratch folders jobs are filling. Jobs add and remove their entries through the
 * guard and scope objects here. The exit path reads both registries to cancel jobs, stop children
 * and delete what they left behind.
 */
#include "media/running_jobs.h"

#include <csignal>

#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/process.h"
#include "media/local_jobs.h"
#include "media/unsaved_job_records.h"

namespace vantrel::media {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::int32_t> entries;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

struct ScratchFolders {
    std::mutex mutex;
    // A multiset, since two owners may register the same path; unregistering takes out one
    // occurrence, not all of them.
    std::multiset<std::filesystem::path> paths;
};

ScratchFolders& scratch_folders() {
    static ScratchFolders instance;
    return instance;
}

void register_scratch(const std::filesystem::path& path) {
    ScratchFolders& folders = scratch_folders();
    const std::lock_guard lock(folders.mutex);
    folders.paths.insert(path);
}

void unregister_scratch(const std::filesystem::path& path) {
    ScratchFolders& folders = scratch_folders();
    const std::lock_guard lock(folders.mutex);
    if (auto found = folders.paths.find(path); found != folders.paths.end()) folders.paths.erase(found);
}

void remove_folder_quietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace

LocalJobsGuard lock_local_jobs() {
    Registry& r = registry();
    return LocalJobsGuard(std::unique_lock(r.mutex), r.entries);
}

void record_job_pid(LocalJobsGuard& guard, std::string job_id, std::int32_t pid) {
    guard.entries()[std::move(job_id)] = pid;
}

RunningJobEntry::~RunningJobEntry() {
    auto guard = lock_local_jobs();
    // Erasing an id that was never recorded does nothing, so a job that ends before its child
    // starts needs no special case.
    guard.entries().erase(job_id_);
}

JobScratchFolder::JobScratchFolder(std::filesystem::path path) : path_(std::move(path)) { register_scratch(path_); }

JobScratchFolder::~JobScratchFolder() {
    if (kept_) return;
    // Removed before it is unregistered, so that an exit in between still finds the folder on its
    // list.
    remove_folder_quietly(path_);
    unregister_scratch(path_);
}

void JobScratchFolder::moved_to(std::filesystem::path path) {
    if (kept_) return;
    // The new path goes in before the old one comes out, so at no moment is the folder missing
    // from the registry.
    register_scratch(path);
    unregister_scratch(path_);
    path_ = std::move(path);
}

void JobScratchFolder::keep() {
    // A second call does nothing; otherwise it could take out another owner's entry for the same
    // path.
    if (std::exchange(kept_, true)) return;
    unregister_scratch(path_);
}

void stop_local_jobs() {
    // The lock is held throughout, so no job can drop or replace its entry while the loop is using
    // it.
    auto guard = lock_local_jobs();
    for (const auto& [job_id, pid] : guard.entries()) {
        (void)request_job_cancel(job_id);
        (void)signal_process(pid, SIGTERM);
    }
}

void end_local_jobs_at_exit() {
    stop_local_jobs();
    // The children first: FFmpeg must not go on writing the file removed.
    // After this no child starts, so no job registers any more.
    stop_all_children();
    std::vector<std::string> stopped;
    {
        // The ids are copied out so that the file work below runs without the registry's lock.
        auto guard = lock_local_jobs();
        for (const auto& entry : guard.entries()) stopped.push_back(entry.first);
    }
    for (const std::string& job_id : stopped) {
        const auto path = job_file_path(job_id);
        // A job whose record cannot be located or read is skipped, and the others are still
        // cleaned up.
        if (!path.ok()) continue;
        if (auto job = read_json_file(*path); job.ok()) remove_job_temporary_output(*job);
    }
    // The last chance for final records held for want of room.
    retry_unsaved_job_records();
    ScratchFolders& folders = scratch_folders();
    const std::lock_guard lock(folders.mutex);
    for (const std::filesystem::path& path : folders.paths) remove_folder_quietly(path);
}

}  // namespace vantrel::media
