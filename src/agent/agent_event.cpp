/*
 * Builds, stores and publishes the events of an agent run. emit_agent_event numbers the event,
 * builds its JSON, has store_agent_event append it on the blocking pool and then pushes it to the
 * front end. The cursor or the storing error is added between those last two steps, so it is in
 * the pushed event but not in the stored one.
 */
#include "agent/agent_event.h"

#include "agent/agent_stream_registry.h"
#include "base/frontend_events.h"

namespace vantrel::agent {

Json build_agent_event(const AgentRun& run, std::string_view stage, std::string_view message, Json payload) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                               run.started_at);
    Json event = Json::object();
    event["schemaVersion"] = 1u;
    event["projectId"] = run.project_id;
    event["requestId"] = run.request_id;
    event["sessionId"] = run.session_id;
    event["sequence"] = run.sequence;
    // Clamped before the unsigned cast: a start time 5 ms ahead would otherwise read as
    // 18446744073709551611.
    event["elapsedMs"] = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0));
    event["stage"] = stage;
    event["message"] = message;
    if (payload.is_object()) {
        // The payload was taken by value, so its members can be moved out.
        for (auto& [key, value] : payload.items()) event[key] = std::move(value);
    }
    return event;
}

StoredAgentEvent store_agent_event(std::string_view project_id, const Json& event) {
    bool dropped = false;
    Result<Json> cursor = with_agent_stream(project_id, [&](AgentStreamStore& store) -> Result<Json> {
        // Compared after a failed append: 7 before and 7 after means the event was not taken, 8
        // means it was stored.
        const std::uint64_t before = store.state.cursor;
        auto appended = append_agent_stream_event(store, "agent", event);
        if (!appended.ok()) {
            // A compaction that failed after the append leaves the event stored.
            dropped = store.state.cursor == before;
            store.broadcaster.send(
                Json{{"schemaVersion", 1u}, {"type", "stream_error"}, {"message", appended.error().message()}});
            return std::move(appended).error();
        }
        const Json* cursor = json_member(*appended, "cursor");
        // An append without a cursor still counts as stored and yields a JSON null.
        return cursor != nullptr ? *cursor : Json();
    });
    return StoredAgentEvent{std::move(cursor), dropped};
}

Task<void> emit_agent_event(AgentRun& run, std::string stage, std::string message, Json payload) {
    // Comes before the increment, so a quiet run uses up no sequence numbers.
    if (run.quiet) co_return;
    ++run.sequence;
    Json event = build_agent_event(run, stage, message, std::move(payload));
    // Named: GCC 12 destroys a temporary lambda inside co_await twice.
    auto store_it = [project_id = run.project_id, &event] { return store_agent_event(project_id, event); };
    StoredAgentEvent stored = co_await run_blocking(std::move(store_it));
    if (stored.cursor.ok()) {
        event["cursor"] = std::move(*stored.cursor);
    } else {
        event["streamError"] = stored.cursor.error().message();
        // Only the first dropped event's error is kept; later ones do not overwrite it.
        if (stored.dropped && !run.unstored_event) run.unstored_event = stored.cursor.error().message();
    }
    emit_frontend_event("agent-event", event);
}

}  // namespace vantrel::agent
