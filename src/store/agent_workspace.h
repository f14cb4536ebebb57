#pragma once
// Where per-project agent state lives.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace vantrel::store {

// data/agent-workspaces/<id> when that folder exists (the earlier layout),
// else <project folder>/.vantrel/agent. The id is checked first.
Result<std::filesystem::path> agent_workspace_dir(std::string_view project_id);

}  // namespace vantrel::store
