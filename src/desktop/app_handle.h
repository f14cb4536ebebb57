#pragma once
// The process's application handle, written once by the setup hook: every
// subsystem's front-end events reach the page through it.

#include <memory>

#include "desktop/desktop_handle.h"

namespace vantrel::desktop {

// Keeps `handle` unless one is kept already (the first writer wins) and
// routes `emit_frontend_event` to it, and marks the process as the desktop
// application. False when one was kept.
bool set_app_handle(std::shared_ptr<DesktopHandle> handle);

// The kept handle; null before setup.
std::shared_ptr<DesktopHandle> app_handle();

}  // namespace vantrel::desktop
