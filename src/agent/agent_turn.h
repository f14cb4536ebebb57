#pragma once
// One request of the user to an agent about one project, from the checks
// to the summary: the turn registers itself (one per project), takes the
// agent process kept for the project or starts one, sends one session/prompt
// and publishes what the agent reports as it works. The desktop's
// proposeWithAgent and the command line's "agent" word both run it.

#include <optional>
#include <string>

#include "agent/acp_connection.h"
#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

struct ProposalRequest {
    std::string id;      // the project
    std::string prompt;  // at most 48,000 bytes, not blank
    std::string agent;   // "goose" and "builtin" are "viz"
    Json history;        // used only as a non-empty array
    std::string request_id;
    std::optional<Json> graphic_context;
    std::optional<std::string> skill_id;
};

// {"kind": "message", "summary"}; for a request id that already finished,
// its stored summary with "alreadyCompleted": true. Abandoning the turn
// ends it like a failure: its registration and active-request file go, its
// agent process is stopped.
Task<Result<Json>> run_agent_turn(ProposalRequest request, AcpTimings timings = {});

}  // namespace vantrel::agent
