#pragma once
// Every session/update an agent sends becomes one agent event (or none):
// text chunks accumulate into the run's reply and thoughts, tool calls into
// its tool records, diagnostics into its session failure.

#include "agent/agent_run.h"
#include "base/json.h"
#include "base/runtime.h"

namespace vantrel::agent {

// Growth of the accumulated texts stops once they are longer than these.
inline constexpr std::size_t kMaxReplyBytes = 511'999;
inline constexpr std::size_t kMaxThoughtBytes = 255'999;

// `update` is the "update" member of a session/update notification's params.
// Never fails: missing members read as null.
Task<void> describe_acp_update(AgentRun& run, Json update);

}  // namespace vantrel::agent
