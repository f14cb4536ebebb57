/*
 * Turns a run's progress into session updates and keeps the session's pending turn in step with
 * it. Reply text is added to the pending record in memory and then sent; tool calls and results
 * are first saved to the session's file on the blocking pool and sent only if that worked. A
 * failed save or send comes back as a stop reason, which ends the agent loop. The session mutex is
 * released before each wait on a send.
 */
#include "builtin_agent/builtin_agent_hooks.h"

#include <mutex>

#include "base/json_fields.h"
#include "builtin_agent/session_update_record.h"

namespace vantrel::builtin_agent {

namespace {

constexpr const char* kToolNameMeta = "ai.vantrel/toolName";

Json tool_name_meta(const std::string& name) {
    Json meta = Json::object();
    meta[kToolNameMeta] = name;
    return meta;
}

Json text_block(std::string text) {
    Json block = Json::object();
    block["type"] = "text";
    block["text"] = std::move(text);
    return block;
}

// The MCP result's protocol form: "content", then "structuredContent",
// "isError" and "_meta" where the result has them.
std::optional<Json> mcp_raw_output(const std::optional<Json>& result) {
    if (!result) return std::nullopt;
    const Json* content = json_member(*result, "content");
    // A result without a "content" array counts as having no protocol form, and raw_output_of then
    // falls back to plain text.
    if (!content || !content->is_array()) return std::nullopt;
    Json raw = Json::object();
    raw["content"] = *content;
    // A null here or in "_meta" is treated as absent, and "isError" is kept only when it is a real
    // boolean.
    if (const Json* structured = json_member(*result, "structuredContent"); structured && !structured->is_null())
        raw["structuredContent"] = *structured;
    if (const Json* is_error = json_member(*result, "isError"); is_error && is_error->is_boolean())
        raw["isError"] = *is_error;
    if (const Json* meta = json_member(*result, "_meta"); meta && !meta->is_null()) raw["_meta"] = *meta;
    return raw;
}

Json raw_output_of(const ToolOutcome& outcome) {
    if (std::optional<Json> raw = mcp_raw_output(outcome.mcp_result)) return std::move(*raw);
    Json raw = Json::object();
    // Used for calls that gave no usable MCP result. The error wins over the output: an error "x"
    // becomes {"content": [{"type": "text", "text": "x"}]}.
    raw["content"] = Json::array({text_block(outcome.error ? *outcome.error : outcome.output)});
    return raw;
}

// Wraps each block as {"type": "content", "content": block}, leaving the block itself unchanged.
Json content_list_of(const Json& raw_output) {
    Json list = Json::array();
    if (const Json* content = json_member(raw_output, "content"); content && content->is_array()) {
        for (const Json& block : *content) {
            Json entry = Json::object();
            entry["type"] = "content";
            entry["content"] = block;
            list.push_back(std::move(entry));
        }
    }
    return list;
}

Json text_chunk_record(std::string piece) {
    Json update = Json::object();
    update["sessionUpdate"] = "agent_message_chunk";
    update["content"] = text_block(std::move(piece));
    return update;
}

// Translates to the hooks' convention: success becomes nullopt, meaning continue, and an error
// becomes the reason to stop.
std::optional<std::string> stop_reason_of(const Result<void>& outcome) {
    if (outcome.ok()) return std::nullopt;
    return outcome.error().message();
}

}  // namespace

Json tool_call_update_record(const std::string& name, const std::string& call_id, const std::string& arguments) {
    auto input = parse_json(arguments);
    Json update = Json::object();
    update["sessionUpdate"] = "tool_call";
    update["toolCallId"] = call_id;
    update["title"] = name;
    update["kind"] = "other";
    update["_meta"] = tool_name_meta(name);
    update["status"] = "in_progress";
    // Shows what the model wrote, not what the tool receives: empty arguments appear as null
    // although the loop passes {}, and `[1]` appears as it is although the loop refuses it.
    update["rawInput"] = input.ok() ? std::move(*input) : Json(nullptr);
    return update;
}

Json tool_result_update_record(const std::string& name, const std::string& call_id, const ToolOutcome& outcome) {
    Json raw_output = raw_output_of(outcome);
    // A call can fail in two ways: no result came back, or the tool answered and marked its own
    // result as an error.
    const bool failed = outcome.error.has_value() || is_true_member(raw_output, "isError");
    Json update = Json::object();
    update["sessionUpdate"] = "tool_call_update";
    update["toolCallId"] = call_id;
    update["title"] = name;
    update["_meta"] = tool_name_meta(name);
    update["status"] = failed ? "failed" : "completed";
    // Built before `raw_output` is moved into the update, since it reads the blocks from there.
    Json content = content_list_of(raw_output);
    update["rawOutput"] = std::move(raw_output);
    update["content"] = std::move(content);
    return update;
}

Result<void> record_tool_update(BuiltinSession& session, const Json& update) {
    // Held through the save, so no other holder of this mutex can change the session between the
    // append and the write.
    std::lock_guard session_lock(session.mutex);
    if (session.saved.pending) session.saved.pending->tools.push_back(update);
    return save_builtin_session(session);
}

Task<std::optional<std::string>> BuiltinAgentHooks::on_text_delta(std::string piece) {
    {
        std::lock_guard session_lock(session_->mutex);
        std::optional<PendingTurn>& pending = session_->saved.pending;
        // The size is tested before appending and pieces are added whole, so the text may pass the
        // limit once: 199,990 bytes plus a piece of 20 gives 200,010, and later pieces are no
        // longer added. The client is still sent every piece.
        if (pending && pending->text.size() <= kPendingTextLimit) pending->text += piece;
    }
    // `piece` is moved only here, after the pending text has taken its copy.
    auto sent = co_await record_session_update(*connection_, *session_, text_chunk_record(std::move(piece)));
    co_return stop_reason_of(sent);
}

Task<std::optional<std::string>> BuiltinAgentHooks::on_tool_call(std::string name, std::string call_id,
                                                                 std::string arguments) {
    co_return co_await record_and_send_tool_step(tool_call_update_record(name, call_id, arguments));
}

Task<std::optional<std::string>> BuiltinAgentHooks::on_tool_result(std::string name, std::string call_id,
                                                                   const ToolOutcome& outcome) {
    co_return co_await record_and_send_tool_step(tool_result_update_record(name, call_id, outcome));
}

Task<std::optional<std::string>> BuiltinAgentHooks::record_and_send_tool_step(Json update) {
    std::shared_ptr<BuiltinSession> session = session_;
    // Named: GCC 12 destroys a lambda temporary inside co_await twice.
    auto save = [session, &update] { return record_tool_update(*session, update); };
    Result<void> saved = co_await run_blocking(std::move(save));
    // Returning here keeps the client from seeing a tool step that the session file lacks.
    if (!saved.ok()) co_return saved.error().message();
    auto sent = co_await record_session_update(*connection_, *session_, std::move(update));
    co_return stop_reason_of(sent);
}

}  // namespace vantrel::builtin_agent
