#pragma once
// Session updates on their way to the client: checked against the
// notification form and sent as session/update, and, during a turn, also
// kept in the session's "updates" for a later replay.

#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "builtin_agent/acp_agent_connection.h"
#include "builtin_agent/builtin_session.h"

namespace vantrel::builtin_agent {

// Sends {"sessionId", "update"} as session/update once it fits the form.
Task<Result<void>> send_session_update(AcpAgentConnection& connection, const std::string& session_id, Json update);

// Stores `update` (a text chunk of the agent joins the agent's text chunk
// stored last) without saving the session, then sends it as received.
Task<Result<void>> record_session_update(AcpAgentConnection& connection, BuiltinSession& session, Json update);

}  // namespace vantrel::builtin_agent
