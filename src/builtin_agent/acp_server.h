#pragma once
// The built-in agent on an ACP connection: JSON-RPC 2.0 requests read one
// per line from `in_fd` and dispatched to the handlers, answers and
// notifications written to `out_fd` by one ordered writer, and a prompt
// running as its own task while the connection keeps reading.

#include <string>

#include "base/result.h"
#include "base/runtime.h"
#include "builtin_agent/acp_server_context.h"

namespace vantrel::builtin_agent {

inline constexpr std::size_t kMaxAcpLineBytes = 8'388'608;

// Serves project `project_id` until end of input (success), dropping a
// prompt still running; a failed read or write or an over-long line ends it
// with that error.
Task<Result<void>> serve_builtin_agent(int in_fd, int out_fd, std::string project_id,
                                       BuiltinAgentServerOptions options);

}  // namespace vantrel::builtin_agent
