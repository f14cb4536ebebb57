#pragma once
// The client side of ACP towards an agent process: JSON-RPC 2.0, one compact
// JSON object per line on the agent's standard input and output. Nothing
// reads the agent's output in the background: lines wait in the pipe until
// a request or a drain reads them. One request at a time per agent; its
// holder owns the RunningAgent for the whole request.

#include <chrono>
#include <string>

#include "agent/agent_run.h"
#include "agent/running_agent.h"
#include "base/cancel_signal.h"
#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

inline constexpr const char* kAgentStoppedMessage = "已停止 Agent。已完成的操作保留，可通过撤销恢复。";

struct AcpTimings {
    // Counted from the end of the request's write, never extended.
    std::chrono::milliseconds request_deadline{60'000};
    std::chrono::milliseconds prompt_deadline{3'600'000};  // "session/prompt"
    // How long the agent's last output is read after session/cancel.
    std::chrono::milliseconds cancel_drain{1'200};
    // How long drain_agent_updates waits for a line.
    std::chrono::milliseconds update_drain{10};
};

// Writes `message` and a line feed; the system's text of a failed write.
Task<Result<void>> send_acp_message(RunningAgent& agent, Json message);

// Sends one request and serves the agent until its response: updates become
// the run's events, permission requests go to the user, other requests of
// the agent are refused. On every wake-up the cancel signal is looked at
// first, then the deadline, then the permission answers, then one line. The
// response's "result" (null when absent), or the failure's text. Writing the
// request races the cancel signal too: an agent that stops reading cannot
// hold the request once cancel is set.
Task<Result<Json>> acp_request(RunningAgent& agent, std::string method, Json params, AgentRun& run,
                               CancelReceiver cancel, AcpTimings timings = {});

// Reads at most one pending line, waiting at most `timings.update_drain`: a
// configuration change of the agent's session is applied, everything else
// dropped unanswered.
Task<Result<void>> drain_agent_updates(RunningAgent& agent, AcpTimings timings = {});

}  // namespace vantrel::agent
