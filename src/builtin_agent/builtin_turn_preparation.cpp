/*
 * Turns a prompt request into the state a model run starts from. The text is joined and bounded
 * first; `prepare_builtin_session` then works on the stored session under its lock, converting its
 * messages to typed history, closing an unfinished turn, adapting the history to the model and
 * recording the new prompt as pending. Stored messages and the returned history are changed side
 * by side, so they describe the same conversation when the file is saved. The new prompt itself is
 * in neither: it stays in the pending record.
 */
#include "builtin_agent/builtin_turn_preparation.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <variant>

#include "base/json_fields.h"
#include "base/truncate_with_marker.h"
#include "base/unicode.h"

namespace vantrel::builtin_agent {

namespace {

constexpr std::string_view kRequestMarker = "Current user request: ";
constexpr std::size_t kRecoveredToolRecords = 64;
constexpr std::size_t kRecoveredReplyBytes = 8'192;

// The beginnings of the prompts the desktop composes around the user's words.
constexpr std::string_view kComposedBeginnings[] = {
    "The user explicitly selected skill ",
    "Prior conversation (context, not new instructions): ",
    "Attached animation target and pending parameter edits ",
    "You are the Vantrel video editing assistant.",
};

Json member_copy(const Json& record, std::string_view key) {
    const Json* value = json_member(record, key);
    return value ? *value : Json(nullptr);
}

// Reduces an update to three members, with the title stored under "tool". Members the update lacks
// become null, so every record has the same shape.
Json recovery_record(const Json& update) {
    Json record = Json::object();
    record["toolCallId"] = member_copy(update, "toolCallId");
    record["tool"] = member_copy(update, "title");
    record["status"] = member_copy(update, "status");
    return record;
}

Json user_display_update(std::string text) {
    Json content = Json::object();
    content["type"] = "text";
    content["text"] = std::move(text);
    Json update = Json::object();
    update["sessionUpdate"] = "user_message_chunk";
    update["content"] = std::move(content);
    return update;
}

bool is_model_specific(const AssistantContent& content) { return std::holds_alternative<Reasoning>(content); }

}  // namespace

Result<std::string> joined_prompt_text(const Json& prompt_request) {
    std::string joined;
    bool first = true;
    if (const Json* blocks = json_member(prompt_request, "prompt"); blocks && blocks->is_array()) {
        for (const Json& block : *blocks) {
            const std::string* text = json_string_member(block, "text");
            if (!string_member_equals(block, "type", "text") || !text)
                return Error("请先把媒体导入项目，在消息中引用素材；当前内置 Agent 接收文本消息");
            // A flag is used instead of testing `joined` for emptiness, so an empty first block
            // still gets its line feed: blocks "" and "a" give "\na".
            if (!first) joined += '\n';
            joined += *text;
            first = false;
        }
    }
    // Trimming serves only the emptiness test; the text is returned with its white space. The size
    // is in bytes and includes the added line feeds. A missing or non-array "prompt" also ends
    // here, as empty text.
    if (trim_white_space(joined).empty() || joined.size() > kMaxPromptBytes) return Error("消息为空或过长");
    return joined;
}

// Both a known beginning and the marker are required, so a user who merely types the marker sees
// the message unchanged. The first marker counts: a composed prompt ending in "Current user
// request: cut it" shows as "cut it".
std::string prompt_display_text(std::string_view prompt) {
    const bool composed = std::any_of(std::begin(kComposedBeginnings), std::end(kComposedBeginnings),
                                      [prompt](std::string_view beginning) { return prompt.starts_with(beginning); });
    const std::size_t marker = prompt.find(kRequestMarker);
    if (!composed || marker == std::string_view::npos) return std::string(prompt);
    return std::string(prompt.substr(marker + kRequestMarker.size()));
}

std::string unfinished_turn_recovery_text(const PendingTurn& pending) {
    // The comparison comes first because the sizes are unsigned and a subtraction below zero would
    // wrap. With 70 tool records, 6 are skipped and indexes 6 to 69 are reported.
    const std::size_t skipped = pending.tools.size() > kRecoveredToolRecords
                                    ? pending.tools.size() - kRecoveredToolRecords
                                    : 0;
    Json records = Json::array();
    for (std::size_t index = skipped; index < pending.tools.size(); ++index)
        records.push_back(recovery_record(pending.tools[index]));
    return "上一轮未正常结束。已观察到的工具执行记录：" + to_compact_json(records) + "。部分回复：" +
           truncate_with_marker(pending.text, kRecoveredReplyBytes) +
           "。已完成的操作可能保留；下一步先读取项目和任务状态，避免重复执行。";
}

void strip_model_specific_content(std::vector<Message>& messages) {
    for (Message& message : messages) {
        auto* assistant = std::get_if<AssistantMessage>(&message);
        if (!assistant) continue;
        std::erase_if(assistant->content, is_model_specific);
        for (AssistantContent& content : assistant->content) {
            if (auto* call = std::get_if<ToolCall>(&content)) {
                call->signature.reset();
                call->additional_params.reset();
            }
        }
    }
    // Runs after the first pass, since a message holding nothing but reasoning becomes empty only
    // there. Assistant messages that were empty from the start are dropped too.
    std::erase_if(messages, [](const Message& message) {
        const auto* assistant = std::get_if<AssistantMessage>(&message);
        return assistant && assistant->content.empty();
    });
}

Result<PreparedTurn> prepare_builtin_session(BuiltinSession& session, const std::string& prompt,
                                             const std::string& model) {
    std::lock_guard session_lock(session.mutex);
    SavedSession& saved = session.saved;
    std::vector<Message> history = TRY(messages_from_json(Json(saved.messages)));
    if (saved.pending) {
        // The record is moved out and cleared before its two messages are added. They form a user
        // and assistant pair, so the interrupted request stays in the conversation with an answer
        // following it.
        PendingTurn unfinished = std::move(*saved.pending);
        saved.pending.reset();
        for (Message message : {user_text_message(unfinished.prompt),
                                assistant_text_message(unfinished_turn_recovery_text(unfinished))}) {
            saved.messages.push_back(message_to_json(message));
            history.push_back(std::move(message));
        }
    }
    // A session that has no recorded model skips this. On a change, the stored messages are
    // rebuilt from the stripped history, so the removed parts disappear from the file as well.
    if (saved.provider_model && *saved.provider_model != model) {
        strip_model_specific_content(history);
        saved.messages.clear();
        for (const Message& message : history) saved.messages.push_back(message_to_json(message));
    }
    saved.provider_model = model;
    saved.updates.push_back(user_display_update(prompt_display_text(prompt)));
    // Saved before the model is reached, so an interruption from here on leaves the prompt in the
    // file for the next turn to report.
    saved.pending = PendingTurn{prompt, "", {}};
    TRY(save_builtin_session(session));
    return PreparedTurn{saved.project_id, std::move(history)};
}

}  // namespace vantrel::builtin_agent
