// Compaction: the state becomes the snapshot and the log starts empty. Live
// receivers are untouched; only replays of older cursors become impossible.
#include "agent/agent_stream_store.h"
#include "agent/stream_log_file.h"
#include "base/files.h"

namespace vantrel::agent {

Result<void> compact_agent_stream(AgentStreamStore& store) {
    TRY(write_json_atomically(store.snapshot_file(), serialize_state(store.state)));
    TRY(empty_log(store.log_file()));
    store.recent_events.clear();
    store.recent_bytes = 0;
    store.pending_events = 0;
    store.log_bytes = 0;
    return {};
}

}  // namespace vantrel::agent
