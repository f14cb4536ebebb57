#include "builtin_agent/builtin_agent_turn.h"

namespace vantrel::builtin_agent {

BuiltinAgentTurn unavailable_builtin_agent_turn() {
    return [](Json, std::shared_ptr<BuiltinSession>, std::shared_ptr<AcpAgentConnection>) -> Task<Result<void>> {
        co_return Error("The built-in agent's turn is not built yet");
    };
}

}  // namespace vantrel::builtin_agent
