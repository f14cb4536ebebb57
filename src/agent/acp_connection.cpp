/*
 * Writes messages to the agent one line at a time, then serves its output in a loop that does one
 * thing per turn and sleeps when nothing is ready. Requests, permission replies, refusals and the
 * cancel notice all pass through write_line, whose give-up task decides how long a full pipe may
 * hold them. The readers share agent.line_buffer; the writers share agent.connection_broken, which
 * is set here and never cleared. AcpRequestLoop::run must be followed by close, whatever its
 * outcome, to settle permission requests still open.
 */
#include "agent/acp_connection.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>

#include "agent/acp_response.h"
#include "agent/acp_update_description.h"
#include "agent/permission_steps.h"
#include "base/first_to_finish.h"
#include "base/json_fields.h"
#include "base/jsonrpc.h"

namespace vantrel::agent {

namespace {

using Clock = std::chrono::steady_clock;
// What ends a write that cannot go on (the agent reads nothing); empty:
// nothing does.
using GiveUp = std::function<Task<void>()>;

// Giving up is not an Error, so callers can tell a stop from a failed pipe.
enum class Written { all, gave_up };

// Compact JSON escapes line feeds inside strings, so the one added here is the only raw one and
// marks the message's end.
std::string serialized(const Json& message) {
    std::string line = to_compact_json(message);
    line += '\n';
    return line;
}

// The moment is fixed here, not per write: writes sharing one GiveUp share one time limit.
GiveUp give_up_at(Clock::time_point when) {
    return [when] { return sleep_until(when); };
}

Task<void> wait_writable(Pipe& pipe) {
    // as_tuple returns a failed wait's error instead of throwing it, so the wait simply ends and
    // write_some runs again.
    auto [error] = co_await pipe.async_wait(Pipe::wait_write, asio::as_tuple(asio::use_awaitable));
    (void)error;  // the next write reports what went wrong
}

// Writes every byte of `bytes` unless `give_up` ends first while the agent
// takes nothing. A line left half written breaks the connection.
Task<Result<Written>> write_line(RunningAgent& agent, std::string bytes, const GiveUp& give_up) {
    // After a cut line the next message would be glued to the fragment and neither could be
    // parsed.
    if (agent.connection_broken) co_return Error(kAgentStoppedMessage);
    Pipe& pipe = agent.stdin_writer();
    std::size_t done = 0;
    while (done < bytes.size()) {
        boost::system::error_code error;
        // The pipe may take only part: of 10,000 bytes it may accept 4,096, and the next turn
        // offers 5,904 from offset 4,096. The pipe must be non-blocking, since would_block is what
        // leads to the wait below.
        done += pipe.write_some(asio::buffer(bytes.data() + done, bytes.size() - done), error);
        if (!error || error == asio::error::interrupted) continue;
        if (error != asio::error::would_block && error != asio::error::try_again) {
            // With nothing written the agent has seen no fragment, so the connection stays usable.
            if (done > 0) agent.connection_broken = true;
            co_return Error(error.message());
        }
        std::vector<Task<void>> waits;
        waits.push_back(wait_writable(pipe));
        if (give_up) waits.push_back(give_up());
        // Index 1 is the give-up task, pushed second. Without one the list has only index 0 and
        // this branch is never taken.
        if (co_await first_to_finish(std::move(waits)) == 1) {
            if (done > 0) agent.connection_broken = true;
            co_return Written::gave_up;
        }
    }
    co_return Written::all;
}

// A writer of whole messages for the permission steps; a write given up
// fails as the stop it was given up for.
AcpLineWriter line_writer(RunningAgent& agent, GiveUp give_up) {
    // The captures live in the writer object, not in the coroutine, so the writer must outlive
    // every write it starts, and the agent must outlive the writer.
    return [&agent, give_up = std::move(give_up)](const Json& message) -> Task<Result<void>> {
        auto written = co_await write_line(agent, serialized(message), give_up);
        if (!written.ok()) co_return std::move(written).error();
        if (*written == Written::gave_up) co_return Error(kAgentStoppedMessage);
        co_return Result<void>();
    };
}

// A notification carries no id and gets no reply; the drain after it waits for the response to the
// original request instead.
Json cancel_notification(const std::string& session_id) {
    Json params = Json::object();
    params["sessionId"] = session_id;
    return make_jsonrpc_notification("session/cancel", std::move(params));
}

bool has_method(const Json& message, std::string_view method) { return string_member_equals(message, "method", method); }

// The "update" of a session/update for the agent's own session, or null.
const Json* own_session_update(const RunningAgent& agent, const Json& message) {
    if (!has_method(message, "session/update")) return nullptr;
    const Json& params = member_or_null(message, "params");
    if (!string_member_equals(params, "sessionId", agent.session_id)) return nullptr;
    // The pointer leads into `message` and is valid only as long as it. When "update" is absent it
    // points at a JSON null and is not nullptr.
    return &member_or_null(params, "update");
}

// The end of standard output gives no reason, so the stderr text is awaited before the error is
// built.
Task<Error> early_exit(RunningAgent& agent) {
    const std::string tail = co_await settled_stderr_tail(agent);
    co_return Error("ACP 进程提前退出：" + tail);
}

// Used where a bad line ends the call; drain_after_cancel calls parse_json itself and skips such
// lines.
Result<Json> parsed_line(const std::string& line) {
    auto parsed = parse_json(line);
    if (!parsed.ok()) return std::move(parsed).error().wrap("ACP 输出不是合法 JSON");
    return parsed;
}

// The state of one request's message loop.
class AcpRequestLoop {
public:
    // writer_ keeps `this`, so a loop must not be copied or moved. deadline_ reads method_, which
    // is safe to do only while method_ is declared before it.
    AcpRequestLoop(RunningAgent& agent, std::string method, std::uint64_t id, AgentRun& run, CancelReceiver cancel,
                   AcpTimings timings)
        : agent_(agent),
          method_(std::move(method)),
          id_(id),
          run_(run),
          cancel_(std::move(cancel)),
          timings_(timings),
          deadline_(Clock::now() + (method_ == "session/prompt" ? timings.prompt_deadline : timings.request_deadline)),
          writer_(line_writer(agent, [this] { return cancel_.wait(); })) {}

