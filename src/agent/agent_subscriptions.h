#pragma once
// A window's subscriptions to projects' conversations: the first answer
// (a replay after the cursor the window holds, or the whole state) on its
// channel, then every later message of the project's store, until the
// window unsubscribes, subscribes to the project again or goes away.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "agent/stream_subscriber.h"
#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

inline constexpr std::string_view kTooManySubscriptionsMessage = "此窗口订阅过多，请先取消旧订阅";
inline constexpr std::string_view kForeignSubscriptionMessage = "订阅不属于此窗口";

struct AgentSubscribeRequest {
    std::shared_ptr<const SubscriberWindow> window;
    std::string project_id;
    std::optional<std::uint64_t> after_cursor;
    std::shared_ptr<StreamChannel> channel;
};

// {"subscriptionId", "schemaVersion": 1}. Replaces the window's subscription
// to the same project; refuses a 17th project of one window. Fails, and
// registers nothing, when the job sync, the store or the first send fails.
Task<Result<Json>> agent_subscribe(AgentSubscribeRequest request);

// Ends the window's subscription; an unknown id is no error, another
// window's id is refused and its subscription goes on.
Result<void> agent_unsubscribe(std::string_view window_label, const std::string& subscription_id);

}  // namespace vantrel::agent
