#include "builtin_agent/mcp_stdio_client.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/channel.hpp>
#include <boost/asio/write.hpp>

#include "base/jsonrpc.h"
#include "base/line_splitter.h"
#include "base/oneshot_channel.h"
#include "base/process.h"

namespace vantrel::builtin_agent {

namespace {

// Tool results carry rendered frames as Base64, several MiB each at most.
constexpr std::size_t kMaxAnswerLineBytes = 64 * 1024 * 1024;
// How long a tool server whose input was closed may take to end by itself.
constexpr std::chrono::milliseconds kExitGrace{2000};

constexpr const char* kInvalidAnswerMessage = "MCP 服务响应无效";
constexpr const char* kInvalidToolListMessage = "MCP 工具列表无效";

using Wake = asio::experimental::channel<void(boost::system::error_code)>;

}  // namespace

// Everything here is touched on the connection's executor only. The reader
// and the writer hold the state, so it outlives the client until they end.
struct McpStdioClient::State {
    State(ChildProcess spawned, const asio::any_io_executor& executor)
        : child(std::move(spawned)), input(std::move(child->stdin_pipe())), output(child->take_stdout()),
          wake(executor, 1) {}

    std::optional<ChildProcess> child;
    Pipe input;
    Pipe output;
    Wake wake;
    std::deque<std::string> outgoing;  // whole lines, each written in one go by the writer
    std::map<std::string, OneShotSender<Result<Json>>> waiting;  // by the compact JSON of the request id
    std::int64_t next_id = 1;
    bool closed = false;     // no answer comes any more, no line is queued
    std::optional<OneShotReceiver<bool>> reader_finished;  // complete when each has ended
    std::optional<OneShotReceiver<bool>> writer_finished;

    void send_line(const Json& message) {
        if (closed) return;
        outgoing.push_back(to_compact_json(message) + "\n");
        wake.try_send(boost::system::error_code());
    }

    // No answer comes any more: every waiting request fails.
    void disconnect() {
        closed = true;
        auto failing = std::move(waiting);
        waiting.clear();
        for (auto& [key, sender] : failing) sender.send(Error(kMcpDisconnectedMessage));
    }

    // Ends the reader and the writer, closes both pipes; the child stays.
    void close_pipes() {
        disconnect();
        outgoing.clear();
        boost::system::error_code ignored;
        output.close(ignored);
        input.close(ignored);
        wake.close();
    }

