#include "media/running_jobs.h"

#include <csignal>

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

}  // namespace vantrel::media
