#pragma once
// One agent request as its publisher holds it: what it accumulated of the
// agent's reply, thoughts and tool calls, and the number of the last event it
// published. Used by one request at a time, so it needs no lock.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/json.h"

namespace vantrel::agent {

struct AgentRun {
    std::string project_id;
    std::string request_id;
    std::string reply;    // text of every agent_message_chunk so far
    std::string thought;  // text of every agent_thought_chunk so far
    std::string session_id;
    // Title of the last session-failure diagnostic of severity "error".
    std::optional<std::string> session_failure;
    // Why the conversation store, open to this process, did not take one of
    // the request's events: the stored request lacks part of what was shown.
    std::optional<std::string> unstored_event;
    std::chrono::steady_clock::time_point started_at = std::chrono::steady_clock::now();
    std::map<std::string, Json> tool_calls;  // toolCallId → ToolCallRecord
    std::uint64_t sequence = 0;
    // While the agent replays an earlier session's history.
    bool replaying = false;
    // Publishes nothing (configuration requests).
    bool quiet = false;
};

}  // namespace vantrel::agent
