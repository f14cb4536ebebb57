#pragma once
// The agent side's writer of an ACP connection: one compact JSON-RPC message
// per line. Messages are written whole and in the order they were sent, so
// a request's answer always follows the notifications sent before it.

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/async_mutex.h"
#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::builtin_agent {

inline constexpr std::int64_t kInternalErrorCode = -32603;

// The answer to every refusal and failure of a handler: -32603 "Internal
// error" with the outermost message as "data".
Json to_protocol_error(const Error& error);

class AcpAgentConnection {
public:
    explicit AcpAgentConnection(int out_fd) : fd_(out_fd) {}

    // Completes once the line was written; the system's error otherwise.
    Task<Result<void>> send(Json message);
    Task<Result<void>> send_notification(std::string_view method, Json params);
    Task<Result<void>> send_result(const Json& id, Json result);
    // {"code", "message", "data"?} as the answer's "error".
    Task<Result<void>> send_error(const Json& id, Json error);

private:
    int fd_;
    std::shared_ptr<AsyncMutex> order_ = std::make_shared<AsyncMutex>();
};

}  // namespace vantrel::builtin_agent
