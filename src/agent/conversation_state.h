#pragma once
// A project's conversation as the store holds it: the cursor of the last
// applied event, the recent requests ("runs"), the project's job records and
// the permission requests still waiting for an answer.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::agent {

// The most recent requests kept; the oldest goes first.
inline constexpr std::size_t kMaxConversationRuns = 12;

struct State {
    std::uint64_t cursor = 0;
    Json runs = Json::array();  // of ConversationRun objects, oldest first
    std::unordered_map<std::string, Json> jobs;         // job id → job record
    std::unordered_map<std::string, Json> permissions;  // token → permission record
};

// {"cursor", "runs", "jobs", "permissions"}, in this order.
Json serialize_state(const State& state);

// "cursor" is required; the other members may be missing (empty), unknown
// members are ignored. Runs that are not objects are dropped: nothing this
// program writes has them.
Result<State> decode_state(const Json& value);

// The stages that end a request.
bool is_terminal_stage(const Json& stage);

}  // namespace vantrel::agent
