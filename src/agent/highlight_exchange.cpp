/*
 * Sends one JSON-RPC request to an agent process and reads its output line by line until the
 * matching response, the deadline, a failure or the end of the process. Other lines met on the way
 * are served at once: message chunks feed the reply, and requests from the agent get an answer so
 * that it need not wait for one. The request counter and line buffer belong to the agent and the
 * reply to the exchange, so all three carry over from one request to the next.
 */
#include "agent/highlight_exchange.h"

#include <optional>
#include <utility>
#include <vector>

#include "agent/acp_connection.h"
#include "agent/acp_response.h"
#include "agent/acp_update_description.h"
#include "agent/permission_steps.h"
#include "base/first_to_finish.h"
#include "base/json_fields.h"
#include "base/jsonrpc.h"

namespace vantrel::agent {

namespace {

using Clock = std::chrono::steady_clock;

// The pointer leads into `message` and is valid only as long as that is. Null stands for another
// kind of update or a chunk without text.
const std::string* message_chunk_text(const Json& message) {
    const Json& update = member_or_null(member_or_null(message, "params"), "update");
    if (!string_member_equals(update, "sessionUpdate", "agent_message_chunk")) return nullptr;
    return json_string_member(member_or_null(update, "content"), "text");
}

// One request's wait for its response.
class HighlightRequest {
public:
    HighlightRequest(RunningAgent& agent, std::string method, std::uint64_t id, Clock::time_point deadline,
                     std::string& reply)
        : agent_(agent), method_(std::move(method)), id_(id), deadline_(deadline), reply_(reply) {}

    Task<Result<Json>> run(Json params) {
        auto sent = co_await write(make_jsonrpc_request(id_, method_, std::move(params)));
        if (!sent.ok()) co_return std::move(sent).error();
        for (;;) {
            // Checked before each line, so an agent that keeps writing cannot put off the
            // deadline.
            if (Clock::now() >= deadline_) co_return timed_out();
            std::string line;
            auto state = agent_.stdout_reader.poll_line(agent_.line_buffer, line);
            if (!state.ok()) co_return std::move(state).error();
            if (*state == OutputState::ended) {
                const std::string tail = co_await settled_stderr_tail(agent_);
                co_return Error("ACP 进程提前退出：" + tail);
            }
            if (*state == OutputState::waiting) {
                // Which of the two waits ended does not matter: the loop starts over, and the
                // clock and the next poll decide.
                std::vector<Task<void>> waits;
                waits.push_back(agent_.stdout_reader.wait_readable());
                waits.push_back(sleep_until(deadline_));
                co_await first_to_finish(std::move(waits));
                continue;
            }
            auto parsed = parse_json(line);
            if (!parsed.ok()) co_return std::move(parsed).error().wrap("ACP 输出不是合法 JSON");
            // A response to another id, such as a late one to a request already given up, is no
            // match; it goes to serve(), which ignores it for lack of a "method".
            if (is_acp_response_to(*parsed, id_)) co_return acp_response_outcome(*parsed);
            auto served = co_await serve(*parsed);
            if (!served.ok()) co_return std::move(served).error();
        }
    }

private:
    Error timed_out() const { return Error("ACP " + method_ + " 超时，请检查 Agent 登录和连接"); }

    // A write that the agent does not take before the deadline is given up.
    Task<Result<void>> write(Json message) {
        // Stays empty when the deadline wins, which is how a timeout is told from a write that
        // ended with an error.
        std::optional<Result<void>> written;
        // The lambda captures nothing: parameters are kept in the coroutine's frame, whereas
        // captures would live only as long as the closure.
        auto send = [](RunningAgent& agent, Json message, std::optional<Result<void>>& written) -> Task<void> {
            written = co_await send_acp_message(agent, std::move(message));
        };
        std::vector<Task<void>> waits;
        waits.push_back(send(agent_, std::move(message), written));
        waits.push_back(sleep_until(deadline_));
        co_await first_to_finish(std::move(waits));
        if (!written) co_return timed_out();
        co_return std::move(*written);
    }

    // What the agent sends besides the response.
    Task<Result<void>> serve(const Json& message) {
        if (string_member_equals(message, "method", "session/update")) {
            const std::string* text = message_chunk_text(message);
            // The size is tested before the append, so a chunk is taken whole or not at all. With
            // a limit of 511,999, a 100-byte chunk arriving at 511,990 makes 512,090 bytes, and
            // later chunks are dropped.
            if (text && method_ == "session/prompt" && reply_.size() <= kMaxReplyBytes) reply_ += *text;
            co_return Result<void>();
        }
        const Json* id = json_member(message, "id");
        // Without an "id" it is a notification, without a "method" a response; neither may be
        // answered.
        if (!id || !json_member(message, "method")) co_return Result<void>();
        if (string_member_equals(message, "method", "session/request_permission"))
            co_return co_await write(cancelled_permission_reply(*id));
        co_return co_await write(make_jsonrpc_error(*id, -32601, "Client capability not supported"));
    }

    RunningAgent& agent_;
    std::string method_;
    std::uint64_t id_;
    Clock::time_point deadline_;
    std::string& reply_;
};

}  // namespace

Task<Result<Json>> HighlightExchange::request(std::string method, Json params) {
    // Picked before `method` is moved into the call below.
    const auto deadline = method == "session/prompt" ? timings_.prompt_deadline : timings_.request_deadline;
    co_return co_await request(std::move(method), std::move(params), deadline);
}

Task<Result<Json>> HighlightExchange::request(std::string method, Json params, std::chrono::milliseconds deadline) {
    // The deadline is fixed here, so the time spent writing counts against it. `reply_` is not
    // cleared, so a second session/prompt would add to the first one's text.
    HighlightRequest waiting(agent_, std::move(method), ++agent_.request_counter, Clock::now() + deadline, reply_);
    co_return co_await waiting.run(std::move(params));
}

}  // namespace vantrel::agent
