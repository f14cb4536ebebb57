#include "tools/agent_hooks.h"

#include <mutex>

namespace vantrel::tools {
namespace {
std::mutex hook_mutex;
StopProjectAgents stop_hook;
}  // namespace

void set_stop_project_agents(StopProjectAgents stop) {
    std::lock_guard guard(hook_mutex);
    stop_hook = std::move(stop);
}

void stop_project_agents(std::string_view project_id) {
    StopProjectAgents stop;
    {
        std::lock_guard guard(hook_mutex);
        stop = stop_hook;
    }
    if (stop) stop(project_id);
}

}  // namespace vantrel::tools
