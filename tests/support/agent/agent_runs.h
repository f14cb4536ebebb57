#pragma once
// The agent request that tests publish through: request "r1" in session "s1".

#include <string>

#include "agent/agent_run.h"

namespace vantrel::testing {

agent::AgentRun test_agent_run(const std::string& project_id);

}  // namespace vantrel::testing
