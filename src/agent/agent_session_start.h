#pragma once
// Turning an agent id and a project into a live agent: the program started
// in the project folder in a process group of its own, the ACP handshake,
// the earlier conversation resumed when the agent can and the saved session
// still fits (else a new one), the user's configuration choices re-applied
// and the session recorded in "<agent id>-session.json" of the project's
// agent workspace.

#include <memory>
#include <optional>
#include <string>

#include "agent/acp_connection.h"
#include "agent/agent_run.h"
#include "agent/running_agent.h"
#include "base/cancel_signal.h"
#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

// What a start does when the agent refuses a saved choice it is given back.
// A turn fails, so that the user sees which option is wrong; the
// configuration operations go on without it, since they are the way to
// change that choice (it stays saved until the user sets the option).
enum class RefusedRestore { fail, pass_over };

struct AgentSessionRequest {
    std::string project_id;
    std::string agent_id;
    std::string request_id;
    std::optional<std::string> prompt;  // the request that caused the start
    RefusedRestore refused_restore = RefusedRestore::fail;
};

// Publishes "starting", "reconnecting" and "ready" through `run`; a failure
// publishes nothing and drops (stops) the half-built agent. Its callers hold
// the project's turn lock for the agent.
Task<Result<std::unique_ptr<RunningAgent>>> start_agent_session(AgentSessionRequest request, AgentRun& run,
                                                                CancelReceiver cancel, AcpTimings timings = {});

// The model refresh: the first "model" option's current value sent again,
// unless some option is a "thought_level". Never fails.
Task<void> send_set_config_option(RunningAgent& agent, AgentRun& run, AcpTimings timings = {});

// The one MCP server entry of every session: this executable serving the
// project's tools.
Json project_mcp_server_entry(const std::string& project_id, const std::string& request_id,
                              const std::string& agent_id, const std::string& executable);

}  // namespace vantrel::agent
