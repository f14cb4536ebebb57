/*
 * Turns one session/update into at most one agent event, changing the run's state on the way.
 * describe_update picks a case by the update's "sessionUpdate" text; that case may grow the reply
 * or thought, merge a tool record or set the session failure, and yields a stage, a message and a
 * payload. describe_acp_update emits the result only afterwards, so a preview is copied after its
 * chunk was handled. Each payload carries the raw update under "acp".
 */
#include "agent/acp_update_description.h"

#include <string>
#include <string_view>

#include "agent/agent_event.h"
#include "agent/tool_call_record.h"
#include "base/frontend_events.h"
#include "base/json_fields.h"

namespace vantrel::agent {

namespace {

// A notice some agents send with their first reply; never part of the answer.
constexpr std::string_view kShortenedSkillsNotice = "Warning: Skill descriptions were shortened";

// The caps are tested before appending: a text passes its cap by one chunk.
void accumulate(std::string& text, const std::string& chunk, std::size_t cap) {
    // With the reply cap of 511'999, a text of exactly 511'999 bytes still takes one whole chunk
    // of whatever length; from 512'000 bytes on nothing is added. Chunks are taken whole or not at
    // all, never cut.
    if (text.size() <= cap) text += chunk;
}

Json member_copy(const Json& object, std::string_view key) { return member_or_null(object, key); }

struct DescribedUpdate {
    std::string stage;
    std::string message;
    Json payload;
};

// Without a text "toolCallId" there is no event and no record is touched. Title and status are
// read from the merged record, not from the update itself.
std::optional<DescribedUpdate> describe_tool_call(AgentRun& run, const Json& update) {
    const std::string* id = json_string_member(update, "toolCallId");
    if (id == nullptr) return std::nullopt;
    const std::string tool_call_id = *id;
    const Json tool = published_tool_record(merge_tool_call_update(run, tool_call_id, update));
    const std::string* title_text = json_string_member(tool, "title");
    const std::string* status_text = json_string_member(tool, "status");
    // A record without a text title or status gets these defaults, which give the message "执行工具 ·
    // pending".
    const std::string title = title_text != nullptr ? *title_text : "执行工具";
    const std::string status = status_text != nullptr ? *status_text : "pending";
    // The tool may have changed the project; the front end reloads it.
    if (status == "completed" || status == "failed") {
        // Sent directly and not through emit_agent_event, so a quiet run sends it too. Replayed
        // history does not get here, because describe_update returns before it.
        emit_frontend_event("project-changed", Json{{"projectId", run.project_id}});
    }
    Json payload = Json::object();
    payload["toolCallId"] = tool_call_id;
    payload["toolStatus"] = status;
    payload["toolTitle"] = title;
    payload["content"] = member_copy(tool, "content");
    payload["rawInput"] = member_copy(tool, "rawInput");
    payload["rawOutput"] = member_copy(tool, "rawOutput");
    payload["tool"] = tool;
    payload["acp"] = update;
    return DescribedUpdate{"running", title + " · " + status, std::move(payload)};
}

// A null failure clears the stored one. One of severity "error" replaces it with its title, or
// clears it when the title is not text. Other severities leave it as it was.
void note_session_failure(AgentRun& run, const Json& failure) {
    if (failure.is_null()) {
        run.session_failure.reset();
    } else if (string_member_equals(failure, "severity", "error")) {
        const std::string* title = json_string_member(failure, "title");
        run.session_failure = title != nullptr ? std::optional<std::string>(*title) : std::nullopt;
    }
}

// The value at "/_meta/jetbrains/air/sessionFailure", null included.
const Json* session_failure_of(const Json& update) {
    // Goes down one key at a time and stops at the first absent one. A null pointer means the path
    // is absent; a pointer to a JSON null means the agent sent null, which clears the failure.
    const Json* value = &update;
    for (const char* key : {"_meta", "jetbrains", "air", "sessionFailure"}) {
        value = json_member(*value, key);
        if (value == nullptr) return nullptr;
    }
    return value;
}

// The event an update becomes, or none. Not a coroutine: GCC 12 mishandles
// initializer lists inside co_await expressions.
std::optional<DescribedUpdate> describe_update(AgentRun& run, const Json& update) {
    // Comes before the other cases so that replayed history leaves the reply, the thought, the
    // tool records and the session failure untouched.
    if (run.replaying) return DescribedUpdate{"history", "正在恢复历史消息", Json{{"replay", true}, {"acp", update}}};
    const Json& kind_value = member_or_null(update, "sessionUpdate");
    // A missing or non-text kind becomes the empty string, matches no case and ends in the general
    // status event at the bottom.
    const std::string kind = kind_value.is_string() ? kind_value.get<std::string>() : std::string();
    const Json& content = member_or_null(update, "content");
    const std::string* text = json_string_member(content, "text");

    if (kind == "plan") {
        return DescribedUpdate{"running", "更新执行计划", Json{{"plan", member_copy(update, "entries")}, {"acp", update}}};
    }
    if (kind == "tool_call" || kind == "tool_call_update") return describe_tool_call(run, update);
    if (kind == "agent_thought_chunk") {
        if (text == nullptr) return std::nullopt;
        accumulate(run.thought, *text, kMaxThoughtBytes);
        return DescribedUpdate{"thought", "正在思考",
                               Json{{"preview", run.thought}, {"delta", *text}, {"acp", update}, {"content", content}}};
    }
    if (kind == "agent_message_chunk" && text != nullptr) {
        // Returns before accumulate, so the notice reaches neither the run's reply nor an event.
        if (text->size() >= kShortenedSkillsNotice.size() && text->starts_with(kShortenedSkillsNotice)) return std::nullopt;
        accumulate(run.reply, *text, kMaxReplyBytes);
        return DescribedUpdate{"reply", "正在接收回复",
                               Json{{"preview", run.reply}, {"delta", *text}, {"acp", update}, {"content", content}}};
    }
    if (kind == "agent_message_chunk") {
        return DescribedUpdate{"running", "收到媒体内容", Json{{"acp", update}, {"content", content}}};
    }
    // Without a sessionFailure path a "session_info_update" falls through to the general status
    // event.
    if (const Json* failure = kind == "session_info_update" ? session_failure_of(update) : nullptr) {
        note_session_failure(run, *failure);
        return DescribedUpdate{"running", "收到 Agent 诊断", Json{{"diagnostic", *failure}, {"acp", update}}};
    }
    if (kind == "config_option_update") {
        return DescribedUpdate{"running", "更新 Agent 配置",
                               Json{{"configOptions", member_copy(update, "configOptions")}, {"acp", update}}};
    }
    return DescribedUpdate{"running", "更新 Agent 状态", Json{{"acp", update}}};
}

}  // namespace

Task<void> describe_acp_update(AgentRun& run, Json update) {
    // Runs before emit_agent_event looks at run.quiet: a quiet run still collects its reply,
    // thought and tool records, and only the event is withheld.
    std::optional<DescribedUpdate> described = describe_update(run, update);
    if (!described) co_return;
    co_await emit_agent_event(run, std::move(described->stage), std::move(described->message),
                              std::move(described->payload));
}

}  // namespace vantrel::agent
