/*
 * Answers a reader with the recent events past its cursor, or with the whole state when those
 * events no longer reach back far enough. The choice compares the cursor with the store's current
 * one, its replay floor and the oldest event in memory. agent_snapshot makes it inside
 * with_agent_stream, so the store's lock covers both the test and the building of the message.
 */
#include "agent/agent_snapshot.h"

#include <limits>

#include "agent/agent_stream_registry.h"
#include "base/json_fields.h"

namespace vantrel::agent {

namespace {

// Stays at the maximum: a wrap to 0 would make the newest cursor look older than every event.
std::uint64_t saturating_next(std::uint64_t cursor) {
    return cursor == std::numeric_limits<std::uint64_t>::max() ? cursor : cursor + 1;
}

bool unsigned_cursor(const Json& event, std::uint64_t& cursor) {
    const Json& value = member_or_null(event, "cursor");
    if (!value.is_number_unsigned()) return false;
    cursor = value.get<std::uint64_t>();
    return true;
}

// The cursor of the oldest event the store still holds in memory.
std::uint64_t first_recent_cursor(const AgentStreamStore& store) {
    std::uint64_t first = 0;
    if (!store.recent_events.empty() && unsigned_cursor(store.recent_events.front().event, first)) return first;
    // With no recent events, as after a compaction, this is the cursor of the next append: at 40
    // it gives 41, so a reader holding 40 gets an empty replay and one holding 39 a snapshot.
    return saturating_next(store.state.cursor);
}

Json snapshot_message(const AgentStreamStore& store, bool resync_required) {
    Json message = Json::object();
    message["schemaVersion"] = 1;
    message["type"] = "snapshot";
    message["cursor"] = store.state.cursor;
    message["resyncRequired"] = resync_required;
    message["snapshot"] = serialize_state(store.state);
    return message;
}

Json replay_message(const AgentStreamStore& store, std::uint64_t after) {
    Json events = Json::array();
    for (const RecentEvent& recent : store.recent_events) {
        std::uint64_t cursor = 0;
        if (unsigned_cursor(recent.event, cursor) && cursor > after) events.push_back(recent.event);
    }
    Json message = Json::object();
    message["schemaVersion"] = 1;
    message["type"] = "replay";
    message["cursor"] = store.state.cursor;
    message["events"] = std::move(events);
    return message;
}

}  // namespace

Json snapshot_or_replay(const AgentStreamStore& store, std::optional<std::uint64_t> after_cursor) {
    if (!after_cursor) return snapshot_message(store, false);
    const std::uint64_t after = *after_cursor;
    // With events 11 to 20 in memory and a floor of 5, 10 is replayed since 11 >= 11, while 9
    // would miss event 10 and 21 lies ahead of the store.
    if (after <= store.state.cursor && after >= store.replay_floor && saturating_next(after) >= first_recent_cursor(store))
        return replay_message(store, after);
    return snapshot_message(store, true);
}

Result<Json> agent_snapshot(std::string_view project_id, std::optional<std::uint64_t> after_cursor) {
    return with_agent_stream(project_id,
                             [&](AgentStreamStore& store) -> Result<Json> { return snapshot_or_replay(store, after_cursor); });
}

}  // namespace vantrel::agent
