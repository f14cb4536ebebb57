/*
 * Keeps the two records of a permission request in step: the entry in the shared table, which the
 * user's answer goes to, and the loop's own entry, which holds the agent's request id. Accepting
 * creates both and then publishes the request; answering or closing removes both before writing to
 * the agent. An event about the outcome follows the write.
 */
#include "agent/permission_steps.h"

#include <algorithm>

#include "agent/agent_event.h"
#include "base/json_fields.h"
#include "base/jsonrpc.h"
#include "base/uuid.h"

namespace vantrel::agent {

namespace {

// Built outside the coroutines: GCC 12 mishandles initializer lists inside
// co_await expressions.
Json cancelled_outcome() { return Json{{"outcome", "cancelled"}}; }
Json selected_outcome(const std::string& option_id) { return Json{{"outcome", "selected"}, {"optionId", option_id}}; }

Json mismatch_error(const Json& id) { return make_jsonrpc_error(id, -32602, "Permission session mismatch"); }

Json resolved_payload(const std::string& token, const Json& outcome) {
    return Json{{"permissionResolved", token}, {"outcome", outcome}};
}

// Answers every open request "cancelled" with the event `message`; the
// first failed write is the result, after all were answered.
Task<Result<void>> close_all(AgentRun& run, LoopPermissions& pending, const AcpLineWriter& write,
                             const char* message) {
    Result<void> outcome;
    // Taken over before the first co_await, so `pending` is already empty whenever this coroutine
    // is suspended and no entry can be answered twice.
    LoopPermissions closing = std::move(pending);
    pending.clear();
    for (LoopPermission& entry : closing) {
        // Withdrawn before the reply is written: from here on a user's answer for this token is
        // turned away.
        remove_pending_permission(entry.token);
        const Json reply = permission_reply(entry.request_id, cancelled_outcome());
        auto written = co_await write(reply);
        // Keeps the first error and goes on. The event below is published even when the write
        // failed, so the front end can close the request.
        if (!written.ok() && outcome.ok()) outcome = std::move(written);
        Json payload = resolved_payload(entry.token, cancelled_outcome());
        co_await emit_agent_event(run, "running", message, std::move(payload));
    }
    co_return outcome;
}

}  // namespace

// The word appears at two levels: a cancellation gives "result": {"outcome": {"outcome":
// "cancelled"}}.
Json permission_reply(const Json& id, const Json& outcome) {
    Json result = Json::object();
    result["outcome"] = outcome;
    return make_jsonrpc_result(id, std::move(result));
}

Json cancelled_permission_reply(const Json& id) { return permission_reply(id, cancelled_outcome()); }

Task<Result<void>> accept_permission_request(AgentRun& run, LoopPermissions& pending, const Json& request,
                                             std::string_view session_id, std::string_view method_in_progress,
                                             const AcpLineWriter& write) {
    const Json& id = member_or_null(request, "id");
    const Json& params = member_or_null(request, "params");
    // A refusal is a normal result for the loop; only a failed write of it makes this call fail.
    if (!string_member_equals(params, "sessionId", session_id) || method_in_progress != "session/prompt") {
        const Json refusal = mismatch_error(id);
        co_return co_await write(refusal);
    }
    // With 31 open requests one more is accepted and makes 32; with 32 the call fails.
    if (pending.size() > kMaxLoopPermissions - 1) co_return Error("过多待处理授权请求");
    const std::string token = new_uuid_v4();
    const Json& options = member_or_null(params, "options");
    // Tested before anything is registered, so this failure leaves neither the table nor `pending`
    // with a half-made entry.
    if (!options.is_array()) co_return Error("ACP 授权选项无效");
    std::vector<std::string> option_ids;
    for (const Json& option : options) {
        // An option without a text id cannot be chosen, though the front end still receives the
        // full list below.
        if (const std::string* option_id = json_string_member(option, "optionId")) option_ids.push_back(*option_id);
    }
    auto [sender, receiver] = make_oneshot_channel<std::optional<std::string>>();
    // Both halves are stored before the event goes out, because the answer may come as soon as the
    // front end sees the token.
    insert_pending_permission(token, PendingPermission{run.project_id, std::move(option_ids), std::move(sender)});
    pending.push_back(LoopPermission{token, id, std::move(receiver)});
    Json permission = Json::object();
    permission["token"] = token;
    permission["requestId"] = run.request_id;
    permission["toolCall"] = member_or_null(params, "toolCall");
    permission["options"] = options;
    Json payload = Json::object();
    payload["permission"] = std::move(permission);
    co_await emit_agent_event(run, "running", "Agent 请求操作授权", std::move(payload));
    co_return Result<void>();
}

Task<Result<void>> deliver_permission_answer(AgentRun& run, LoopPermissions& pending, const std::string& token,
                                             std::optional<std::string> option_id, const AcpLineWriter& write) {
    // An answer given through respond_permission has already removed the entry; the call then
    // finds nothing and its result is not needed.
    remove_pending_permission(token);
    const auto found = std::find_if(pending.begin(), pending.end(), [&](const auto& e) { return e.token == token; });
    if (found == pending.end()) co_return Result<void>();
    // Copied because erase invalidates `found`. Erasing before the write also means that a failed
    // write leaves nothing for a later cancellation to answer again.
    const Json request_id = found->request_id;
    pending.erase(found);
    const Json outcome = option_id ? selected_outcome(*option_id) : cancelled_outcome();
    const Json reply = permission_reply(request_id, outcome);
    auto written = co_await write(reply);
    // Unlike close_all, this returns without an event when the agent did not get the answer.
    if (!written.ok()) co_return written;
    Json payload = resolved_payload(token, outcome);
    co_await emit_agent_event(run, "running", "授权请求已处理", std::move(payload));
    co_return Result<void>();
}

// The first failed write reaches the caller here, though the remaining requests have been answered
// by then.
Task<Result<void>> cancel_pending_permissions(AgentRun& run, LoopPermissions& pending, const AcpLineWriter& write) {
    co_return co_await close_all(run, pending, write, "已取消授权请求");
}

Task<void> end_pending_permissions(AgentRun& run, LoopPermissions& pending, const AcpLineWriter& write) {
    (void)co_await close_all(run, pending, write, "授权请求已结束");
}

}  // namespace vantrel::agent
