// Appending to a conversation store: the log line first, then the state,
// the recent events and the live receivers.
#include <algorithm>

#include "agent/agent_stream_store.h"
#include "agent/apply_stream_event.h"
#include "agent/stream_log_file.h"
#include "base/json_fields.h"

namespace vantrel::agent {

void record_recent_event(AgentStreamStore& store, const Json& event) {
    const std::size_t bytes = to_compact_json(event).size();
    store.recent_bytes += bytes;
    store.recent_events.push_back({event, bytes});
    while (store.recent_events.size() > kMaxRecentEvents || store.recent_bytes > kMaxRecentEventBytes) {
        const std::size_t dropped = store.recent_events.front().bytes;
        store.recent_bytes -= std::min(dropped, store.recent_bytes);
        store.recent_events.pop_front();
    }
}

Result<Json> append_agent_stream_event(AgentStreamStore& store, std::string_view type, const Json& payload) {
    Json event = Json::object();
    event["schemaVersion"] = 1u;
    event["cursor"] = store.state.cursor + 1;
    event["type"] = type;
    event["payload"] = payload;
    const std::string line = to_compact_json(event);
    // Only the end of a request must survive a power loss; the rest is one
    // buffered write.
    TRY(append_log_line(store.log_file(), line, is_terminal_stage(member_or_null(payload, "stage"))));
    store.log_bytes += line.size() + 1;
    apply_agent_stream_event(store.state, event);
    record_recent_event(store, event);
    ++store.pending_events;
    store.broadcaster.send(event);
    if (store.pending_events > kMaxPendingEvents || store.log_bytes >= kMaxLogBytes) TRY(compact_agent_stream(store));
    return event;
}

}  // namespace vantrel::agent
