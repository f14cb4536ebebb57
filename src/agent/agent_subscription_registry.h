#pragma once
// The subscriptions of every window of the process, by subscription id.
// One blocking mutex guards the map: agent_subscribe holds it for its whole
// run (job sync, store step, first send) on the blocking pool and takes the
// store registry's lock inside it, never the other way round; everyone else
// takes it briefly.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/runtime.h"

namespace vantrel::agent {

inline constexpr std::size_t kMaxWindowSubscriptions = 16;

struct AgentSubscription {
    std::string window_label;
    std::string project_id;
    // Dropping it aborts the forwarding task.
    TaskHandle<void> forwarder;
};

struct SubscriptionRegistry {
    std::mutex mutex;
    std::map<std::string, AgentSubscription> records;
};

// Created on first use, never destroyed.
SubscriptionRegistry& subscription_registry();

// Removes the record of `subscription_id` if it is still there. Blocking.
void remove_agent_subscription(const std::string& subscription_id);

struct SubscriptionSummary {
    std::string id;
    std::string window_label;
    std::string project_id;
};

// The records as they stand, ordered by id.
std::vector<SubscriptionSummary> list_agent_subscriptions();

}  // namespace vantrel::agent
