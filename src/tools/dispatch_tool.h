#pragma once
// The one road to every tool body, for the command line, MCP, agents and the
// desktop: scope rules, exact name match, the body, then the
// "project-changed" announcement of a committed change.

#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "store/locked_project.h"

namespace vantrel::tools {

// The one project that binds a caller (an MCP server started with
// --project, an agent session); nullopt for an unbound caller.
using ToolScope = std::optional<std::string>;

// Runs one tool call. Abandoning the awaited call stops its child processes;
// background jobs it started keep running.
Task<Result<Json>> dispatch_tool(Json arguments, std::string name, ToolScope scope);
// The same for a caller that has already opened the call's project for the
// change it asks for: set_timeline then changes the document read under
// that lock instead of reading it again. Any other tool lets it go unused.
Task<Result<Json>> dispatch_tool(Json arguments, std::string name, ToolScope scope,
                                 std::optional<store::LockedProject> opened_project);

}  // namespace vantrel::tools
