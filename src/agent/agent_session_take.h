#pragma once
// The agent process a request works with: the one kept for the project and
// agent while it still runs, else a new one. Its callers hold the key's
// turn lock.

#include <memory>
#include <string>

#include "agent/acp_connection.h"
#include "agent/agent_run.h"
#include "agent/agent_session_start.h"
#include "agent/running_agent.h"
#include "base/cancel_signal.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

// The agent kept under `key`, taken out, when its child has not exited; one
// that has (or cannot be asked) is dropped, its process group stopped.
std::unique_ptr<RunningAgent> take_live_running_agent(const std::string& key);

// The kept agent of the project and agent, or a new session started for
// the run's request without a prompt, `refused_restore` saying whether a
// saved choice the agent refuses ends that start.
Task<Result<std::unique_ptr<RunningAgent>>> take_or_start_agent_session(
    std::string project_id, std::string agent_id, AgentRun& run, CancelReceiver cancel, AcpTimings timings = {},
    RefusedRestore refused_restore = RefusedRestore::fail);

}  // namespace vantrel::agent
