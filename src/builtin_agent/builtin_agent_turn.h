#pragma once
// The built-in agent's turn as the ACP server sees it: one prompt request
// answered with the hosted model and the project's tools, recording what it
// shows in the session and sending it over the connection. The server runs
// it under its deadline and abandons it on cancel.

#include <functional>
#include <memory>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "builtin_agent/acp_agent_connection.h"
#include "builtin_agent/builtin_session.h"

namespace vantrel::builtin_agent {

// `prompt_request` is the session/prompt params ({"sessionId", "prompt"}).
using BuiltinAgentTurn = std::function<Task<Result<void>>(
    Json prompt_request, std::shared_ptr<BuiltinSession> session, std::shared_ptr<AcpAgentConnection> connection)>;

// The turn of this build: the hosted model loop is not part of it yet.
BuiltinAgentTurn unavailable_builtin_agent_turn();

}  // namespace vantrel::builtin_agent
