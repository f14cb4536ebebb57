/*
 * Runs the agent's connection as one event loop. A line reader and the running prompts put their
 * events into a single bounded channel, and the loop takes them one at a time, so its table of
 * prompts needs no lock. Requests are checked and handled inside the loop, while an accepted
 * prompt becomes a task on its own strand and reports back when it ends. Shutdown stops the
 * prompts first and closes the channel last, because their final events still travel through it.
 */
#include "builtin_agent/acp_server.h"

#include <cstdint>
#include <map>
#include <memory>
#include <variant>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>

#include "base/jsonrpc.h"
#include "base/line_input_reader.h"
#include "builtin_agent/acp_session_handlers.h"

namespace vantrel::builtin_agent {

namespace {

// Room for a few lines ahead of the loop; the reader waits beyond that.
constexpr std::size_t kPendingEvents = 16;

// Sent by a prompt task's completion handler, so that the loop itself removes the entry from
// `running_`.
struct PromptFinished {
    std::uint64_t key;
};

using AcpServerEvent = std::variant<InputLine, EndOfInput, InputFailure, PromptFinished>;
using AcpServerEvents = asio::experimental::concurrent_channel<void(boost::system::error_code, AcpServerEvent)>;

// JSON-RPC ids are texts, numbers or null.
bool is_jsonrpc_id(const Json& id) { return id.is_string() || id.is_number() || id.is_null(); }

// A prompt task the loop can drop when the connection ends.
struct RunningPrompt {
    // A cancellation signal is not thread-safe: it has to be emitted on the strand its coroutine
    // runs on.
    asio::strand<asio::io_context::executor_type> strand = new_runtime_strand();
    asio::cancellation_signal stop;
};

// Holds the connection's dispatch and its running prompts. The methods are called from the serving
// coroutine only; prompt tasks never touch the members and send an event instead.
class AcpServerLoop {
public:
    AcpServerLoop(AcpServerContext context, std::shared_ptr<AcpServerEvents> events)
        : context_(std::move(context)), events_(std::move(events)) {}

    // The write's failure ends the server.
    Task<Result<void>> handle_line(const std::string& line) {
        auto parsed = parse_json(line);
        if (!parsed.ok()) {
            // Blank lines fail to parse too, but they are skipped without an answer.
            if (line.find_first_not_of(" \t\r\n") == std::string::npos) co_return ok();
            // The id cannot be known from an unreadable line, so the answer carries null.
            co_return co_await context_.connection->send(make_jsonrpc_error(nullptr, -32700, "Parse error"));
        }
        const Json& message = *parsed;
        const std::string* method = json_string_member(message, "method");
        const Json* id = json_member(message, "id");
        if (!method) {
            // Answers to requests this agent never sends are dropped.
            if (json_member(message, "result") || json_member(message, "error")) co_return ok();
            co_return co_await invalid_request(id);
        }
        // An id of another type, such as an object, cannot be echoed, so the answer goes out with
        // null.
        if (id && !is_jsonrpc_id(*id)) co_return co_await invalid_request(nullptr);
        static const Json no_params = Json::object();
        const Json* given = json_member(message, "params");
        const Json& params = given ? *given : no_params;
        // A message without an id is a notification and gets no answer, not even for an unknown
        // method. An id that is present but null still counts as a request.
        if (!id) {
            if (*method == "session/cancel") handle_cancel(context_, params);
            co_return ok();
        }
        co_return co_await handle_request(*id, *method, params);
    }

    void start_prompt(AcceptedPrompt prompt) {
        // Keys only rise and are not reused, so a finish event can remove no entry but its own.
        const std::uint64_t key = next_key_++;
        auto running = std::make_shared<RunningPrompt>();
        running_[key] = running;
        // The completion handler keeps the channel alive through its own pointer and does not
        // refer to the loop. It runs however the prompt ends, by return, exception or
        // cancellation, and drop_prompts relies on that to see `running_` empty.
        asio::co_spawn(running->strand, run_prompt_request(context_, std::move(prompt)),
                       asio::bind_cancellation_slot(running->stop.slot(), [events = events_, key](std::exception_ptr) {
                           // Waits for room when the channel is full, where a try_send would lose
                           // the event and leave the entry in `running_`.
                           events->async_send(boost::system::error_code(), PromptFinished{key}, asio::detached);
                       }));
    }

    void finished(std::uint64_t key) { running_.erase(key); }

