#pragma once
// The batch of one analytics upload, taken from the front of the worker's
// queue: the longest run of the oldest events that share the oldest event's
// session and version, at most `limit` of them.

#include <cstddef>
#include <optional>
#include <vector>

#include "base/json.h"

namespace vantrel {

struct UploadBatchCursor {
    const std::vector<Json>* queue = nullptr;
    Json session_id;
    Json app_version;
    std::size_t limit = 0;
    std::size_t next = 0;
    bool exhausted = false;
};

// A cursor at the front of `queue` for the session and version of its
// oldest event (null for an empty queue).
UploadBatchCursor start_upload_batch(const std::vector<Json>& queue, std::size_t limit);

// The next event of the batch as {event_id, name, timestamp_micros, params}
// (a missing member as null); nothing, for good, once the limit is spent or
// at the first event of another session or version.
std::optional<Json> next_upload_event(UploadBatchCursor& cursor);

}  // namespace vantrel
