#pragma once
// The configuration options of a project's agent (its mode, model,
// reasoning level and the like) as the front end shows and changes them,
// and the user's choices remembered in the agent's session file so that a
// new session gets them back.

#include <string>

#include "agent/acp_connection.h"
#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

// Both read the project first; "viz" goes to online::hosted_agent_config_options.
// agentConfigOptions: the agent's current options. An external agent is
// taken (or started quietly) under the key's turn lock, its pending updates
// read, its model refreshed, and kept for the next turn.
Task<Result<Json>> agent_config_options(std::string project_id, std::string agent_id, AcpTimings timings = {});
// setAgentConfigOption: the options the agent answers after the change,
// remembered in "selectedConfig".
Task<Result<Json>> set_agent_config_option(std::string project_id, std::string agent_id, std::string config_id,
                                           std::string value, AcpTimings timings = {});
// Rewrites "selectedConfig" of the agent's session file from `options`:
// the "mode", "model" and "thought_level" options (and Codex's "fast-mode"),
// a true value as "on", false as "off".
Result<void> save_selected_agent_config(const std::string& project_id, const std::string& agent_id, const Json& options);

}  // namespace vantrel::agent
