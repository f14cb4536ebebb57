#include "agent/agent_subscriptions.h"

#include <mutex>
#include <utility>
#include <vector>

#include "agent/agent_snapshot.h"
#include "agent/agent_stream_forwarding.h"
#include "agent/agent_stream_registry.h"
#include "agent/agent_subscription_registry.h"
#include "agent/stream_job_sync.h"
#include "base/json_fields.h"
#include "base/uuid.h"

namespace vantrel::agent {

namespace {

struct FirstAnswer {
    Json message;
    BroadcastReceiver<Json> receiver;
};

// The receiver exists before the answer is built, both under the store's
// lock: every later append reaches the receiver, and what the answer holds
// is known by its cursor.
Result<FirstAnswer> first_answer(const std::string& project_id, std::optional<std::uint64_t> after_cursor) {
    return with_agent_stream(project_id, [&](AgentStreamStore& store) -> Result<FirstAnswer> {
        BroadcastReceiver<Json> receiver = store.broadcaster.subscribe();
        return FirstAnswer{snapshot_or_replay(store, after_cursor), std::move(receiver)};
    });
}

// Removes the window's records of the project, handing them back so that
// their forwarders are aborted once the lock is released.
std::vector<AgentSubscription> take_window_project(SubscriptionRegistry& registry, const std::string& label,
                                                   const std::string& project_id) {
    std::vector<AgentSubscription> taken;
    for (auto it = registry.records.begin(); it != registry.records.end();) {
        if (it->second.window_label == label && it->second.project_id == project_id) {
            taken.push_back(std::move(it->second));
            it = registry.records.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

std::size_t window_records(const SubscriptionRegistry& registry, const std::string& label) {
    std::size_t count = 0;
    for (const auto& [id, record] : registry.records) count += record.window_label == label ? 1 : 0;
    return count;
}

// Blocking, on the pool: the registry is held from the replacement of the
// old subscription to the insertion of the new one.
Result<Json> subscribe_holding_registry(AgentSubscribeRequest request, std::vector<AgentSubscription>& replaced) {
    SubscriptionRegistry& registry = subscription_registry();
    const std::lock_guard lock(registry.mutex);
    const std::string label = request.window->label();
    replaced = take_window_project(registry, label, request.project_id);
    if (window_records(registry, label) >= kMaxWindowSubscriptions) return Error(std::string(kTooManySubscriptionsMessage));
    TRY(sync_project_jobs_to_stream(request.project_id));
    FirstAnswer first = TRY(first_answer(request.project_id, request.after_cursor));
    const Json& cursor = member_or_null(first.message, "cursor");
    const std::uint64_t last_cursor = cursor.is_number_unsigned() ? cursor.get<std::uint64_t>() : 0;
    TRY(request.channel->send(to_compact_json(first.message)));
    std::string id = new_uuid_v4();
    StreamForwarding forwarding{.window = request.window,
                                .project_id = request.project_id,
                                .subscription_id = id,
                                .channel = std::move(request.channel),
                                .receiver = std::move(first.receiver),
                                .last_cursor = last_cursor};
    registry.records.emplace(id, AgentSubscription{.window_label = label,
                                                   .project_id = std::move(request.project_id),
                                                   .forwarder = spawn_task(forward_agent_stream(std::move(forwarding)))});
    Json answer = Json::object();
    answer["subscriptionId"] = std::move(id);
    answer["schemaVersion"] = 1;
    return answer;
}

}  // namespace

Task<Result<Json>> agent_subscribe(AgentSubscribeRequest request) {
    // Named: GCC 12 destroys a temporary inside a co_await expression twice.
    auto subscribe = [request = std::move(request)]() mutable {
        std::vector<AgentSubscription> replaced;  // aborted here, after the lock
        return subscribe_holding_registry(std::move(request), replaced);
    };
    co_return co_await run_blocking(std::move(subscribe));
}

Result<void> agent_unsubscribe(std::string_view window_label, const std::string& subscription_id) {
    SubscriptionRegistry& registry = subscription_registry();
    std::optional<AgentSubscription> removed;  // its forwarder is aborted after the lock
    const std::lock_guard lock(registry.mutex);
    const auto found = registry.records.find(subscription_id);
    if (found == registry.records.end()) return ok();
    if (found->second.window_label != window_label) return Error(std::string(kForeignSubscriptionMessage));
    removed.emplace(std::move(found->second));
    registry.records.erase(found);
    return ok();
}

}  // namespace vantrel::agent
