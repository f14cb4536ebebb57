#pragma once
// What session/load shows the client of a saved conversation: the recorded
// updates when there are any, else the text of its user and assistant
// messages, a composed model prompt cut down to the user's own request.

#include <vector>

#include "base/json.h"
#include "builtin_agent/builtin_session.h"

namespace vantrel::builtin_agent {

// The session/update payloads ("update" objects) to send, in order.
std::vector<Json> build_session_replay(const SavedSession& saved);

}  // namespace vantrel::builtin_agent
