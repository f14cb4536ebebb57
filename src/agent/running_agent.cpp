#include "agent/running_agent.h"

#include <chrono>
#include <csignal>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/detached.hpp>

#include "agent/agent_kind.h"
#include "base/child_exit.h"
#include "base/first_to_finish.h"
#include "base/json_fields.h"
#include "base/unicode.h"

namespace vantrel::agent {

namespace {

constexpr std::size_t kStderrReadBytes = 8192;
// Enough bytes for 1,500 characters of any UTF-8 text.
constexpr std::size_t kStderrLineKeepBytes = kStderrTailChars * 4;
constexpr auto kStderrSettleTime = std::chrono::milliseconds(250);
// What the agent started gets this long after SIGTERM to end on its own,
// such as a tool server recording its jobs' end.
constexpr auto kGroupStopGrace = std::chrono::milliseconds(500);

std::string cut_tail_line(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text = lossy_utf8(line);
    return std::string(prefix_scalar_values(text, kStderrTailChars));
}

// Each line replaces the tail; a line's bytes past what the tail can show
// are not kept.
Task<void> read_stderr_lines(Pipe pipe, std::shared_ptr<StderrTail> tail, OneShotSender<bool> ended) {
    std::string line;
    std::vector<char> chunk(kStderrReadBytes);
    for (;;) {
        auto [error, count] =
            co_await pipe.async_read_some(asio::buffer(chunk), asio::as_tuple(asio::use_awaitable));
        rethrow_cancellation(error);
        std::string_view bytes(chunk.data(), count);
        while (!bytes.empty()) {
            const auto feed = bytes.find('\n');
            const std::string_view piece = bytes.substr(0, feed);
            if (line.size() < kStderrLineKeepBytes)
                line.append(piece.substr(0, kStderrLineKeepBytes - line.size()));
            if (feed == std::string_view::npos) break;
            tail->replace(cut_tail_line(std::exchange(line, std::string())));
            bytes.remove_prefix(feed + 1);
        }
        if (error) break;
    }
    if (!line.empty()) tail->replace(cut_tail_line(std::move(line)));
    ended.send(true);
}

TaskHandle<void> start_stderr_reader(Pipe pipe, std::shared_ptr<StderrTail> tail, OneShotSender<bool> ended) {
    return spawn_task(read_stderr_lines(std::move(pipe), std::move(tail), std::move(ended)));
}

}  // namespace

void StderrTail::replace(std::string line) {
    const std::lock_guard lock(mutex_);
    text_ = std::move(line);
}

std::string StderrTail::text() const {
    const std::lock_guard lock(mutex_);
    return text_;
}

RunningAgent::RunningAgent(ChildProcess process) : RunningAgent(std::move(process), make_oneshot_channel<bool>()) {}

RunningAgent::RunningAgent(ChildProcess process, std::pair<OneShotSender<bool>, OneShotReceiver<bool>> ended)
    : child(std::move(process)),
      stdout_reader(child.take_stdout()),
      stderr_ended(std::move(ended.second)),
      stderr_reader(start_stderr_reader(child.take_stderr(), stderr_tail, std::move(ended.first))) {
    boost::system::error_code ignored;
    if (child.stdin_pipe().is_open()) child.stdin_pipe().non_blocking(true, ignored);
}

RunningAgent::~RunningAgent() { kill_agent_process_group(child); }

void kill_agent_process_group(ChildProcess& child) {
    if (!child.pid()) return;
    (void)child.signal_group(SIGTERM);
    auto exited = child_has_exited(child);
    if (exited.ok() && !*exited) (void)child.kill();
    // Reaped only after the group's end: until then the group's id cannot
    // be given to another. A runtime that stops first leaves the agent to
    // the last step before exit, which kills the group as well.
    auto stop_group = [](ChildProcess stopped) -> Task<void> {
        co_await sleep_for(kGroupStopGrace);
        (void)stopped.signal_group(SIGKILL);
        (void)co_await stopped.wait();
    };
    asio::co_spawn(runtime_context(), stop_group(std::move(child)), asio::detached);
}

std::string running_agent_key(std::string_view project_id, std::string_view agent_id) {
    std::string key(project_id);
    key += ':';
    key += is_builtin_agent_id(agent_id) ? std::string_view("viz") : agent_id;
    return key;
}

void apply_config_option_update(RunningAgent& agent, const Json& update) {
    if (!string_member_equals(update, "sessionUpdate", "config_option_update")) return;
    const Json* options = json_member(update, "configOptions");
    if (options && options->is_array()) agent.config_options = *options;
}

Task<std::string> settled_stderr_tail(RunningAgent& agent) {
    if (!agent.stderr_ended.ready()) {
        std::vector<Task<void>> waits;
        waits.push_back(agent.stderr_ended.wait_ready());
        waits.push_back(sleep_for(kStderrSettleTime));
        co_await first_to_finish(std::move(waits));
    }
    co_return agent.stderr_tail->text();
}

}  // namespace vantrel::agent
