/*
 * Brings one project's job records into its conversation stream and announces them to the front
 * end. The whole job list is loaded first, so a failed load never enters the stream. Inside
 * with_agent_stream each record is compared with the copy in the store's state, and only one that
 * differs is appended and then announced.
 */
#include "agent/stream_job_sync.h"

#include <string>

#include "agent/agent_stream_registry.h"
#include "agent/apply_stream_event.h"
#include "base/frontend_events.h"
#include "base/json_fields.h"
#include "media/local_jobs.h"

namespace vantrel::agent {

namespace {

bool stored_as_running(const State& state, const std::string& id) {
    const auto found = state.jobs.find(id);
    return found != state.jobs.end() && string_member_equals(found->second, "status", "running");
}

bool stored_unchanged(const State& state, const std::string& id, const Json& job) {
    const auto found = state.jobs.find(id);
    return found != state.jobs.end() && json_values_equal(found->second, job);
}

Result<void> append_changed_jobs(AgentStreamStore& store, std::string_view project_id, const Json& jobs) {
    if (!jobs.is_array()) return Error("任务列表无效");
    std::size_t finished = 0;
    for (const Json& job : jobs) {
        if (!string_member_equals(job, "projectId", project_id)) continue;
        const std::string* id_text = json_string_member(job, "id");
        const std::string id = id_text != nullptr ? *id_text : std::string();
        const bool running = string_member_equals(job, "status", "running");
        // Running records never raise the count, but unchanged finished ones do, since it rises
        // before the comparison below. With a limit of 256, the 257th finished record is skipped
        // unless the store still has it as running. The first ones in list order are kept, so
        // "newest" rests on the list being newest first.
        if (!running && ++finished > kMaxStoredJobs && !stored_as_running(store.state, id)) continue;
        if (stored_unchanged(store.state, id, job)) continue;
        // Appended before it is announced: a failed append returns here, so its events are not
        // sent and the remaining jobs are not looked at.
        TRY(append_agent_stream_event(store, "job", job));
        emit_frontend_event("job-progress", job);
        if (!running) emit_frontend_event("project-changed", Json{{"projectId", project_id}});
    }
    return {};
}

}  // namespace

Result<void> sync_project_jobs_to_stream(std::string_view project_id) {
    const Json jobs = TRY(media::load_jobs());
    return with_agent_stream(project_id, [&](AgentStreamStore& store) {
        return append_changed_jobs(store, project_id, jobs);
    });
}

}  // namespace vantrel::agent
