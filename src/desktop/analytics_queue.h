#pragma once
// The analytics worker's queue rules: which queued events are still worth
// sending, and the body of one upload.

#include <cstdint>
#include <vector>

#include "base/json.h"

namespace vantrel::desktop {

// Keeps the events stamped (timestamp_micros, a signed 64-bit integer) at
// most 60 s after `now_micros` and less than 71 hours before it, then the
// newest 200 of them, in their order.
void prune_analytics_queue(std::vector<Json>& queue, std::int64_t now_micros);

// The upload of the batch at the front of `queue` (at most 10 events of the
// oldest event's session and version) for the identity's client_id.
Json analytics_upload_body(const Json& identity, const std::vector<Json>& queue);

// Drops the events whose event_id is one of `accepted`.
void remove_accepted_events(std::vector<Json>& queue, const Json& accepted);

}  // namespace vantrel::desktop
