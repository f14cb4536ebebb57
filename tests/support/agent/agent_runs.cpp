/*
 * Only the three ids are filled in; the other fields keep the defaults of AgentRun.
 */
#include "tests/support/agent/agent_runs.h"

namespace vantrel::testing {

agent::AgentRun test_agent_run(const std::string& project_id) {
    agent::AgentRun run;
    run.project_id = project_id;
    run.request_id = "r1";
    run.session_id = "s1";
    return run;
}

}  // namespace vantrel::testing
