/*
 * Holds the process-wide map of subscriptions, which is read and changed under its mutex. A
 * forwarder that ends removes its own record here, and listing copies the fields out, so no caller
 * keeps a reference into the map.
 */
#include "agent/agent_subscription_registry.h"

#include <optional>
#include <utility>

namespace vantrel::agent {

SubscriptionRegistry& subscription_registry() {
    // Never destroyed: forwarders may still end while the process exits.
    static auto* registry = new SubscriptionRegistry();
    return *registry;
}

void remove_agent_subscription(const std::string& subscription_id) {
    SubscriptionRegistry& registry = subscription_registry();
    // Outlives the locked block, so the record and its task handle are destroyed after the mutex
    // is released.
    std::optional<AgentSubscription> removed;
    {
        const std::lock_guard lock(registry.mutex);
        const auto found = registry.records.find(subscription_id);
        if (found == registry.records.end()) return;
        removed.emplace(std::move(found->second));
        registry.records.erase(found);
    }
}

std::vector<SubscriptionSummary> list_agent_subscriptions() {
    SubscriptionRegistry& registry = subscription_registry();
    const std::lock_guard lock(registry.mutex);
    std::vector<SubscriptionSummary> summaries;
    for (const auto& [id, record] : registry.records) summaries.push_back({id, record.window_label, record.project_id});
    return summaries;
}

}  // namespace vantrel::agent
