#pragma once
// What every handler of the built-in agent's ACP connection holds.

#include <chrono>
#include <memory>
#include <string>

#include "builtin_agent/acp_agent_connection.h"
#include "builtin_agent/builtin_agent_turn.h"
#include "builtin_agent/builtin_server_state.h"

namespace vantrel::builtin_agent {

// 100 s less than the client's wait for session/prompt, so that the
// time-out message arrives before the client gives up.
inline constexpr std::chrono::seconds kBuiltinPromptDeadline{3500};

struct BuiltinAgentServerOptions {
    BuiltinAgentTurn turn;
    std::chrono::steady_clock::duration prompt_deadline = kBuiltinPromptDeadline;
};

struct AcpServerContext {
    std::shared_ptr<BuiltinAgentServerState> state;
    std::string project_id;  // the one project this process serves
    std::shared_ptr<AcpAgentConnection> connection;
    BuiltinAgentServerOptions options;
};

}  // namespace vantrel::builtin_agent
