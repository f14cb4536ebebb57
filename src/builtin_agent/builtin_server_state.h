#pragma once
// What the handlers of one built-in agent connection share: the current
// session and the running prompt request, behind the state lock. The state
// lock is always taken before a session's lock, never after.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/cancel_signal.h"
#include "builtin_agent/builtin_session.h"

namespace vantrel::builtin_agent {

struct ActiveRequest {
    std::shared_ptr<const std::string> session_id;
    CancelSender cancel;  // raised by session/cancel
};

struct BuiltinAgentServerState {
    std::mutex mutex;
    std::shared_ptr<BuiltinSession> session;  // none before the first session/new or session/load
    std::optional<ActiveRequest> active;      // none while idle
};

}  // namespace vantrel::builtin_agent
