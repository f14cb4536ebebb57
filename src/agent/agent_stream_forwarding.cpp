#include "agent/agent_stream_forwarding.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "agent/agent_snapshot.h"
#include "agent/agent_subscription_registry.h"
#include "agent/stream_job_sync.h"
#include "base/first_to_finish.h"
#include "base/json_fields.h"

namespace vantrel::agent {

namespace {

using Clock = std::chrono::steady_clock;
using Received = BroadcastReceive<Json>;

constexpr std::chrono::milliseconds kTickPeriod{500};

Json stream_error_message(const std::string& text) {
    return Json{{"schemaVersion", 1}, {"type", "stream_error"}, {"message", text}};
}

// False when the channel refused it: the subscription is over.
bool send_message(StreamForwarding& forwarding, const Json& message) {
    const Json& cursor = member_or_null(message, "cursor");
    if (cursor.is_number_unsigned()) forwarding.last_cursor = cursor.get<std::uint64_t>();
    return forwarding.channel->send(to_compact_json(message)).ok();
}

// The window still there and the job records brought into the stream; a
// failed synchronisation is the subscriber's to see, and tried again at the
// next tick. False when the subscription is over.
Task<bool> tick(StreamForwarding& forwarding) {
    if (!forwarding.window->check_open().ok()) co_return false;
    const std::string project_id = forwarding.project_id;
    // Named: GCC 12 destroys a temporary inside a co_await expression twice.
    auto sync = [project_id] { return sync_project_jobs_to_stream(project_id); };
    const Result<void> synced = co_await run_blocking(std::move(sync));
    if (!synced.ok()) co_return send_message(forwarding, stream_error_message(synced.error().message()));
    co_return true;
}

bool covered(const Json& message, std::uint64_t cursor) {
    const Json& value = member_or_null(message, "cursor");
    return value.is_number_unsigned() && value.get<std::uint64_t>() <= cursor;
}

// What the receiver holds after those `cursor` covers: the first message
// past it, a lag, the end, or nothing.
std::optional<Received> skip_covered(BroadcastReceiver<Json>& receiver, std::uint64_t cursor) {
    for (;;) {
        Received next = receiver.try_receive();
        if (const Json* message = std::get_if<Json>(&next); message && covered(*message, cursor)) continue;
        if (std::holds_alternative<BroadcastEmpty>(next)) return std::nullopt;
        return next;
    }
}

Task<bool> handle(StreamForwarding& forwarding, Received& received);

// A subscriber that fell behind starts again from the whole state. What is
// still queued for it up to that state's cursor is dropped before the
// snapshot goes out, so that the broadcaster has its room again at once.
Task<bool> resynchronise(StreamForwarding& forwarding) {
    const std::string project_id = forwarding.project_id;
    // Named: GCC 12 destroys a temporary inside a co_await expression twice.
    auto build = [project_id] { return agent_snapshot(project_id, std::nullopt); };
    Result<Json> snapshot = co_await run_blocking(std::move(build));
    if (!snapshot.ok()) co_return false;
    (*snapshot)["resyncRequired"] = true;
    std::optional<Received> after = skip_covered(forwarding.receiver, (*snapshot)["cursor"].get<std::uint64_t>());
    if (!send_message(forwarding, *snapshot)) co_return false;
    if (!after) co_return true;
    co_return co_await handle(forwarding, *after);
}

// False when the subscription is over.
Task<bool> handle(StreamForwarding& forwarding, Received& received) {
    if (const Json* message = std::get_if<Json>(&received)) {
        if (covered(*message, forwarding.last_cursor)) co_return true;
        co_return send_message(forwarding, *message);
    }
    if (std::holds_alternative<BroadcastLagged>(received)) co_return co_await resynchronise(forwarding);
    co_return !std::holds_alternative<BroadcastClosed>(received);
}

Task<void> receive_into(BroadcastReceiver<Json>& receiver, std::optional<Received>& slot) {
    slot.emplace(co_await receiver.receive());
}

// The next message, or nothing once `deadline` came first. A message
// received while the deadline passed is kept, not lost.
Task<std::optional<Received>> next_message_until(BroadcastReceiver<Json>& receiver, Clock::time_point deadline) {
    Received ready = receiver.try_receive();
    if (!std::holds_alternative<BroadcastEmpty>(ready)) co_return ready;
    std::optional<Received> slot;
    std::vector<Task<void>> waits;
    waits.push_back(receive_into(receiver, slot));
    waits.push_back(sleep_for(deadline - Clock::now()));
    co_await first_to_finish(std::move(waits));
    co_return slot;
}

Task<void> forward_until_over(StreamForwarding& forwarding) {
    // The first tick is at once.
    Clock::time_point next_tick = Clock::now();
    for (;;) {
        if (Clock::now() >= next_tick) {
            if (!co_await tick(forwarding)) co_return;
            next_tick = std::max(next_tick + kTickPeriod, Clock::now());
            continue;
        }
        std::optional<Received> received = co_await next_message_until(forwarding.receiver, next_tick);
        if (received && !co_await handle(forwarding, *received)) co_return;
    }
}

}  // namespace

Task<void> forward_agent_stream(StreamForwarding forwarding) {
    co_await forward_until_over(forwarding);
    const std::string id = forwarding.subscription_id;
    // Waited for on the pool: a subscribe may hold the registry for a while.
    auto remove = [id] { remove_agent_subscription(id); };
    co_await run_blocking(std::move(remove));
}

}  // namespace vantrel::agent
