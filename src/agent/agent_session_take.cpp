/*
 * Hands out the kept agent of a key while its child still runs, and starts a session otherwise.
 * Taking comes first and removes the agent from the registry, so the caller owns what it gets and
 * an ended agent is dropped before its replacement starts.
 */
#include "agent/agent_session_take.h"

#include <utility>

#include "agent/agent_registries.h"
#include "agent/agent_session_start.h"
#include "base/child_exit.h"

namespace vantrel::agent {

std::unique_ptr<RunningAgent> take_live_running_agent(const std::string& key) {
    std::unique_ptr<RunningAgent> agent = take_running_agent(key);
    // A recorded exit status settles it; only without one is the child itself asked.
    if (!agent || agent->child.exit_status()) return nullptr;
    // Not reaped: dropping an agent that has ended still stops its group.
    const auto exited = child_has_exited(agent->child);
    if (!exited.ok() || *exited) return nullptr;
    return agent;
}

Task<Result<std::unique_ptr<RunningAgent>>> take_or_start_agent_session(std::string project_id, std::string agent_id,
                                                                        AgentRun& run, CancelReceiver cancel,
                                                                        AcpTimings timings, RefusedRestore refused_restore) {
    // The key is built here because both ids are moved into the request below.
    if (auto kept = take_live_running_agent(running_agent_key(project_id, agent_id)))
        co_return std::move(kept);
    AgentSessionRequest request{std::move(project_id), std::move(agent_id), run.request_id, std::nullopt,
                                refused_restore};
    co_return co_await start_agent_session(std::move(request), run, std::move(cancel), timings);
}

}  // namespace vantrel::agent
