/*
 * Decides whether a message answers a given request and turns the answer into a result or an
 * error, marking the agent's own errors with a prefix that is_acp_error_answer looks for later.
 */
#include "agent/acp_response.h"

#include <string>
#include <string_view>

#include "base/json_fields.h"

namespace vantrel::agent {

namespace {
// The colon matters: timeout texts start with "ACP " too, but do not match.
constexpr std::string_view kErrorAnswerPrefix = "ACP: ";
}  // namespace

// The agent numbers its own requests, so one may carry the same id; its "method" member rules it
// out. A string id such as "7" does not match 7.
bool is_acp_response_to(const Json& message, std::uint64_t id) {
    const Json* message_id = json_member(message, "id");
    return message_id && message_id->is_number_unsigned() && message_id->get<std::uint64_t>() == id &&
           !json_member(message, "method");
}

// An "error" of null counts as absent.
Result<Json> acp_response_outcome(const Json& response) {
    const Json& error = member_or_null(response, "error");
    if (!error.is_null()) return Error(std::string(kErrorAnswerPrefix) + to_compact_json(error));
    return member_or_null(response, "result");
}

bool is_acp_error_answer(const Error& error) { return error.message().starts_with(kErrorAnswerPrefix); }

}  // namespace vantrel::agent
