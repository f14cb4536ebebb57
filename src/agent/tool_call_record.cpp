/*
 * Keeps one JSON record per tool call in the run and derives the copy that is published. Updates
 * are merged into the stored record; the tool name and job id are worked out from it afresh for
 * each copy and set on the copy alone.
 */
#include "agent/tool_call_record.h"

#include "base/json_fields.h"

namespace vantrel::agent {

namespace {

Json tool_name_of(const Json& record) {
    if (const Json* name = json_member(record, "name")) return *name;
    if (const Json* meta = json_member(record, "_meta")) {
        if (const Json* name = json_member(*meta, "ai.vantrel/toolName")) return *name;
    }
    return nullptr;
}

// The structured result, else the first text content that is JSON.
std::optional<Json> tool_result_of(const Json& record) {
    const Json& output = member_or_null(record, "rawOutput");
    if (const Json* structured = json_member(output, "structuredContent")) {
        if (const Json* result = json_member(*structured, "result")) return *result;
    }
    const Json& content = member_or_null(output, "content");
    if (!content.is_array()) return std::nullopt;
    // Text that does not parse is passed over: of "done" and then {"id":"j1"}, the second is the
    // result. Any valid JSON ends the search, even a bare number.
    for (const Json& item : content) {
        const std::string* text = json_string_member(item, "text");
        if (text == nullptr) continue;
        if (auto parsed = parse_json(*text); parsed.ok()) return std::move(parsed).value();
    }
    return std::nullopt;
}

}  // namespace

const Json& merge_tool_call_update(AgentRun& run, const std::string& id, const Json& update) {
    // An existing record is left as it is, so the defaults are set only for a new id. A later
    // {"status":"completed"} then changes the status and keeps the title.
    auto [entry, created] = run.tool_calls.try_emplace(id);
    Json& record = entry->second;
    if (created) record = Json{{"toolCallId", id}, {"title", "执行工具"}, {"status", "pending"}};
    // An update that is not an object still leaves a new id with its default record. Members are
    // replaced whole; nested objects are not merged.
    if (update.is_object()) {
        for (const auto& [key, value] : update.items()) record[key] = value;
    }
    return record;
}

Json published_tool_record(const Json& record) {
    Json copy = record;
    copy["toolName"] = tool_name_of(record);
    if (const auto result = tool_result_of(record)) {
        const Json* id = json_member(*result, "id");
        // The result counts as a job only when kind, status and id are all text, so a result that
        // merely has an id gives no "jobId".
        if (json_string_member(*result, "kind") != nullptr && json_string_member(*result, "status") != nullptr &&
            id != nullptr && id->is_string()) {
            copy["jobId"] = *id;
        }
    }
    return copy;
}

}  // namespace vantrel::agent
