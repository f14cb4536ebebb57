#pragma once
// The environment that Node-based agent adapters need: the Codex program's
// location, and a working Node.js first on the search path.

#include <string_view>

#include "base/process.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

// For "codex" without an inherited CODEX_PATH, points it at the data
// directory's installed "codex" when that exists. For every id but "viz" and
// "kimi", probes the Node.js candidates (the "agentNodePath" setting, the
// helper program search for "node", the Codex runtime's own node under the
// home folder) one after another with "--version", each given 2 seconds,
// and puts the first usable one's folder in front of this process's PATH
// for the child. Unusable candidates are passed over silently; the only
// failure is a folder holding ":".
Task<Result<void>> prepare_agent_node_runtime(std::string_view id, ProcessSpec& spec);

}  // namespace vantrel::agent
