#pragma once
// Publishing one event of an agent request: numbered within the request,
// stored in the project's conversation store and pushed to the front end as
// "agent-event". Publishing never fails its caller: a storing failure travels
// inside the event as "streamError".

#include <string>
#include <string_view>

#include "agent/agent_run.h"
#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

// The fixed members ("schemaVersion", "projectId", "requestId", "sessionId",
// "sequence", "elapsedMs", "stage", "message") and then the payload's
// members; a payload key equal to a fixed one replaces it in its place. A
// payload that is not an object adds nothing. Does not number the event.
Json build_agent_event(const AgentRun& run, std::string_view stage, std::string_view message, Json payload);

// What became of an event sent to the store: the cursor it got, or the
// failure's text; `dropped` when the store was reached and still did not
// take the event (a full disk, say).
struct StoredAgentEvent {
    Result<Json> cursor;
    bool dropped = false;
};

// Appends `event` to the project's store as an "agent" record. An append
// failure also goes to the store's live receivers as a "stream_error"
// message. Blocking.
StoredAgentEvent store_agent_event(std::string_view project_id, const Json& event);

// Nothing for a quiet run; else the next sequence number, stored on the
// blocking pool (awaited, so that events keep their order), then emitted.
Task<void> emit_agent_event(AgentRun& run, std::string stage, std::string message, Json payload);

}  // namespace vantrel::agent
