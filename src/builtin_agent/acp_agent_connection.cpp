/*
 * Turns each message into one line and writes it to the descriptor on the blocking pool; the other
 * senders only build the JSON-RPC envelope and go through `send`.
 */
#include "builtin_agent/acp_agent_connection.h"

#include <string>

#include "base/files.h"
#include "base/jsonrpc.h"

namespace vantrel::builtin_agent {

Json to_protocol_error(const Error& error) {
    Json answer = Json::object();
    answer["code"] = kInternalErrorCode;
    answer["message"] = "Internal error";
    // The protocol's message text stays fixed; the actual cause travels in "data".
    answer["data"] = error.message();
    return answer;
}

Task<Result<void>> AcpAgentConnection::send(Json message) {
    std::string line = to_compact_json(message);
    line += '\n';
    // Held until the coroutine ends, so it spans the whole write: a second sender waits here and
    // lines cannot interleave, even when prompts and the request loop send at once.
    AsyncLockGuard in_order = co_await order_->lock();
    // The line stays in this frame while the pool writes it.
    const std::string* pending = &line;
    const int fd = fd_;
    Result<void> written = co_await run_blocking([fd, pending] { return write_all(fd, *pending); });
    co_return written;
}

Task<Result<void>> AcpAgentConnection::send_notification(std::string_view method, Json params) {
    co_return co_await send(make_jsonrpc_notification(method, std::move(params)));
}

Task<Result<void>> AcpAgentConnection::send_result(const Json& id, Json result) {
    co_return co_await send(make_jsonrpc_result(id, std::move(result)));
}

Task<Result<void>> AcpAgentConnection::send_error(const Json& id, Json error) {
    co_return co_await send(make_jsonrpc_error_answer(id, std::move(error)));
}

}  // namespace vantrel::builtin_agent