    void on_line(std::string_view line) {
        auto parsed = parse_json(line);
        if (!parsed.ok() || !parsed->is_object()) return;  // not ours to answer: the server's own noise
        const Json& message = *parsed;
        const Json* id = json_member(message, "id");
        if (message.contains("method")) {
            if (!id) return;  // a notification (progress, log): nothing to do with it
            // A request of the server: a ping is answered, anything else refused.
            if (message["method"] == "ping") send_line(make_jsonrpc_result(*id, Json::object()));
            else send_line(make_jsonrpc_error(*id, -32601, "Method not found"));
            return;
        }
        if (!id) return;
        const auto found = waiting.find(to_compact_json(*id));
        if (found == waiting.end()) return;  // an answer nobody waits for any more
        OneShotSender<Result<Json>> sender = std::move(found->second);
        waiting.erase(found);
        if (const Json* error = json_member(message, "error")) {
            const std::string* text = json_string_member(*error, "message");
            sender.send(Error(text && !text->empty() ? *text : "MCP 请求失败"));
        } else if (const Json* result = json_member(message, "result")) {
            sender.send(*result);
        } else {
            sender.send(Error(kInvalidAnswerMessage));
        }
    }
};

namespace {

using State = McpStdioClient::State;

Task<void> read_answers(std::shared_ptr<State> state, OneShotSender<bool> finished) {
    LineSplitter splitter(kMaxAnswerLineBytes, "MCP 消息过长");
    std::array<char, 8192> buffer{};
    for (;;) {
        auto [error, count] =
            co_await state->output.async_read_some(asio::buffer(buffer), asio::as_tuple(asio::use_awaitable));
        if (error || state->closed) break;
        const auto pushed =
            splitter.push(std::string_view(buffer.data(), count), [&](std::string line) { state->on_line(line); });
        // A line past the limit cannot be matched to its request any more.
        if (!pushed.ok()) break;
    }
    state->disconnect();
    finished.send(true);
}

Task<void> write_lines(std::shared_ptr<State> state, OneShotSender<bool> finished) {
    for (;;) {
        while (!state->outgoing.empty()) {
            // Taken out first: closing clears the queue while a write may be under way.
            const std::string line = std::move(state->outgoing.front());
            state->outgoing.pop_front();
            auto [error, written] =
                co_await asio::async_write(state->input, asio::buffer(line), asio::as_tuple(asio::use_awaitable));
            if (error) {
                state->disconnect();
                break;
            }
        }
        if (state->closed) break;  // closed and written: nothing more will be queued
        auto [error] = co_await state->wake.async_receive(asio::as_tuple(asio::use_awaitable));
        if (error) break;
    }
    // The end of input tells the server to end.
    boost::system::error_code ignored;
    state->input.close(ignored);
    finished.send(true);
}

// Whether the task of `finished` ended within `grace`.
Task<bool> finishes_within(OneShotReceiver<bool>& finished, std::chrono::milliseconds grace) {
    Task<void> ended = finished.wait_ready();
    Task<void> stop = sleep_for(grace);
    auto waiting = [](Task<void> ended) -> Task<bool> {
        co_await std::move(ended);
        co_return true;
    };
    const auto within = co_await race_cancellable(waiting(std::move(ended)), std::move(stop));
    co_return within.has_value();
}

// Whether the child ended within `grace`; it is reaped when it did.
Task<bool> exits_within(std::shared_ptr<State> state, std::chrono::milliseconds grace) {
    auto waiting = [](std::shared_ptr<State> state) -> Task<bool> {
        (void)co_await state->child->wait();
        co_return true;
    };
    Task<bool> exit = waiting(std::move(state));
    Task<void> stop = sleep_for(grace);
    const auto exited = co_await race_cancellable(std::move(exit), std::move(stop));
    co_return exited.has_value();
}

Json initialize_params() {
    return Json{{"protocolVersion", kMcpProtocolVersion},
                {"capabilities", Json::object()},
                {"clientInfo", {{"name", "vantrel"}, {"version", VANTREL_VERSION}}}};
}

ProcessSpec tool_server_spec(const McpClientOptions& options) {
    ProcessSpec spec{.program = options.program, .args = options.arguments};
    for (const auto& [name, value] : options.set_environment) spec.environment.emplace_back(name, value);
    for (const std::string& name : options.remove_environment) spec.environment.emplace_back(name, std::nullopt);
    spec.stdin_mode = StreamMode::pipe;
    spec.stdout_mode = StreamMode::pipe;
    spec.stderr_mode = StreamMode::inherit;
    // A crash of this process must not leave the tool server behind.
    spec.die_with_parent = true;
    return spec;
}

Result<McpTool> read_tool(const Json& entry) {
    const std::string* name = json_string_member(entry, "name");
    if (!name || name->empty()) return Error(kInvalidToolListMessage);
    McpTool tool{.name = *name, .description = "", .input_schema = Json{{"type", "object"}}};
    if (const std::string* description = json_string_member(entry, "description")) tool.description = *description;
    if (const Json* schema = json_member(entry, "inputSchema")) {
        if (!schema->is_object()) return Error(kInvalidToolListMessage);
        tool.input_schema = *schema;
    }
    return tool;
}

}  // namespace

McpStdioClient::McpStdioClient(std::shared_ptr<State> state, McpClientOptions options)
    : state_(std::move(state)), options_(std::move(options)) {}

McpStdioClient::~McpStdioClient() {
    if (!state_) return;
    state_->close_pipes();
    state_->child.reset();  // killed and reaped at once
}

Task<Result<std::unique_ptr<McpStdioClient>>> McpStdioClient::connect(McpClientOptions options) {
    const auto executor = co_await asio::this_coro::executor;
    const auto deadline = std::chrono::steady_clock::now() + options.handshake_limit;
    auto spawned = ChildProcess::spawn(executor, tool_server_spec(options));
    if (!spawned.ok()) co_return std::move(spawned).error();

    auto state = std::make_shared<State>(std::move(spawned).value(), executor);
    auto [read_sender, read_receiver] = make_oneshot_channel<bool>();
    auto [write_sender, write_receiver] = make_oneshot_channel<bool>();
    state->reader_finished.emplace(std::move(read_receiver));
    state->writer_finished.emplace(std::move(write_receiver));
    asio::co_spawn(executor, read_answers(state, std::move(read_sender)), asio::detached);
    asio::co_spawn(executor, write_lines(state, std::move(write_sender)), asio::detached);
    std::unique_ptr<McpStdioClient> client(new McpStdioClient(state, std::move(options)));

    Task<Result<Json>> handshake = client->request("initialize", initialize_params());
    Task<void> expiry = sleep_until(deadline);
    auto answered = co_await race_cancellable(std::move(handshake), std::move(expiry));
    if (!answered) co_return Error(kMcpHandshakeTimeoutMessage);
    if (!answered->ok()) co_return std::move(*answered).error();
    if (!answered->value().is_object()) co_return Error(kInvalidAnswerMessage);
    state->send_line(make_jsonrpc_notification("notifications/initialized", Json::object()));
    co_return client;
}

Task<Result<Json>> McpStdioClient::request(std::string method, Json params) {
    const std::shared_ptr<State> state = state_;
    if (state->closed) co_return Error(kMcpDisconnectedMessage);
    const Json id = json_integer(state->next_id++);
    const std::string key = to_compact_json(id);
    auto [sender, receiver] = make_oneshot_channel<Result<Json>>();
    state->waiting.emplace(key, std::move(sender));
    // An abandoned request leaves no waiter behind; its answer is dropped.
    struct Forget {
        const std::shared_ptr<State>& state;
        const std::string& key;
        ~Forget() { state->waiting.erase(key); }
    } forget{state, key};
    state->send_line(make_jsonrpc_request(id, method, std::move(params)));
    auto answer = co_await receiver.receive();
    if (!answer) co_return Error(kMcpDisconnectedMessage);
    co_return std::move(*answer);
}

Task<Result<std::vector<McpTool>>> McpStdioClient::list_tools() {
    auto all_pages = [this]() -> Task<Result<std::vector<McpTool>>> {
        std::vector<McpTool> tools;
        std::optional<std::string> cursor;
        for (;;) {
            Json params = Json::object();
            if (cursor) params["cursor"] = *cursor;
            std::string method = "tools/list";
            auto page = co_await request(std::move(method), std::move(params));
            if (!page.ok()) co_return std::move(page).error();
            const Json* listed = json_member(*page, "tools");
            if (!listed || !listed->is_array()) co_return Error(kInvalidToolListMessage);
            for (const Json& entry : *listed) {
                auto tool = read_tool(entry);
                if (!tool.ok()) co_return std::move(tool).error();
                tools.push_back(std::move(tool).value());
            }
            const std::string* next = json_string_member(*page, "nextCursor");
            if (!next) co_return tools;
            cursor = *next;
        }
    };
    Task<Result<std::vector<McpTool>>> pages = all_pages();
    Task<void> expiry = sleep_for(options_.discovery_limit);
    auto listed = co_await race_cancellable(std::move(pages), std::move(expiry));
    if (!listed) co_return Error(kMcpDiscoveryTimeoutMessage);
    co_return std::move(*listed);
}

Task<Result<Json>> McpStdioClient::call_tool(std::string name, Json arguments) {
    // Named first: GCC 12 cannot take a string literal inside a co_await expression.
    std::string method = "tools/call";
    Json params{{"name", std::move(name)}, {"arguments", std::move(arguments)}};
    auto answer = co_await request(std::move(method), std::move(params));
    if (!answer.ok()) co_return std::move(answer).error();
    if (!answer->is_object()) co_return Error(kInvalidAnswerMessage);
    co_return std::move(answer).value();
}

Task<void> McpStdioClient::shut_down() {
    const std::shared_ptr<State> state = state_;
    // Lines already queued (the initialized notification, a ping's answer)
    // still go out before the input closes, unless the server stopped reading.
    state->disconnect();
    state->wake.try_send(boost::system::error_code());
    (void)co_await finishes_within(*state->writer_finished, kExitGrace);
    state->close_pipes();
    co_await state->reader_finished->wait_ready();
    // Its input closed, the server ends by itself; one that does not is told to.
    if (state->child && state->child->pid() && !co_await exits_within(state, kExitGrace)) {
        (void)state->child->terminate();
        (void)co_await exits_within(state, kExitGrace);
    }
    state->child.reset();  // kills what still runs, and reaps
}

}  // namespace vantrel::builtin_agent
