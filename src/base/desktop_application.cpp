/*
 * Holds one process-wide atomic flag, false until set, so any thread may read it.
 */
#include "base/desktop_application.h"

#include <atomic>

namespace vantrel {
namespace {

constinit std::atomic<bool> started{false};

}  // namespace

bool desktop_application_started() { return started.load(); }

void set_desktop_application_started(bool value) { started.store(value); }

}  // namespace vantrel
