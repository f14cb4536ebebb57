/*
 * Hands the fake agent a scenario and a log path through environment variables, then turns the log
 * it leaves into records a test can query. start_fake_acp_agent spawns the program directly, while
 * FakeClaudeHome overrides the same variables for the test itself and names the program in
 * settings.json, so that the code being tested launches it. Either way read_fake_acp_log takes a
 * snapshot of the file, and the FakeAcpLog queries work on that snapshot.
 */
#include "tests/support/agent/fake_acp_agent.h"

#include <sstream>

#include "base/json_fields.h"
#include "base/process.h"
#include "base/runtime.h"
#include "online/cloud_credentials.h"
#include "tests/support/built_programs.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {

agent::RunningAgent start_fake_acp_agent(const Json& scenario, const std::filesystem::path& log,
                                         std::optional<std::filesystem::path> working_directory) {
    ProcessSpec spec;
    spec.program = kFakeAcpAgentProgram;
    spec.working_directory = std::move(working_directory);
    spec.environment = {{"FAKE_ACP_SCENARIO", to_compact_json(scenario)}, {"FAKE_ACP_LOG", log.string()}};
    spec.stdin_mode = StreamMode::pipe;
    spec.new_process_group = true;
    return agent::RunningAgent(MUST(ChildProcess::spawn(runtime_context().get_executor(), spec)));
}

std::vector<Json> FakeAcpLog::messages() const {
    std::vector<Json> parsed;
    for (const std::string& line : received)
        if (auto message = parse_json(line); message.ok()) parsed.push_back(std::move(*message));
    return parsed;
}

std::vector<Json> FakeAcpLog::with_method(const std::string& method) const {
    std::vector<Json> found;
    // messages() returns freshly parsed values, so moving out of them leaves the log itself
    // unchanged.
    for (Json& message : messages())
        if (string_member_equals(message, "method", method)) found.push_back(std::move(message));
    return found;
}

std::vector<pid_t> FakeAcpLog::processes() const {
    std::vector<pid_t> pids = spawned;
    for (const Json& start : starts) pids.push_back(start["pid"].get<pid_t>());
    return pids;
}

// Sorts the log's lines by the member they carry: a string "received" first, then "spawned", and
// anything else that parses counts as a start. A line {"spawned":41} adds 41 to spawned. Lines
// that do not parse are skipped, such as a last one still being written.
FakeAcpLog read_fake_acp_log(const std::filesystem::path& log) {
    FakeAcpLog read;
    std::istringstream lines(read_text(log));
    for (std::string line; std::getline(lines, line);) {
        auto record = parse_json(line);
        if (!record.ok()) continue;
        if (const std::string* received = json_string_member(*record, "received")) read.received.push_back(*received);
        else if (const Json* spawned = json_member(*record, "spawned")) read.spawned.push_back(spawned->get<pid_t>());
        else read.starts.push_back(std::move(*record));
    }
    return read;
}

FakeClaudeHome::FakeClaudeHome() {
    // The members' environment overrides are already in place when this body runs, so a login
    // looked up after this is not one cached under the earlier settings.
    online::forget_cached_logins();
    std::filesystem::create_directories(home.data_dir());
    write_text(home.data_dir() / "settings.json", R"({"claudeAcpPath":")" + std::string(kFakeAcpAgentProgram) + R"("})");
}

void FakeClaudeHome::play(const Json& scenario) {
    scenario_.reset();
    scenario_.emplace("FAKE_ACP_SCENARIO", to_compact_json(scenario));
}

}  // namespace vantrel::testing
