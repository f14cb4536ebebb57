/*
 * Folds one event into the conversation state: the cursor moves first, then the payload goes to
 * the runs and permissions or to the job map, depending on its type. An agent payload finds or
 * creates its run by request id, updates the run's fields, sorts the content into history or live
 * output, and closes the run at a terminal stage. Events must be applied once each and in stored
 * order, because reply deltas and message chunks are appended to what is already there. Members of
 * an unexpected kind are mostly skipped or replaced by an empty value, so that later steps can
 * rely on the kind.
 */
#include "agent/apply_stream_event.h"

#include <algorithm>
#include <string_view>

#include "base/json_fields.h"

namespace vantrel::agent {

namespace {

bool ends_with(const Json& value, std::string_view suffix) {
    return value.is_string() && value.get_ref<const std::string&>().ends_with(suffix);
}

// The member of the given kind, made so when it is missing or of another kind.
Json& member_of_kind(Json& object, std::string_view key, Json empty) {
    // Indexing adds a missing key as null, so one comparison covers both cases: without "tools",
    // or with "tools": "x", the caller gets {}. The reference points into the object, so writes
    // through it change the run itself.
    Json& member = object[std::string(key)];
    if (member.type() != empty.type()) member = std::move(empty);
    return member;
}

// Two absent members are equal; an absent one equals nothing else.
bool same_member(const Json& a, const Json& b, std::string_view key) {
    const Json* left = json_member(a, key);
    const Json* right = json_member(b, key);
    // At least one pointer is null here, so they are equal only when both members are absent.
    if (left == nullptr || right == nullptr) return left == right;
    return json_values_equal(*left, *right);
}

bool has_text_content(const Json& update) {
    const Json* content = json_member(update, "content");
    return content != nullptr && string_member_equals(*content, "type", "text");
}

// Adjacent text chunks of one message become one entry.
void add_message_chunk(Json& messages, const Json& update) {
    // "Hel" and then "lo" with the same messageId and update kind become one entry "Hello". A tool
    // call's entry in between has another kind, so text after it starts a new entry and the order
    // of text and tools is kept. Chunks that both lack a messageId are joined too.
    if (!messages.empty()) {
        Json& last = messages.back();
        if (same_member(last, update, "messageId") && same_member(last, update, "sessionUpdate") &&
            has_text_content(last) && has_text_content(update)) {
            // The check above looks only at the content type, so the text itself may still be
            // missing.
            Json& text = member_of_kind(last["content"], "text", "");
            const std::string* more = json_string_member(update["content"], "text");
            if (more != nullptr) text.get_ref<std::string&>() += *more;
            return;
        }
    }
    messages.push_back(update);
}

void add_tool_report(Json& run, const std::string& tool_call_id, const Json& payload) {
    Json& tools = member_of_kind(run, "tools", Json::object());
    // The first report puts a placeholder into the messages, which fixes the tool's place among
    // the texts. The details live in "tools" under the same id, so later reports update them
    // without a second entry.
    if (!tools.contains(tool_call_id)) {
        tools[tool_call_id] = Json::object();
        member_of_kind(run, "messages", Json::array())
            .push_back(Json{{"sessionUpdate", "tool_call"}, {"toolCallId", tool_call_id}});
    }
    const Json* tool = json_member(payload, "tool");
    if (tool == nullptr || !tool->is_object()) return;
    Json& record = tools[tool_call_id];
    for (const auto& [key, value] : tool->items()) {
        // Null means not reported, not cleared: {"title": "Read", "status": "pending"} followed by
        // {"title": null, "status": "completed"} keeps the title and changes the status.
        if (!value.is_null()) record[key] = value;
    }
}

bool tool_finished(const Json& tool) {
    const Json& status = member_or_null(tool, "status");
    return status == "failed" || status == "completed" || status == "cancelled";
}

void end_run(State& state, Json& run, const Json& payload, const std::string& request_id) {
    const Json& stage = member_or_null(payload, "stage");
    run["status"] = stage;
    run["stopReason"] = member_or_null(payload, "stopReason");
    Json& tools = member_of_kind(run, "tools", Json::object());
    for (auto& [id, tool] : tools.items()) {
        // No further report is expected after the end, so an open tool would look busy for good.
        // Tools that already finished keep their own status.
        if (tool.is_object() && !tool_finished(tool)) tool["status"] = stage == "cancelled" ? "cancelled" : "interrupted";
    }
    // Requests for permission that belong to the ended run are withdrawn; those of other runs stay
    // open.
    std::erase_if(state.permissions, [&](const auto& entry) {
        return string_member_equals(entry.second, "requestId", request_id);
    });
}

Json& find_or_create_run(State& state, const std::string& request_id) {
    for (Json& run : state.runs) {
        if (string_member_equals(run, "requestId", request_id)) return run;
    }
    // Only the newest run keeps the replayed history of a resumed session.
    for (Json& run : state.runs) run["history"] = Json::array();
    // Room is made before the new run is added, so the list does not grow past the limit. The
    // reference returned below holds only until the list changes again.
    if (state.runs.size() >= kMaxConversationRuns) state.runs.erase(state.runs.begin());
    Json run = Json::object();
    run["requestId"] = request_id;
    run["status"] = "running";
    run["messages"] = Json::array();
    run["tools"] = Json::object();
    run["history"] = Json::array();
    run["text"] = "";
    state.runs.push_back(std::move(run));
    return state.runs.back();
}

void apply_agent_payload(State& state, const Json& payload) {
    const std::string* request_id = json_string_member(payload, "requestId");
    if (request_id == nullptr) return;
    const std::string request = *request_id;
    Json& run = find_or_create_run(state, request);

    run["lastSequence"] = member_or_null(payload, "sequence");
    // Session and prompt keep their earlier value when an event leaves them out, whereas sequence
    // and message follow each event, even to null.
    if (const Json& session = member_or_null(payload, "sessionId"); !session.is_null()) run["sessionId"] = session;
    if (const Json& prompt = member_or_null(payload, "prompt"); !prompt.is_null()) run["prompt"] = prompt;
    const Json& stage = member_or_null(payload, "stage");
    run["stage"] = stage.is_string() ? stage : Json("");
    run["message"] = member_or_null(payload, "message");
    // Cleared before the update is stored, so an event that both resets and replays becomes the
    // first entry of the new history.
    if (is_true_member(payload, "resetHistory")) run["history"] = Json::array();

    const Json& update = member_or_null(payload, "acp");
    const Json& kind = member_or_null(update, "sessionUpdate");
    const bool replay = is_true_member(payload, "replay");
    // Keeps only the latest update of each remaining kind, for example one "current_mode_update"
    // replacing another. Chunks and tool calls accumulate elsewhere.
    if (kind.is_string() && !replay && !ends_with(kind, "_chunk") && kind != "tool_call" &&
        kind != "tool_call_update") {
        member_of_kind(run, "agentState", Json::object())[kind.get<std::string>()] = update;
    }
    // Replayed content goes to the history alone; otherwise an earlier conversation would be
    // repeated in this run's text, messages and tools.
    if (replay) {
        member_of_kind(run, "history", Json::array()).push_back(update);
    } else {
        // Thought events carry a delta too; only the reply is the run's text.
        const std::string* delta = json_string_member(payload, "delta");
        if (delta != nullptr && stage == "reply") {
            Json& text = member_of_kind(run, "text", "");
            // The length is tested before appending, so a delta goes in whole or not at all and no
            // character is cut. At 511,999 bytes a delta of 10 still fits, giving 512,009; the
            // next one is dropped.
            if (text.get_ref<const std::string&>().size() <= kMaxRunTextBytes) text.get_ref<std::string&>() += *delta;
        }
        if (const std::string* tool_call_id = json_string_member(payload, "toolCallId")) {
            add_tool_report(run, *tool_call_id, payload);
        }
        if (ends_with(kind, "message_chunk")) add_message_chunk(member_of_kind(run, "messages", Json::array()), update);
        if (const Json& plan = member_or_null(payload, "plan"); !plan.is_null()) run["plan"] = plan;
    }

    if (const Json* permission = json_member(payload, "permission")) {
        if (const std::string* token = json_string_member(*permission, "token")) state.permissions[*token] = *permission;
    }
    // Handled after the addition, so an event that carries and resolves the same token leaves
    // nothing open.
    if (const std::string* resolved = json_string_member(payload, "permissionResolved")) {
        state.permissions.erase(*resolved);
    }
    // Comes last, so that a tool or permission arriving in the terminal event itself is closed as
    // well.
    if (is_terminal_stage(stage)) end_run(state, run, payload, request);
}

bool job_running(const Json& job) { return string_member_equals(job, "status", "running"); }

const std::string& created_at_or_empty(const Json& job) {
    static const std::string empty;
    const std::string* created = json_string_member(job, "createdAt");
    return created != nullptr ? *created : empty;
}

// The finished record created first; running ones are never evicted.
void evict_one_finished_job(State& state) {
    auto oldest = state.jobs.end();
    for (auto it = state.jobs.begin(); it != state.jobs.end(); ++it) {
        if (job_running(it->second)) continue;
        // Times are compared as text. A record without one counts as empty and goes before any
        // dated record; among equals the first in map order goes.
        if (oldest == state.jobs.end() || created_at_or_empty(it->second) < created_at_or_empty(oldest->second)) {
            oldest = it;
        }
    }
    if (oldest != state.jobs.end()) state.jobs.erase(oldest);
}

// The bound counts finished records only. Counting the running ones too
// would, while a job runs, evict one of the newest finished records that the
// job synchronisation keeps: it would append that record again at every
// synchronisation, and evict it again.
void apply_job_record(State& state, const Json& job) {
    const std::string* id = json_string_member(job, "id");
    if (id == nullptr) return;
    // The new record replaces the old one whole, unlike tool reports, which are merged.
    state.jobs[*id] = job;
    if (job_running(job) || state.jobs.size() <= kMaxStoredJobs) return;
    const auto finished = std::count_if(state.jobs.begin(), state.jobs.end(),
                                        [](const auto& entry) { return !job_running(entry.second); });
    // With 256 finished and 3 running jobs nothing goes; a 257th finished one evicts one. A single
    // eviction is enough because each call adds at most one finished record.
    if (static_cast<std::size_t>(finished) > kMaxStoredJobs) evict_one_finished_job(state);
}

}  // namespace

void apply_agent_stream_event(State& state, const Json& event) {
    const Json& cursor = member_or_null(event, "cursor");
    // An event without an unsigned cursor leaves the position as it was, but its payload is still
    // applied.
    if (cursor.is_number_unsigned()) state.cursor = cursor.get<std::uint64_t>();
    const Json& type = member_or_null(event, "type");
    const Json& payload = member_or_null(event, "payload");
    if (type == "agent") apply_agent_payload(state, payload);
    else if (type == "job") apply_job_record(state, payload);
}

}  // namespace vantrel::agent
