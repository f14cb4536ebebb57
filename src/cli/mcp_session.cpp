/*
 * Turns each input line into answers, a started call or a state change, and each finished call
 * into its closing messages. A line is parsed, checked as an envelope, then split into
 * notification or request; requests other than initialize and ping need a completed handshake. An
 * admitted call is recorded under its id's key until finish_call removes it, and that record
 * serves duplicate detection, the concurrency limit and cancellation. Nothing here locks, so calls
 * into one session must not overlap.
 */
#include "cli/mcp_session.h"

#include <functional>

#include "base/json_fields.h"
#include "cli/mcp_jsonrpc.h"
#include "cli/mcp_tool_schemas.h"
#include "tools/output_schema_support.h"
#include "tools/tool_catalog.h"

namespace vantrel::cli {
namespace {

constexpr std::int64_t kParseError = -32700;
constexpr std::int64_t kInvalidRequest = -32600;
constexpr std::int64_t kMethodNotFound = -32601;
constexpr std::int64_t kInvalidParams = -32602;
// This code and the next lie in the range JSON-RPC leaves to servers, -32099 to -32000; the four
// above are the standard ones.
constexpr std::int64_t kNotInitialized = -32002;
constexpr std::int64_t kServerBusy = -32000;

// parse_json accepts up to 128 levels; the protocol refuses 128 and deeper.
constexpr int kMaxMessageNesting = 127;

// A scalar counts 0 and each enclosing array or object adds 1, so {"a":[1]} has depth 2 and an
// empty array depth 1.
int nesting_depth(const Json& value) {
    if (!value.is_structured()) return 0;
    int deepest = 0;
    for (const Json& element : value) deepest = std::max(deepest, nesting_depth(element));
    return deepest + 1;
}

std::optional<Json> parse_message(std::string_view line) {
    auto parsed = parse_json(line);
    // Text that is too deep is treated like text that does not parse: both end as a parse error
    // with a null id.
    if (!parsed.ok() || nesting_depth(*parsed) > kMaxMessageNesting) return std::nullopt;
    return std::move(parsed).value();
}

// A static value lets the caller choose between a found id and null by reference, without a
// temporary.
const Json& null_json() {
    static const Json null_value;
    return null_value;
}

}  // namespace

McpSession::McpSession(std::optional<std::string> bound_project, boost::asio::any_io_executor executor)
    : bound_project_(std::move(bound_project)), executor_(std::move(executor)) {}

std::optional<McpStartedCall> McpSession::handle_line(std::string_view line, std::vector<Json>& out) {
    std::optional<Json> message = parse_message(line);
    if (!message) {
        out.push_back(make_jsonrpc_error(nullptr, kParseError, "Parse error"));
        return std::nullopt;
    }
    const Json* method = json_member(*message, "method");
    if (!message->is_object() || !string_member_equals(*message, "jsonrpc", "2.0") || !method ||
        !method->is_string()) {
        const Json* id = json_member(*message, "id");
        out.push_back(make_jsonrpc_error(id ? *id : null_json(), kInvalidRequest, "Invalid Request"));
        return std::nullopt;
    }
    // A message without an id is a notification and gets no answer, even when its method is
    // unknown.
    if (!json_member(*message, "id")) {
        handle_notification(*message);
        return std::nullopt;
    }
    std::optional<McpStartedCall> started;
    handle_request(*message, out, started);
    return started;
}

void McpSession::handle_request(const Json& message, std::vector<Json>& out,
                                std::optional<McpStartedCall>& started) {
    const Json& id = message["id"];
    if (!is_request_id(id)) {
        out.push_back(make_jsonrpc_error(nullptr, kInvalidRequest, "Invalid request id"));
        return;
    }
    // The key must be unique among running calls: a second entry would not be stored, leaving that
    // call without a cancellation sender. The check covers every method, so even a ping may not
    // reuse a running call's id.
    if (active_calls_.contains(request_key(id))) {
        out.push_back(make_jsonrpc_error(id, kInvalidRequest, "Duplicate active request id"));
        return;
    }
    const std::string& method = message["method"].get_ref<const std::string&>();
    const Json& params = member_or_null(message, "params");
    // This and ping come before the handshake check, since initialize is what satisfies it.
    if (method == "initialize") return handle_initialize(id, params, out);
    if (method == "ping") {
        out.push_back(make_jsonrpc_result(id, Json::object()));
        return;
    }
    if (protocol_version_.empty()) {
        out.push_back(make_jsonrpc_error(id, kNotInitialized, "Initialize first"));
        return;
    }
    if (method == "tools/list") return handle_tools_list(id, params, out);
    if (method == "tools/call") {
        started = admit_tool_call(id, params, out);
        return;
    }
    out.push_back(make_jsonrpc_error(id, kMethodNotFound, "Method not found"));
}

void McpSession::handle_notification(const Json& message) {
    if (message["method"] != "notifications/cancelled") return;
    const Json& request_id = member_or_null(member_or_null(message, "params"), "requestId");
    // A missing requestId gives the key null, which matches no call: admitted ids are integers or
    // strings, and a string "null" keeps its quotes in the key.
    const std::string key = request_key(request_id);
    // The entry stays after the signal is sent, so the id remains taken and the call still counts
    // towards the limit until finish_call.
    if (auto call = active_calls_.find(key); call != active_calls_.end()) call->second.send();
    // The cancelled call's response still comes, but no closing progress.
    progress_tokens_.erase(key);
}

void McpSession::handle_initialize(const Json& id, const Json& params, std::vector<Json>& out) {
    const std::string* requested = json_string_member(params, "protocolVersion");
    if (!requested) {
        out.push_back(make_jsonrpc_error(id, kInvalidParams, "Missing protocolVersion"));
        return;
    }
    // A second handshake is refused so that the version, which decides the output schemas, cannot
    // change under running calls.
    if (!protocol_version_.empty()) {
        out.push_back(make_jsonrpc_error(id, kInvalidRequest, "Already initialized"));
        return;
    }
    protocol_version_ = negotiate_protocol_version(*requested);
    out.push_back(make_jsonrpc_result(id, make_initialize_result(protocol_version_)));
}

void McpSession::handle_tools_list(const Json& id, const Json& params, std::vector<Json>& out) {
    // The whole list is sent at once and no cursor is ever handed out, so one from the client
    // cannot be valid.
    if (json_member(params, "cursor")) {
        out.push_back(make_jsonrpc_error(id, kInvalidParams, "Invalid cursor; tool list fits in one page"));
        return;
    }
    Json result = Json::object();
    result["tools"] = list_mcp_tools(protocol_version_);
    out.push_back(make_jsonrpc_result(id, std::move(result)));
}

std::optional<McpStartedCall> McpSession::admit_tool_call(const Json& id, const Json& params,
                                                         std::vector<Json>& out) {
    const std::string* name_member = json_string_member(params, "name");
    // A missing or non-string name becomes an empty one and goes through the same lookup below;
    // missing arguments become an empty object.
    std::string name = name_member ? *name_member : std::string();
    const Json* arguments_member = json_member(params, "arguments");
    Json arguments = arguments_member ? *arguments_member : Json::object();
    const Json* token = json_member(member_or_null(params, "_meta"), "progressToken");
    if (!arguments.is_object() || (token && !is_request_id(*token))) {
        out.push_back(make_jsonrpc_error(id, kInvalidParams, "Invalid arguments or progressToken"));
        return std::nullopt;
    }
    if (!tools::find_tool(name)) {
        out.push_back(make_jsonrpc_error(id, kInvalidParams, "Unknown tool"));
        return std::nullopt;
    }
    // With 8 calls running the ninth is refused. All refusals come before the first change of
    // state, so a refused call leaves nothing to undo.
    if (active_calls_.size() >= kMaxActiveMcpCalls) {
        out.push_back(make_jsonrpc_error(id, kServerBusy, "Too many active requests"));
        return std::nullopt;
    }
    const std::string key = request_key(id);
    CancelSignal signal = make_cancel_signal(executor_);
    // Registered before the call is handed out, so a cancellation on the very next line already
    // finds it.
    active_calls_.emplace(key, std::move(signal.sender));
    if (token) {
        progress_tokens_[key] = *token;
        // Queued here, the opening progress is ahead of anything finish_call adds for this call.
        out.push_back(make_progress_notification(*token, 0, "正在执行工具"));
    }
    // Each call gets its own copy of the project binding and the schema choice of the negotiated
    // version.
    McpToolCall call{std::move(name), std::move(arguments), id, bound_project_,
                     tools::supports_output_schema(protocol_version_)};
    return McpStartedCall{std::move(call), std::move(signal.receiver)};
}

void McpSession::finish_call(McpCallOutcome outcome, std::vector<Json>& out) {
    const std::string key = request_key(outcome.id);
    // Frees the id and one of the slots, so the client may use the same id again.
    active_calls_.erase(key);
    if (auto token = progress_tokens_.find(key); token != progress_tokens_.end()) {
        // The closing progress goes out before the response, after which the token is no longer in
        // use. A cancelled call has lost its token and skips this.
        out.push_back(make_progress_notification(token->second, 1, "工具请求已结束；异步任务请按 jobId 查询"));
        progress_tokens_.erase(token);
    }
    out.push_back(make_jsonrpc_result(outcome.id, std::move(outcome.result)));
}

void McpSession::cancel_all_calls() {
    // Entries are kept; this only signals, and the calls end in their own time.
    for (auto& [key, sender] : active_calls_) sender.send();
}

}  // namespace vantrel::cli
