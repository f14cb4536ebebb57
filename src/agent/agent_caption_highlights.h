#pragma once
// The caption highlight question put to an external agent: the agent is
// started for this one question in the project folder, without a tool
// server, and killed once its answer is in.

#include <string>

#include "agent/highlight_exchange.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

// The agent's reply to `prompt`, trimmed, or the failure's text. Its session
// is deleted when it offers that; the agent process is killed (SIGKILL, the
// rest of its group left alone) whatever the outcome.
Task<Result<std::string>> ask_agent_once(std::string project_id, std::string agent_id, std::string prompt,
                                         HighlightTimings timings = {});

}  // namespace vantrel::agent
