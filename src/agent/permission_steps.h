#pragma once
// The permission path inside an ACP request's message loop: accepting an
// agent's session/request_permission, delivering the user's answer, and
// answering every request still open when the turn is cancelled or the ACP
// request ends. The loop supplies what it knows: the session id, the method
// in progress, the turn's run and a writer of one JSON message line.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/agent_run.h"
#include "agent/pending_permissions.h"
#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

using AcpLineWriter = std::function<Task<Result<void>>(const Json& message)>;

inline constexpr std::size_t kMaxLoopPermissions = 32;

struct LoopPermission {
    std::string token;
    Json request_id;  // the "id" of the agent's request, as it sent it
    PermissionAnswerReceiver answer;
};

// The permission requests one loop has accepted and not yet answered.
using LoopPermissions = std::vector<LoopPermission>;

// Accepts `request` (the agent's whole JSON-RPC request) and publishes it.
// A request for another session, or outside session/prompt, gets the error
// -32602 "Permission session mismatch" and nothing is kept. A failure fails
// the ACP request in progress: "过多待处理授权请求", "ACP 授权选项无效", or a
// failed write.
Task<Result<void>> accept_permission_request(AgentRun& run, LoopPermissions& pending, const Json& request,
                                             std::string_view session_id, std::string_view method_in_progress,
                                             const AcpLineWriter& write);

// Replies to the agent with the answer that arrived for `token` (nothing: a
// cancellation) and publishes it; a token the loop no longer holds is ignored.
Task<Result<void>> deliver_permission_answer(AgentRun& run, LoopPermissions& pending, const std::string& token,
                                             std::optional<std::string> option_id, const AcpLineWriter& write);

// The turn was cancelled: every open request is answered "cancelled".
Task<Result<void>> cancel_pending_permissions(AgentRun& run, LoopPermissions& pending, const AcpLineWriter& write);

// The ACP request is over: every open request is answered "cancelled";
// failed writes are ignored.
Task<void> end_pending_permissions(AgentRun& run, LoopPermissions& pending, const AcpLineWriter& write);

// {"jsonrpc": "2.0", "id": id, "result": {"outcome": outcome}}.
Json permission_reply(const Json& id, const Json& outcome);

// The reply of a request the turn's end leaves unanswered: outcome "cancelled".
Json cancelled_permission_reply(const Json& id);

}  // namespace vantrel::agent
