#include "cli/register_services.h"

#include "content/caption_frames.h"

namespace vantrel::cli {

void register_services() {
    // Later subsystems register their implementations here as well.
    content::register_caption_renderer();
}

}  // namespace vantrel::cli
