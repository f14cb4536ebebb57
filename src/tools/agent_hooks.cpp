/*
 * Keeps one process-wide callback: set_stop_project_agents stores it and stop_project_agents calls
 * it with the project id.
 */
#include "tools/agent_hooks.h"

#include "base/process_hook.h"

namespace vantrel::tools {
namespace {
constinit ProcessHook<StopProjectAgents> stop_hook;
}  // namespace

void set_stop_project_agents(StopProjectAgents stop) { stop_hook.set(std::move(stop)); }

void stop_project_agents(std::string_view project_id) { stop_hook.call(project_id); }

}  // namespace vantrel::tools
