/*
 * Turns each client request into work on the server state shared by the handlers and writes its
 * answer, except for an accepted prompt, which goes back to the caller unanswered. Sessions are
 * opened on the blocking pool from a filtered copy of the parameters; a load then reads the
 * current session back and replays it. Prompt and cancel meet in the state's active slot:
 * accepting a prompt stores the session id and a cancel sender there, and a cancel looks for them.
 * Where both mutexes are held at once, the state's is taken before the session's.
 */
#include "builtin_agent/acp_session_handlers.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "builtin_agent/builtin_session_open.h"
#include "builtin_agent/session_replay.h"
#include "builtin_agent/session_update_record.h"

namespace vantrel::builtin_agent {

namespace {

// The capabilities this agent has: session/load; everything else at the
// protocol's defaults.
Json initialize_result() {
    Json prompt = Json::object();
    prompt["image"] = false;
    prompt["audio"] = false;
    prompt["embeddedContext"] = false;
    Json mcp = Json::object();
    mcp["http"] = false;
    mcp["sse"] = false;
    Json capabilities = Json::object();
    capabilities["loadSession"] = true;
    capabilities["promptCapabilities"] = std::move(prompt);
    capabilities["mcpCapabilities"] = std::move(mcp);
    capabilities["sessionCapabilities"] = Json::object();
    Json result = Json::object();
    result["protocolVersion"] = 1;
    result["agentCapabilities"] = std::move(capabilities);
    result["authMethods"] = Json::array();
    return result;
}

// Leaves `to` without the key when `from` lacks it, so an omitted member does not turn into a null
// one.
void copy_member(const Json& from, Json& to, const char* key) {
    if (const Json* value = json_member(from, key)) to[key] = *value;
}

// An empty list is dropped like a missing one, so `[]` and no member at all give the same form.
void copy_directories(const Json& from, Json& to) {
    const Json* directories = json_member(from, "additionalDirectories");
    if (directories && directories->is_array() && !directories->empty()) to["additionalDirectories"] = *directories;
}

// The request as the protocol writes it: the members it knows, the optional
// ones only when given.
Json new_session_form(const Json& params) {
    Json form = Json::object();
    copy_member(params, form, "cwd");
    copy_directories(params, form);
    copy_member(params, form, "mcpServers");
    copy_member(params, form, "_meta");
    return form;
}

// Holds what new_session_form holds plus "sessionId", inserted in a different order.
Json load_session_form(const Json& params) {
    Json form = Json::object();
    copy_member(params, form, "mcpServers");
    copy_member(params, form, "cwd");
    copy_directories(params, form);
    copy_member(params, form, "sessionId");
    copy_member(params, form, "_meta");
    return form;
}

// Without a `load_id` a new session is asked for, with one that session is loaded. The lambda owns
// copies of everything it uses, so the work on the pool does not lean on the caller's references.
Task<Result<std::shared_ptr<const std::string>>> open_session(const AcpServerContext& context, Json form,
                                                              std::optional<std::string> load_id) {
    auto state = context.state;
    const std::string project_id = context.project_id;
    // Named: GCC 12 destroys a lambda temporary inside co_await twice.
    auto open = [state, project_id, form = std::move(form), load_id = std::move(load_id)] {
        return open_builtin_session(*state, project_id, form, load_id);
    };
    co_return co_await run_blocking(std::move(open));
}

// Returns the outcome of the write, not the refusal: a request that was refused and told so counts
// as a success for the caller.
Task<Result<void>> answer_error(const AcpServerContext& context, const Json& id, const Error& error) {
    co_return co_await context.connection->send_error(id, to_protocol_error(error));
}

// Expects an open session, so it is called only after open_session has succeeded. The state lock
// is released before the session lock is taken, which keeps the state free for other handlers
// while the replay is built.
std::vector<Json> replay_of_current_session(const AcpServerContext& context) {
    std::shared_ptr<BuiltinSession> session;
    {
        std::lock_guard state_lock(context.state->mutex);
        session = context.state->session;
    }
    std::lock_guard session_lock(session->mutex);
    return build_session_replay(session->saved);
}

// The prompt's refusal, or the accepted prompt with the active slot set.
Result<AcceptedPrompt> accept_prompt(const AcpServerContext& context, const Json& id, const Json& params) {
    BuiltinAgentServerState& state = *context.state;
    std::lock_guard state_lock(state.mutex);
    // A running request refuses a new prompt first, whichever session the new one names.
    if (state.active) return Error("此会话已有请求正在执行");
    if (!state.session) return Error("请先创建会话");
    std::shared_ptr<const std::string> session_id;
    {
        std::lock_guard session_lock(state.session->mutex);
        // Compares the text of the ids. `params` must already hold a string "sessionId", since
        // get_ref does not convert other types.
        if (*state.session->id != params["sessionId"].get_ref<const std::string&>()) return Error("会话不存在");
        session_id = state.session->id;
    }
    // The two ends part here: the sender stays in the active slot for handle_cancel, the receiver
    // travels with the accepted prompt.
    CancelSignal signal = make_cancel_signal(runtime_context().get_executor());
    // Set under the same state lock as the check of `state.active` above, so two prompts arriving
    // together cannot both be accepted.
    state.active = ActiveRequest{std::move(session_id), std::move(signal.sender)};
    return AcceptedPrompt{id, params, state.session, std::move(signal.receiver)};
}

}  // namespace

Task<Result<void>> handle_initialize(const AcpServerContext& context, const Json& id, const Json& params) {
    const Json* version = json_member(params, "protocolVersion");
    // Only the integer 1 passes; a missing version, the text "1" and the float 1.0 are all
    // refused.
    if (!version || !version->is_number_integer() || *version != 1)
        co_return co_await answer_error(context, id, Error("仅支持 ACP v1"));
    co_return co_await context.connection->send_result(id, initialize_result());
}

Task<Result<void>> handle_new_session(const AcpServerContext& context, const Json& id, const Json& params) {
    auto opened = co_await open_session(context, new_session_form(params), std::nullopt);
    if (!opened.ok()) co_return co_await answer_error(context, id, opened.error());
    Json result = Json::object();
    // The first `*` unwraps the Result, the second the shared pointer to the id.
    result["sessionId"] = **opened;
    co_return co_await context.connection->send_result(id, std::move(result));
}

Task<Result<void>> handle_load_session(const AcpServerContext& context, const Json& id, const Json& params) {
    const std::string session_id = params["sessionId"].get<std::string>();
    auto opened = co_await open_session(context, load_session_form(params), session_id);
    if (!opened.ok()) co_return co_await answer_error(context, id, opened.error());
    // The updates go out one by one in replay order, and the first failed send ends the load with
    // an error answer. The empty result is sent only after the last update.
    for (Json& update : replay_of_current_session(context)) {
        auto sent = co_await send_session_update(*context.connection, session_id, std::move(update));
        if (!sent.ok()) co_return co_await answer_error(context, id, sent.error());
    }
    co_return co_await context.connection->send_result(id, Json::object());
}

Task<Result<std::optional<AcceptedPrompt>>> handle_prompt(const AcpServerContext& context, const Json& id,
                                                          const Json& params) {
    // Three outcomes: a prompt when accepted, an empty optional when refused and the refusal was
    // written, and an error when even that write failed.
    auto accepted = accept_prompt(context, id, params);
    if (accepted.ok()) co_return std::optional<AcceptedPrompt>(std::move(*accepted));
    auto answered = co_await answer_error(context, id, accepted.error());
    CO_TRY(std::move(answered));
    co_return std::optional<AcceptedPrompt>();
}

void handle_cancel(const AcpServerContext& context, const Json& params) {
    const std::string* session_id = json_string_member(params, "sessionId");
    if (!session_id) return;
    // Held through the send, so the slot cannot pass to another request between the comparison and
    // the signal. A cancel for another session, or with nothing running, has no effect.
    std::lock_guard state_lock(context.state->mutex);
    auto& active = context.state->active;
    if (active && *active->session_id == *session_id) active->cancel.send();
}

}  // namespace vantrel::builtin_agent
