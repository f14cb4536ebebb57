#pragma once
// The two commands that attach a window's channel to a project's agent event
// stream and detach it again, over the agent subsystem's subscriptions: the
// page's channel and the window are the shell's, through the app handle.

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::desktop {

struct AgentSubscribeRequest {
    std::string window_label;
    std::string project_id;
    std::optional<std::uint64_t> after_cursor;
    std::uint64_t channel = 0;  // the page's channel for the stream messages
};

// {subscriptionId, schemaVersion 1}.
Task<Result<Json>> subscribe_agent_stream(AgentSubscribeRequest request);
// Null, also for an unknown id.
Result<Json> unsubscribe_agent_stream(const std::string& window_label, const std::string& subscription_id);

}  // namespace vantrel::desktop
