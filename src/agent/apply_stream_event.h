#pragma once
// How one stored event changes a conversation: agent events build the runs
// and the open permissions, job records the job map; every event moves the
// cursor.

#include "agent/conversation_state.h"
#include "base/json.h"

namespace vantrel::agent {

// A run's reply text grows while it is at most this long.
inline constexpr std::size_t kMaxRunTextBytes = 511'999;
// Finished job records kept; running ones are never evicted.
inline constexpr std::size_t kMaxStoredJobs = 256;

void apply_agent_stream_event(State& state, const Json& event);

}  // namespace vantrel::agent
