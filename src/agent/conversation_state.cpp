/*
 * Turns a conversation's State into one JSON object and back, and tells which stages are final.
 * Decoding stops at the first member of the wrong type and returns an error instead of a partly
 * filled State.
 */
#include "agent/conversation_state.h"

namespace vantrel::agent {

namespace {

Json map_object(const std::unordered_map<std::string, Json>& map) {
    Json object = Json::object();
    for (const auto& [key, value] : map) object[key] = value;
    return object;
}

// Only the container's type is checked, not the records in it: {"a": 5} decodes to one entry
// holding 5. `name` serves the error text alone.
Result<std::unordered_map<std::string, Json>> decode_map(const Json& value, std::string_view name) {
    if (!value.is_object()) return Error("invalid type for " + std::string(name) + ": expected a map");
    std::unordered_map<std::string, Json> map;
    for (const auto& [key, record] : value.items()) map.emplace(key, record);
    return map;
}

}  // namespace

Json serialize_state(const State& state) {
    Json value = Json::object();
    value["cursor"] = state.cursor;
    value["runs"] = state.runs;
    value["jobs"] = map_object(state.jobs);
    value["permissions"] = map_object(state.permissions);
    return value;
}

Result<State> decode_state(const Json& value) {
    if (!value.is_object()) return Error("invalid type: expected struct State");
    State state;
    const Json* cursor = json_member(value, "cursor");
    if (cursor == nullptr) return Error("missing field `cursor`");
    // A parsed 5 is unsigned and passes; -1 and 5.0 are other number types and fail here, before
    // get could convert them.
    if (!cursor->is_number_unsigned()) return Error("invalid type for cursor: expected u64");
    state.cursor = cursor->get<std::uint64_t>();
    if (const Json* runs = json_member(value, "runs")) {
        if (!runs->is_array()) return Error("invalid type for runs: expected a sequence");
        for (const Json& run : *runs) {
            if (run.is_object()) state.runs.push_back(run);
        }
    }
    if (const Json* jobs = json_member(value, "jobs")) state.jobs = TRY(decode_map(*jobs, "jobs"));
    if (const Json* permissions = json_member(value, "permissions")) {
        state.permissions = TRY(decode_map(*permissions, "permissions"));
    }
    return state;
}

// A stage that is not a text counts as not terminal, so such a request is treated as still going
// on.
bool is_terminal_stage(const Json& stage) {
    return stage.is_string() && (stage == "complete" || stage == "cancelled" || stage == "error");
}

}  // namespace vantrel::agent