    Task<Result<Json>> run() {
        for (;;) {
            if (cancel_.woken()) co_return co_await cancel_request();
            if (Clock::now() >= deadline_) co_return Error("ACP " + method_ + " 超时，请检查 Agent 登录和连接");
            if (LoopPermission* answered = first_answered()) {
                // Copied because `answered` points into pending_, which is handed over as a whole
                // below.
                const std::string token = answered->token;
                // An empty take() and an answer without an option both become nullopt.
                std::optional<std::string> option = answered->answer.take().value_or(std::nullopt);
                auto delivered = co_await deliver_permission_answer(run_, pending_, token, std::move(option), writer_);
                if (!delivered.ok()) co_return std::move(delivered).error();
                continue;
            }
            std::string line;
            auto state = agent_.stdout_reader.poll_line(agent_.line_buffer, line);
            if (!state.ok()) co_return std::move(state).error();
            if (*state == OutputState::ended) co_return co_await early_exit(agent_);
            if (*state == OutputState::line) {
                std::optional<Result<Json>> outcome = co_await handle_line(line);
                if (outcome) co_return std::move(*outcome);
                // One line per turn: a talkative agent cannot keep cancel or the deadline from
                // being looked at.
                continue;
            }
            co_await wait_for_wake_up();
        }
    }

    // Every permission request still open is answered "cancelled".
    Task<void> close() { co_await end_pending_permissions(run_, pending_, writer_); }

private:
    // Goes by list order, not by which answer came first. The pointer holds only until pending_
    // changes.
    LoopPermission* first_answered() {
        for (LoopPermission& entry : pending_)
            if (entry.answer.ready()) return &entry;
        return nullptr;
    }

