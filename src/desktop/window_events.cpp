#include "desktop/window_events.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/process_hook.h"
#include "agent/agent_registries.h"
#include "cli/process_end.h"
#include "media/local_jobs.h"
#include "media/running_jobs.h"

namespace vantrel::desktop {
namespace {

constinit ProcessHook<std::function<void()>> agent_cancel_override;

std::vector<std::string> running_job_ids() {
    auto guard = media::lock_local_jobs();
    std::vector<std::string> ids;
    for (const auto& entry : guard.entries()) ids.push_back(entry.first);
    return ids;
}

bool job_still_running(const std::string& job_id) {
    auto path = media::job_file_path(job_id);
    if (!path.ok()) return false;
    auto record = read_json_file(*path);
    return record.ok() && string_member_equals(*record, "status", "running");
}

// A stopped job ends on the runtime: its child exits and it writes its final
// status. Stopping the runtime before that would leave the record "running".
void wait_for_jobs_to_end(const std::vector<std::string>& job_ids, std::chrono::steady_clock::time_point deadline) {
    for (const std::string& id : job_ids) {
        while (job_still_running(id) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A job asked to stop whose task the grace gave up on never wrote its end;
// its child is gone by now, so its record says what happened to it.
void record_jobs_left_running(const std::vector<std::string>& job_ids) {
    for (const std::string& id : job_ids) {
        if (!job_still_running(id)) continue;
        const auto path = media::job_file_path(id);
        if (!path.ok()) continue;
        auto job = read_json_file(*path);
        if (!job.ok()) continue;
        // Written without the job-progress event: the window is gone.
        (*job)["status"] = "cancelled";
        (*job)["error"] = "任务已取消";
        (void)write_json_atomically(*path, *job);
        std::error_code ignored;
        std::filesystem::remove(media::job_cancel_marker_path(id), ignored);
    }
}

[[noreturn]] void end_desktop_process(const std::vector<std::string>& stopped_jobs) {
    const auto deadline = std::chrono::steady_clock::now() + cli::kShutdownGrace;
    wait_for_jobs_to_end(stopped_jobs, deadline);
    cli::shut_down_runtime(deadline);
    // A job that started during the grace has no task left to stop it, and
    // work the grace gave up on may still hold a child: every child is
    // killed and waited for, as at the end of a command-line run.
    media::end_local_jobs_at_exit();
    record_jobs_left_running(stopped_jobs);
    cli::exit_process(0);
}

}  // namespace

void set_agent_turn_cancel_for_testing(std::function<void()> cancel) { agent_cancel_override.set(std::move(cancel)); }

void run_shutdown_steps() {
    if (!agent_cancel_override.call()) agent::cancel_all_agent_turns();
    media::stop_local_jobs();
}

void handle_window_event(const WindowEvent& event) {
    if (event.kind != WindowEvent::Kind::destroyed) return;
    const std::vector<std::string> stopped_jobs = running_job_ids();
    run_shutdown_steps();
    end_desktop_process(stopped_jobs);
}

}  // namespace vantrel::desktop
