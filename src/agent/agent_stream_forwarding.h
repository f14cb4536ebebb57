#pragma once
// The task behind one subscription: every message the project's store
// broadcasts after the first answer, sent on the subscriber's channel in
// order, with the project's job records kept up to date while it lives.

#include <cstdint>
#include <memory>
#include <string>

#include "agent/stream_subscriber.h"
#include "base/broadcast_channel.h"
#include "base/json.h"
#include "base/runtime.h"

namespace vantrel::agent {

struct StreamForwarding {
    std::shared_ptr<const SubscriberWindow> window;
    std::string project_id;
    std::string subscription_id;
    std::shared_ptr<StreamChannel> channel;
    BroadcastReceiver<Json> receiver;
    // Cursor of the last message sent: nothing at or below it is sent again.
    std::uint64_t last_cursor = 0;
};

// Runs until the window is gone, a send fails, a resync snapshot cannot be
// built or the store's broadcaster is gone, then removes its own record from
// the subscription registry. An aborted task ends at its next wait and
// leaves the registry alone (whoever aborted it removed the record).
Task<void> forward_agent_stream(StreamForwarding forwarding);

}  // namespace vantrel::agent
