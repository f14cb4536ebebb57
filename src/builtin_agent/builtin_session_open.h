#pragma once
// Opening a built-in agent session for session/new or session/load: the
// request's MCP server list must name exactly this executable serving the
// served project, a loaded file must have been made for this project under
// the current identity, and the (new or normalised) file is written before
// the session becomes the current one.

#include <memory>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "builtin_agent/builtin_server_state.h"

namespace vantrel::builtin_agent {

// Runs under the state lock from start to end, with blocking file work:
// call it on the blocking pool. `request` is the ACP request's JSON form
// (its "mcpServers" is checked); `load_id` the session to load, none for a
// new one. A failure leaves the state's current session as it was.
Result<std::shared_ptr<const std::string>> open_builtin_session(BuiltinAgentServerState& state,
                                                                const std::string& project_id, const Json& request,
                                                                const std::optional<std::string>& load_id);

}  // namespace vantrel::builtin_agent
