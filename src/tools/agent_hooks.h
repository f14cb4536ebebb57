#pragma once
// What the tools need of the external agents, which are built above this
// library: the agents register their implementation at start-up. Without
// one, no agent runs in this process and there is nothing to stop.

#include <functional>
#include <string_view>

namespace vantrel::tools {

using StopProjectAgents = std::function<void(std::string_view project_id)>;

void set_stop_project_agents(StopProjectAgents stop);
// Tells every running agent session of the project to stop.
void stop_project_agents(std::string_view project_id);

}  // namespace vantrel::tools
