#include "cli/register_services.h"

#include "agent/agent_registries.h"
#include "content/caption_frames.h"

namespace vantrel::cli {

void register_services() {
    // Later subsystems register their implementations here as well.
    content::register_caption_renderer();
    agent::register_agent_services();
}

}  // namespace vantrel::cli
