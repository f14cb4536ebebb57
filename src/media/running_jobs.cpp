#include "media/running_jobs.h"

#include <csignal>

#include <vector>

#include "base/files.h"
#include "base/process.h"
#include "media/local_jobs.h"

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
    guard.entries().erase(job_id_);
}

void stop_local_jobs() {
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
        auto guard = lock_local_jobs();
        for (const auto& entry : guard.entries()) stopped.push_back(entry.first);
    }
    for (const std::string& job_id : stopped) {
        const auto path = job_file_path(job_id);
        if (!path.ok()) continue;
        if (auto job = read_json_file(*path); job.ok()) remove_job_temporary_output(*job);
    }
}

}  // namespace vantrel::media
