#pragma once
// The process-wide map from job id to the child process the job is running,
// and the scratch folders of running jobs, for the shut-down path. Not
// persisted.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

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

// A folder a running job fills, removed with everything in it when this
// goes out of scope unless kept. Shut-down stops the runtime without
// unwinding the jobs it drops, so the folders still registered then are
// removed by end_local_jobs_at_exit.
class JobScratchFolder {
public:
    explicit JobScratchFolder(std::filesystem::path path);
    JobScratchFolder(const JobScratchFolder&) = delete;
    JobScratchFolder& operator=(const JobScratchFolder&) = delete;
    ~JobScratchFolder();

    const std::filesystem::path& path() const noexcept { return path_; }
    // The folder now lives at `path` (the job renamed it).
    void moved_to(std::filesystem::path path);
    // The folder stays where it is, now and at exit.
    void keep();

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

// Shut-down: for every registered job, leaves its cancel marker and sends
// SIGTERM to its child. Does not wait.
void stop_local_jobs();

// The last step before the process exits: stop_local_jobs, then every child
// of the process killed and waited for (stop_all_children), then the
// temporary output of every job that was still running removed, and every
// registered scratch folder. The job
// records stay "running" until a listing finds their process gone.
void end_local_jobs_at_exit();

}  // namespace vantrel::media
