#pragma once
// The scenario-driven fake ACP agent (tests/agent/fake_acp_agent) started as
// a RunningAgent, and its log read back.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <sys/types.h>

#include "agent/running_agent.h"
#include "base/json.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {

// Starts the fake agent playing `scenario` in its own process group, its log
// written to `log`, in `working_directory` when given.
agent::RunningAgent start_fake_acp_agent(const Json& scenario, const std::filesystem::path& log,
                                         std::optional<std::filesystem::path> working_directory = {});

struct FakeAcpLog {
    std::vector<Json> starts;            // argv, cwd, env and pid of each start
    std::vector<pid_t> spawned;          // the helpers the agents started in their groups
    std::vector<std::string> received;   // every line it got, without its feed, in order
    // The received lines that parse, in order.
    std::vector<Json> messages() const;
    // The received messages with this method.
    std::vector<Json> with_method(const std::string& method) const;
    // Every process the log names: the agents started and their helpers.
    std::vector<pid_t> processes() const;
};

FakeAcpLog read_fake_acp_log(const std::filesystem::path& log);

// A data directory of the test's own in which the Claude adapter is the
// fake agent, without cloud settings from the environment; the fake logs
// to `log_path` and plays the scenario last given to play().
class FakeClaudeHome {
public:
    FakeClaudeHome();
    void play(const Json& scenario);

    TempHome home;
    const std::filesystem::path log_path = home.root() / "fake-acp.log";

private:
    ScopedEnv no_url_{"VANTREL_CLOUD_URL", std::nullopt};
    ScopedEnv no_token_{"VANTREL_CLOUD_TOKEN", std::nullopt};
    ScopedEnv log_{"FAKE_ACP_LOG", log_path.string()};
    std::optional<ScopedEnv> scenario_;
};

}  // namespace vantrel::testing