    // Drops the running prompts and waits until they have unwound.
    Task<void> drop_prompts() {
        // Each posted function shares ownership of its entry, so the signal still exists when the
        // strand gets to it.
        for (auto& [key, running] : running_)
            asio::post(running->strand, [running] { running->stop.emit(asio::cancellation_type::terminal); });
        // Lines and other events received here are discarded. Taking them also makes room in the
        // channel, without which a finish event could wait forever behind the reader's lines.
        while (!running_.empty()) {
            AcpServerEvent event = co_await events_->async_receive(asio::use_awaitable);
            if (auto* done = std::get_if<PromptFinished>(&event)) finished(done->key);
        }
    }

private:
    // Answered with the message's id when it has a usable one, else null.
    // The id is settled before the co_await: GCC 12 evaluates both arms of a
    // conditional that makes a temporary inside a co_await expression, and
    // destroys that temporary twice.
    Task<Result<void>> invalid_request(const Json* id) {
        Json answered_id;
        if (id && is_jsonrpc_id(*id)) answered_id = *id;
        co_return co_await context_.connection->send(make_jsonrpc_error(answered_id, -32600, "Invalid Request"));
    }

    Task<Result<void>> invalid_params(const Json& id) {
        co_return co_await context_.connection->send(make_jsonrpc_error(id, -32602, "Invalid params"));
    }

    Task<Result<void>> handle_request(const Json& id, const std::string& method, const Json& params) {
        const bool known = method == "initialize" || method == "session/new" || method == "session/load" ||
                           method == "session/prompt";
        // An unknown method is reported before its params are looked at, so it gives -32601 even
        // when those are malformed too.
        if (!known) co_return co_await context_.connection->send(make_jsonrpc_error(id, -32601, "Method not found"));
        if (!params.is_object()) co_return co_await invalid_params(id);
        if (method == "initialize") co_return co_await handle_initialize(context_, id, params);
        if (method == "session/new") co_return co_await handle_new_session(context_, id, params);
        // Only loading and prompting need an existing session, so this check comes after the two
        // methods that work without one.
        if (!json_string_member(params, "sessionId")) co_return co_await invalid_params(id);
        if (method == "session/load") co_return co_await handle_load_session(context_, id, params);
        const Json* prompt = json_member(params, "prompt");
        if (!prompt || !prompt->is_array()) co_return co_await invalid_params(id);
        auto accepted = co_await handle_prompt(context_, id, params);
        // An error here is returned to the serving loop and ends the connection, like a failed
        // write.
        std::optional<AcceptedPrompt> started = CO_TRY(std::move(accepted));
        // Without an accepted prompt there is nothing to run, and the loop goes on to the next
        // event.
        if (started) start_prompt(std::move(*started));
        co_return ok();
    }

    AcpServerContext context_;
    std::shared_ptr<AcpServerEvents> events_;
    std::map<std::uint64_t, std::shared_ptr<RunningPrompt>> running_;
    std::uint64_t next_key_ = 0;
};

}  // namespace

Task<Result<void>> serve_builtin_agent(int in_fd, int out_fd, std::string project_id,
                                       BuiltinAgentServerOptions options) {
    auto executor = co_await asio::this_coro::executor;
    // Shared, since the reader and the prompts' completion handlers hold the channel as well.
    auto events = std::make_shared<AcpServerEvents>(executor, kPendingEvents);
    start_line_input_reader(in_fd, kMaxAcpLineBytes, "ACP message is too large", events);
    AcpServerContext context{std::make_shared<BuiltinAgentServerState>(), std::move(project_id),
                             std::make_shared<AcpAgentConnection>(out_fd), std::move(options)};
    AcpServerLoop loop(std::move(context), events);
    Result<void> ended;
    for (;;) {
        AcpServerEvent event = co_await events->async_receive(asio::use_awaitable);
        if (auto* line = std::get_if<InputLine>(&event)) {
            // Finishes before the next event is taken, so requests are handled in the order they
            // arrive. A prompt is only started here, which leaves the loop free to read a
            // "session/cancel" while it runs.
            ended = co_await loop.handle_line(line->bytes);
            if (!ended.ok()) break;
        } else if (auto* done = std::get_if<PromptFinished>(&event)) {
            loop.finished(done->key);
        } else if (auto* failure = std::get_if<InputFailure>(&event)) {
            ended = std::move(failure->error);
            break;
        } else {
            // End of input: `ended` still holds success, as any failed line has already left the
            // loop.
            break;
        }
    }
    // Must come before the close, since it waits for finish events from the channel. It runs after
    // every kind of ending, so no prompt outlives the connection.
    co_await loop.drop_prompts();
    // A reader still waiting to deliver gives up.
    events->close();
    co_return ended;
}

}  // namespace vantrel::builtin_agent
