#pragma once
// What the command line needs of the agent subsystems. "agent status" prints
// the agent catalogue, "agent snapshot <project> [cursor]" the project's
// conversation and "agent <agent> <project> <message>" runs one turn.

#include <string>
#include <vector>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::cli {

// The legacy words "agent …" and "acp".
Task<Result<void>> run_agent_command(const std::vector<std::string>& words);
// The words "agent <agent> <project> <message>" (or a part of them): one turn.
bool is_agent_turn_command(const std::vector<std::string>& words);
Task<Result<void>> run_acp_command();

}  // namespace vantrel::cli
