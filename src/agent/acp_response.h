#pragma once
// Recognising the agent's response to one of the client's requests, and what
// it says, for every client-side loop that waits for one.

#include <cstdint>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::agent {

// A message with this numeric id and no method.
bool is_acp_response_to(const Json& message, std::uint64_t id);

// The "result" (null when absent) when "error" is absent or null, else
// "ACP: " and the error's compact JSON.
Result<Json> acp_response_outcome(const Json& response);

// The failure is the agent's own error answer (not a time-out, an exit or
// unreadable output).
bool is_acp_error_answer(const Error& error);

}  // namespace vantrel::agent
