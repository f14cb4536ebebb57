#pragma once
// The built-in agent's turn as the ACP server sees it: one prompt request
// answered with the hosted model and the project's tools, recording what it
// shows in the session and sending it over the connection. The server runs
// it under its deadline and abandons it on cancel: wherever the turn waits,
// dropping it closes the tool server's connection and kills the child.
//
// A turn that fails before the session is prepared leaves the session as it
// was; from then on the pending record stays in the session until a final
// result replaces it, so the next turn can report what this one did.

#include <functional>
#include <memory>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "builtin_agent/acp_agent_connection.h"
#include "builtin_agent/builtin_session.h"
#include "builtin_agent/builtin_tool_server.h"

namespace vantrel::builtin_agent {

// `prompt_request` is the session/prompt params ({"sessionId", "prompt"}).
using BuiltinAgentTurn = std::function<Task<Result<void>>(
    Json prompt_request, std::shared_ptr<BuiltinSession> session, std::shared_ptr<AcpAgentConnection> connection)>;

struct BuiltinTurnOptions {
    ToolServerSettings tool_server;
    int max_rounds = 20;
};

Task<Result<void>> run_builtin_agent_turn(Json prompt_request, std::shared_ptr<BuiltinSession> session,
                                          std::shared_ptr<AcpAgentConnection> connection,
                                          BuiltinTurnOptions options = {});

// run_builtin_agent_turn with these options, as the server takes it.
BuiltinAgentTurn builtin_agent_turn(BuiltinTurnOptions options = {});

}  // namespace vantrel::builtin_agent
