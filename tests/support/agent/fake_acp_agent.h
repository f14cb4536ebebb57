#pragma once
// The scenario-driven fake ACP agent (tests/agent/fake_acp_agent) started as
// a RunningAgent, and its log read back.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agent/running_agent.h"
#include "base/json.h"

namespace vantrel::testing {

// Starts the fake agent playing `scenario` in its own process group, its log
// written to `log`, in `working_directory` when given.
agent::RunningAgent start_fake_acp_agent(const Json& scenario, const std::filesystem::path& log,
                                         std::optional<std::filesystem::path> working_directory = {});

struct FakeAcpLog {
    std::vector<Json> starts;            // argv, cwd and env of each start
    std::vector<std::string> received;   // every line it got, without its feed, in order
    // The received lines that parse, in order.
    std::vector<Json> messages() const;
    // The received messages with this method.
    std::vector<Json> with_method(const std::string& method) const;
};

FakeAcpLog read_fake_acp_log(const std::filesystem::path& log);

}  // namespace vantrel::testing