    // Which wait ended is ignored, because run() checks everything again from the top.
    Task<void> wait_for_wake_up() {
        std::vector<Task<void>> waits;
        waits.push_back(cancel_.wait());
        waits.push_back(sleep_until(deadline_));
        for (LoopPermission& entry : pending_) waits.push_back(entry.answer.wait_ready());
        waits.push_back(agent_.stdout_reader.wait_readable());
        co_await first_to_finish(std::move(waits));
    }

    // Nothing while the request goes on, else its outcome.
    Task<std::optional<Result<Json>>> handle_line(const std::string& line) {
        auto parsed = parsed_line(line);
        // A filled optional ends the request, even when it holds an error; only nullopt keeps the
        // loop going.
        if (!parsed.ok()) co_return Result<Json>(std::move(parsed).error());
        const Json message = std::move(*parsed);
        if (is_acp_response_to(message, id_)) co_return acp_response_outcome(message);
        if (has_method(message, "session/update")) {
            co_await handle_update(message);
            co_return std::nullopt;
        }
        // Must come before the general refusal below, since a permission request also has an id
        // and a method and would be refused there.
        if (has_method(message, "session/request_permission")) {
            auto accepted =
                co_await accept_permission_request(run_, pending_, message, agent_.session_id, method_, writer_);
            if (!accepted.ok()) co_return Result<Json>(std::move(accepted).error());
            co_return std::nullopt;
        }
        // Only a message with both expects a reply. Other notifications and responses to other ids
        // fall through and are dropped.
        if (json_member(message, "id") && json_member(message, "method")) {
            const Json refusal = make_jsonrpc_error(message["id"], -32601, "Client capability not supported");
            auto written = co_await writer_(refusal);
            if (!written.ok()) co_return Result<Json>(std::move(written).error());
        }
        co_return std::nullopt;
    }

    Task<void> handle_update(const Json& message) {
        const Json* update = own_session_update(agent_, message);
        if (!update) co_return;
        // Applied for every method, before the checks below that decide whether the run hears of
        // it.
        apply_config_option_update(agent_, *update);
        if (method_ != "session/load" && method_ != "session/prompt") co_return;
        const bool option_update = string_member_equals(*update, "sessionUpdate", "config_option_update");
        if (run_.replaying && option_update) co_return;
        // A quiet load also keeps the raw update, except configuration changes, which were already
        // applied above.
        if (method_ == "session/load" && run_.quiet && !option_update) agent_.replay_queue.push_back(*update);
        Json described = *update;
        co_await describe_acp_update(run_, std::move(described));
    }

    // writer_ gives up once cancel is set, which has already happened here, so these writes need a
    // time limit of their own.
    Task<Result<Json>> cancel_request() {
        // Writes are bounded too: the agent may have stopped reading.
        AcpLineWriter bounded = line_writer(agent_, give_up_at(Clock::now() + timings_.cancel_drain));
        auto cancelled = co_await cancel_pending_permissions(run_, pending_, bounded);
        if (!cancelled.ok()) co_return std::move(cancelled).error();
        // The result of this write is ignored, as the request ends with the stop message either
        // way.
        const Json notification = cancel_notification(agent_.session_id);
        (void)co_await bounded(notification);
        co_await drain_after_cancel();
        co_return Error(kAgentStoppedMessage);
    }

