#pragma once
// The first answer to a reader of a project's conversation: the events
// after the cursor it already holds, when this store can still give them
// all ("replay"), else the whole state ("snapshot").

#include <cstdint>
#include <optional>
#include <string_view>

#include "agent/agent_stream_store.h"
#include "base/json.h"
#include "base/result.h"

namespace vantrel::agent {

// A replay serves only a cursor this process handed out since it opened the
// store, while no compaction or trimming has dropped an event after it; any
// other cursor gets a snapshot with "resyncRequired" true, none a snapshot
// with false. Runs on the open store.
Json snapshot_or_replay(const AgentStreamStore& store, std::optional<std::uint64_t> after_cursor);

// agentSnapshot: the project checked, its store opened when needed. Blocking.
Result<Json> agent_snapshot(std::string_view project_id, std::optional<std::uint64_t> after_cursor);

}  // namespace vantrel::agent
