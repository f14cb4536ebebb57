#pragma once
// How external coding agents register this program as their MCP server: the
// command lines to paste and the configuration entry.

#include "base/json.h"

namespace vantrel::desktop {

// {codex, claude, config} for the running executable ("" when unknown).
Json integration_info();

// The same for a given executable path.
Json integration_info_for(const std::string& executable);

}  // namespace vantrel::desktop
