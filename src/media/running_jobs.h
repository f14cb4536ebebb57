#pragma once
// The process-wide map from job id to the child process the job is running,
// for the shut-down path. Not persisted.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace vantrel::media {

// Holds the registry's mutex; never keep it across a wait.
class LocalJobsGuard {
public:
    LocalJobsGuard(std::unique_lock<std::mutex> lock, std::map<std::string, std::int32_t>& entries)
        : lock_(std::move(lock)), entries_(entries) {}
    std::map<std::string, std::int32_t>& entries() noexcept { return entries_; }

private:
    std::unique_lock<std::mutex> lock_;
    std::map<std::string, std::int32_t>& entries_;
};

LocalJobsGuard lock_local_jobs();
// Inserts or replaces the job's entry.
void record_job_pid(LocalJobsGuard& guard, std::string job_id, std::int32_t pid);

// Removes the job's entry when it goes out of scope, on every way out of
// the execution that registered it.
class RunningJobEntry {
public:
    explicit RunningJobEntry(std::string job_id) : job_id_(std::move(job_id)) {}
    RunningJobEntry(const RunningJobEntry&) = delete;
    RunningJobEntry& operator=(const RunningJobEntry&) = delete;
    ~RunningJobEntry();

private:
    std::string job_id_;
};

// Shut-down: for every registered job, leaves its cancel marker and sends
// SIGTERM to its child. Does not wait.
void stop_local_jobs();

// The last step before the process exits: stop_local_jobs, then every child
// of the process killed and waited for (stop_all_children), then the
// temporary output of every job that was still running removed. The job
// records stay "running" until a listing finds their process gone.
void end_local_jobs_at_exit();

}  // namespace vantrel::media
