/*
 * Walks the queue from its front without changing it. The cursor fixes the session and version at
 * the start, and next_upload_event() compares each event with them until one differs.
 */
#include "base/analytics_upload_batch.h"

#include "base/json_fields.h"

namespace vantrel {

UploadBatchCursor start_upload_batch(const std::vector<Json>& queue, std::size_t limit) {
    // The cursor keeps a pointer, so the queue must outlive it and stay unchanged while it is in
    // use.
    UploadBatchCursor cursor{.queue = &queue, .limit = limit};
    if (!queue.empty()) {
        cursor.session_id = member_or_null(queue.front(), "session_id");
        cursor.app_version = member_or_null(queue.front(), "app_version");
    }
    return cursor;
}

std::optional<Json> next_upload_event(UploadBatchCursor& cursor) {
    if (cursor.exhausted || cursor.limit == 0) return std::nullopt;
    --cursor.limit;
    if (cursor.next >= cursor.queue->size()) {
        cursor.exhausted = true;
        return std::nullopt;
    }
    const Json& event = (*cursor.queue)[cursor.next];
    if (!json_values_equal(member_or_null(event, "session_id"), cursor.session_id) ||
        !json_values_equal(member_or_null(event, "app_version"), cursor.app_version)) {
        cursor.exhausted = true;
        return std::nullopt;
    }
    // Reached only for an accepted event, so next also counts the events handed out.
    ++cursor.next;
    Json upload = Json::object();
    for (const char* key : {"event_id", "name", "timestamp_micros", "params"}) upload[key] = member_or_null(event, key);
    return upload;
}

}  // namespace vantrel
