/*
 * Keeps the update phase as one process-wide string, "idle" at first, and takes a mutex for each
 * read and replacement.
 */
#include "desktop/update_phase.h"

#include <mutex>

namespace vantrel::desktop {
namespace {

std::mutex phase_mutex;
std::string phase = "idle";

}  // namespace

std::string current_update_phase() {
    const std::lock_guard lock(phase_mutex);
    return phase;
}

void set_update_phase(std::string next) {
    const std::lock_guard lock(phase_mutex);
    phase = std::move(next);
}

}  // namespace vantrel::desktop
