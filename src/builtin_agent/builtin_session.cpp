/*
 * Converts a session between its JSON file text and `SavedSession`, and writes it back to disk.
 * Reading goes through small checked getters that return an error naming the offending key, and
 * `TRY` passes the first such error straight up, so a caller gets either a whole session or none.
 * Writing mirrors the reader: what `saved_session_json` produces, `decode_saved_session` accepts,
 * including the nulls it writes for absent members.
 */
#include "builtin_agent/builtin_session.h"

#include "base/files.h"

namespace vantrel::builtin_agent {

namespace {

Error missing_field(std::string_view key) { return Error("missing field `" + std::string(key) + "`"); }
Error wrong_kind(std::string_view key, std::string_view expected) {
    return Error("invalid type for `" + std::string(key) + "`: expected " + std::string(expected));
}

// A missing key and a value of the wrong kind give different errors; null counts as the wrong kind
// here, not as absent.
Result<std::string> required_saved_text(const Json& object, std::string_view key) {
    const Json* value = json_member(object, key);
    if (!value) return missing_field(key);
    if (!value->is_string()) return wrong_kind(key, "a string");
    return value->get<std::string>();
}

// Checks only that the value is an array. The items are copied as they are, so a malformed message
// surfaces later, when the turn converts the messages.
Result<std::vector<Json>> array_items(const Json& value, std::string_view key) {
    if (!value.is_array()) return wrong_kind(key, "an array");
    return std::vector<Json>(value.begin(), value.end());
}

Result<std::vector<Json>> required_array(const Json& object, std::string_view key) {
    const Json* value = json_member(object, key);
    if (!value) return missing_field(key);
    return array_items(*value, key);
}

// Absent or null: none.
const Json* optional_member(const Json& object, std::string_view key) {
    const Json* value = json_member(object, key);
    return value && !value->is_null() ? value : nullptr;
}

Result<PendingTurn> decode_pending(const Json& value) {
    if (!value.is_object()) return wrong_kind("pending", "an object");
    PendingTurn pending;
    pending.prompt = TRY(required_saved_text(value, "prompt"));
    pending.text = TRY(required_saved_text(value, "text"));
    pending.tools = TRY(required_array(value, "tools"));
    return pending;
}

Json array_of(const std::vector<Json>& items) {
    Json array = Json::array();
    for (const Json& item : items) array.push_back(item);
    return array;
}

}  // namespace

Result<SavedSession> decode_saved_session(std::string_view text) {
    const Json document = TRY(parse_json_unique_keys(text));
    if (!document.is_object()) return Error("invalid type: expected a session object");
    SavedSession saved;
    saved.project_id = TRY(required_saved_text(document, "project_id"));
    const Json* identity = json_member(document, "identity");
    if (!identity) return missing_field("identity");
    // Any JSON value is accepted, even null. Whether it matches the current agent is decided by
    // the code that opens the session.
    saved.identity = *identity;
    saved.messages = TRY(required_array(document, "messages"));
    if (const Json* model = optional_member(document, "provider_model")) {
        if (!model->is_string()) return wrong_kind("provider_model", "a string or null");
        saved.provider_model = model->get<std::string>();
    }
    if (const Json* pending = optional_member(document, "pending")) saved.pending = TRY(decode_pending(*pending));
    // Unlike `provider_model` and `pending`, this member may be absent but not null: a null
    // reaches `array_items` and is refused. The writer always puts an array here, empty when there
    // are no updates.
    if (const Json* updates = json_member(document, "updates")) saved.updates = TRY(array_items(*updates, "updates"));
    return saved;
}

Json saved_session_json(const SavedSession& saved) {
    Json document = Json::object();
    document["project_id"] = saved.project_id;
    document["identity"] = saved.identity;
    document["messages"] = array_of(saved.messages);
    document["provider_model"] = saved.provider_model ? Json(*saved.provider_model) : Json(nullptr);
    if (saved.pending) {
        Json pending = Json::object();
        pending["prompt"] = saved.pending->prompt;
        pending["text"] = saved.pending->text;
        pending["tools"] = array_of(saved.pending->tools);
        document["pending"] = std::move(pending);
    } else {
        document["pending"] = nullptr;
    }
    document["updates"] = array_of(saved.updates);
    return document;
}

// Serialises the whole session each time, so the cost grows with the conversation. The lock
// matters because both `path` and `saved` are read here.
Result<void> save_builtin_session(const BuiltinSession& session) {
    return write_json_atomically_path(session.path, saved_session_json(session.saved));
}

}  // namespace vantrel::builtin_agent
