#pragma once
// The form an ACP (version 1) session/update notification must have before
// it is sent: {"sessionId", "update"}, the update one of the protocol's
// kinds with the members that kind requires. Extra members are allowed, as
// the protocol's schema allows them.

#include "base/json.h"
#include "base/result.h"

namespace vantrel::builtin_agent {

// Nothing when `notification` fits; else what does not fit.
Result<void> check_session_notification(const Json& notification);

}  // namespace vantrel::builtin_agent
