/*
 * Trims the queue of analytics events, builds an upload body from its front and removes what the
 * server accepted. Building the body leaves the queue unchanged, so events that were not accepted
 * stay for a later upload until pruning drops them.
 */
#include "desktop/analytics_queue.h"

#include <algorithm>
#include <limits>

#include "base/analytics_upload_batch.h"
#include "base/json_fields.h"

namespace vantrel::desktop {
namespace {

constexpr __int128 kMaxAheadMicros = 60'000'000;          // 60 s
constexpr __int128 kMaxAgeMicros = 255'600'000'000;       // 71 hours
constexpr std::size_t kMaxQueuedEvents = 200;
constexpr std::size_t kMaxBatchEvents = 10;

// An event exactly 60 s ahead is kept, one exactly 71 hours old is dropped.
bool still_worth_sending(const Json& event, std::int64_t now_micros) {
    const Json& stamp = member_or_null(event, "timestamp_micros");
    if (!stamp.is_number_integer()) return false;
    // Without this test a larger unsigned stamp would turn negative when read as signed.
    if (stamp.is_number_unsigned() &&
        stamp.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return false;
    // In 128 bits neither the sum nor the difference can overflow, even for a stamp at the end of
    // the 64-bit range.
    const __int128 at = stamp.get<std::int64_t>();
    const __int128 now = now_micros;
    return at <= now + kMaxAheadMicros && now - at < kMaxAgeMicros;
}

}  // namespace

void prune_analytics_queue(std::vector<Json>& queue, std::int64_t now_micros) {
    std::erase_if(queue, [now_micros](const Json& event) { return !still_worth_sending(event, now_micros); });
    // Expired events are gone by now and take up no places. Of 230 left, the first 30 are erased,
    // which relies on new events being appended at the back.
    if (queue.size() > kMaxQueuedEvents)
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(queue.size() - kMaxQueuedEvents));
}

Json analytics_upload_body(const Json& identity, const std::vector<Json>& queue) {
    UploadBatchCursor cursor = start_upload_batch(queue, kMaxBatchEvents);
    Json events = Json::array();
    while (std::optional<Json> event = next_upload_event(cursor)) events.push_back(std::move(*event));
    Json body = Json::object();
    body["client_id"] = member_or_null(identity, "client_id");
    body["session_id"] = cursor.session_id;
    body["app_version"] = cursor.app_version;
    body["os"] = "linux";
    body["events"] = std::move(events);
    return body;
}

void remove_accepted_events(std::vector<Json>& queue, const Json& accepted) {
    std::erase_if(queue, [&accepted](const Json& event) {
        const Json& id = member_or_null(event, "event_id");
        return std::any_of(accepted.begin(), accepted.end(), [&id](const Json& one) { return json_values_equal(one, id); });
    });
}

}  // namespace vantrel::desktop
