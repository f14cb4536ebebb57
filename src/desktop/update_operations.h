#pragma once
// Test seams of the self-update flow (update_operations.cpp); the
// operations themselves are reached through the dispatcher.

#include <functional>

namespace vantrel::desktop {

// Stands in for "is any agent turn running"; an empty function restores
// the agents' own answer.
void set_agent_turn_probe_for_testing(std::function<bool()> probe);

}  // namespace vantrel::desktop