    // The agent's last words, until the response, the end or the drain time.
    Task<void> drain_after_cancel() {
        // A fresh limit, apart from that of the writes before: with the default 1,200 ms each,
        // both together can take about 2.4 s.
        const Clock::time_point until = Clock::now() + timings_.cancel_drain;
        AcpLineWriter bounded = line_writer(agent_, give_up_at(until));
        while (Clock::now() < until) {
            std::string line;
            auto state = agent_.stdout_reader.poll_line(agent_.line_buffer, line);
            // A failed or ended output just stops the reading; the caller's outcome is already
            // decided.
            if (!state.ok() || *state == OutputState::ended) co_return;
            if (*state == OutputState::waiting) {
                std::vector<Task<void>> waits;
                waits.push_back(agent_.stdout_reader.wait_readable());
                waits.push_back(sleep_until(until));
                if (co_await first_to_finish(std::move(waits)) == 1) co_return;
                continue;
            }
            auto parsed = parse_json(line);
            if (!parsed.ok()) continue;
            const Json message = std::move(*parsed);
            if (is_acp_response_to(message, id_)) co_return;
            if (const Json* update = own_session_update(agent_, message)) {
                apply_config_option_update(agent_, *update);
                Json described = *update;
                co_await describe_acp_update(run_, std::move(described));
            } else if (has_method(message, "session/request_permission")) {
                // Answered at once and never added to pending_, because the run is stopping and no
                // user answer will be awaited.
                const Json reply = cancelled_permission_reply(member_or_null(message, "id"));
                (void)co_await bounded(reply);
            }
        }
    }

    RunningAgent& agent_;
    std::string method_;
    std::uint64_t id_;
    AgentRun& run_;
    CancelReceiver cancel_;
    AcpTimings timings_;
    // Set once at construction: by default 3,600 s for "session/prompt" and 60 s for other
    // methods.
    Clock::time_point deadline_;
    // Requests waiting for the user's answer; run() wakes on them, and close() settles what is
    // left.
    LoopPermissions pending_;
    AcpLineWriter writer_;
};

}  // namespace

Task<Result<void>> send_acp_message(RunningAgent& agent, Json message) {
    // Empty, so the write waits as long as the agent takes nothing, and only a pipe error ends it
    // early.
    const GiveUp never;
    auto written = co_await write_line(agent, serialized(message), never);
    if (!written.ok()) co_return std::move(written).error();
    co_return Result<void>();
}

Task<Result<Json>> acp_request(RunningAgent& agent, std::string method, Json params, AgentRun& run,
                               CancelReceiver cancel, AcpTimings timings) {
    // Each request gets a new number, so a late response to an earlier one does not match and is
    // dropped.
    const std::uint64_t id = ++agent.request_counter;
    const Json request = make_jsonrpc_request(id, method, std::move(params));
    // Captures a copy, since `cancel` itself is moved into the loop later.
    const GiveUp on_cancel = [cancel] { return cancel.wait(); };
    auto written = co_await write_line(agent, serialized(request), on_cancel);
    if (!written.ok()) co_return std::move(written).error();
    if (*written == Written::gave_up) co_return Error(kAgentStoppedMessage);
    // The deadline starts now, once the request is out.
    AcpRequestLoop loop(agent, std::move(method), id, run, std::move(cancel), timings);
    // Kept until close() has run, so that failures settle open permissions as well.
    Result<Json> outcome = co_await loop.run();
    co_await loop.close();
    co_return outcome;
}

Task<Result<void>> drain_agent_updates(RunningAgent& agent, AcpTimings timings) {
    const Clock::time_point until = Clock::now() + timings.update_drain;
    for (;;) {
        std::string line;
        auto state = agent.stdout_reader.poll_line(agent.line_buffer, line);
        if (!state.ok()) co_return std::move(state).error();
        if (*state == OutputState::ended) co_return co_await early_exit(agent);
        if (*state == OutputState::line) {
            auto parsed = parsed_line(line);
            if (!parsed.ok()) co_return std::move(parsed).error();
            if (const Json* update = own_session_update(agent, *parsed)) apply_config_option_update(agent, *update);
            co_return Result<void>();
        }
        // Checked after the poll, so a line already waiting is taken even with a drain time of
        // zero. Silence counts as success.
        if (Clock::now() >= until) co_return Result<void>();
        std::vector<Task<void>> waits;
        waits.push_back(agent.stdout_reader.wait_readable());
        waits.push_back(sleep_until(until));
        if (co_await first_to_finish(std::move(waits)) == 1) co_return Result<void>();
    }
}

}  // namespace vantrel::agent
