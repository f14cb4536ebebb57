#pragma once
// An external agent process kept between requests, with its ACP connection:
// the pipes, the line being received, the request counter, the session and
// the configuration options the agent last reported. It has exactly one
// holder at a time, so its fields need no lock; only the stderr tail is
// shared, with the task that keeps it current.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "agent/agent_output.h"
#include "base/json.h"
#include "base/line_splitter.h"
#include "base/oneshot_channel.h"
#include "base/process.h"
#include "base/runtime.h"

namespace vantrel::agent {

inline constexpr std::size_t kMaxAcpLineBytes = 8'388'608;
inline constexpr std::size_t kStderrTailChars = 1'500;

// The agent's last standard-error line, cut to its first 1,500 characters.
class StderrTail {
public:
    void replace(std::string line);
    std::string text() const;

private:
    mutable std::mutex mutex_;
    std::string text_;
};

struct RunningAgent {
    // Takes the child's piped streams (all three must be pipes) and starts
    // the task that reads its standard error for the tail.
    explicit RunningAgent(ChildProcess process);
    RunningAgent(RunningAgent&&) noexcept = default;
    // Dropping the record stops the agent (kill_agent_process_group).
    ~RunningAgent();

    ChildProcess child;
    Pipe& stdin_writer() noexcept { return child.stdin_pipe(); }
    AgentOutput stdout_reader;
    std::shared_ptr<StderrTail> stderr_tail = std::make_shared<StderrTail>();
    // Ready once the stderr reader has ended (end of stream or read error).
    OneShotReceiver<bool> stderr_ended;
    std::string session_id;
    Json config_options = Json::array();
    std::uint64_t request_counter = 0;
    // The line being received; it outlives requests, so that a line half
    // read when one request ends is completed by the next read.
    LineSplitter line_buffer{kMaxAcpLineBytes, "ACP 消息过大"};
    // session/update payloads collected during a quiet session/load.
    std::deque<Json> replay_queue;
    std::optional<std::string> instructions_fingerprint;
    bool new_session = false;
    // A message was only partly written when its write was given up: the
    // agent would read the next message glued to it, so the holder drops
    // this agent instead of using it again.
    bool connection_broken = false;
    // Aborted when the record is dropped (declared last: it goes first).
    TaskHandle<void> stderr_reader;

private:
    RunningAgent(ChildProcess process, std::pair<OneShotSender<bool>, OneShotReceiver<bool>> ended);
};

// SIGTERM to the agent's process group (what it started, such as its tool
// server), then SIGKILL to the agent itself while it still runs. Nothing
// waits: a runtime task gives the group a short grace, kills what is left
// of it (SIGKILL) and only then collects the agent's exit status, so that
// the group's id names nobody else until then. A helper that outlives its
// wrapper goes too.
void kill_agent_process_group(ChildProcess& child);

// The registry key and turn-lock key: the project id, ":" and the agent id,
// with the built-in agent's aliases as "viz".
std::string running_agent_key(std::string_view project_id, std::string_view agent_id);

// A "config_option_update" whose "configOptions" is an array replaces the
// agent's options; any other update changes nothing.
void apply_config_option_update(RunningAgent& agent, const Json& update);

// The stderr tail once the agent's output has ended: the reader is given a
// moment to take the agent's last words, which may come after its output.
Task<std::string> settled_stderr_tail(RunningAgent& agent);

}  // namespace vantrel::agent
