#pragma once
// The setup hook of the desktop application, run once on the main thread
// when the window system is ready.

#include <memory>

#include "base/result.h"
#include "desktop/desktop_handle.h"

namespace vantrel::desktop {

// The data directory, the loopback media server, the application handle, the
// analytics switch and worker, and the English menu, in this order; the first
// failing step ends it with its error. The shell then routes every menu
// activation to `handle_menu_event`.
Result<void> run_desktop_setup(std::shared_ptr<DesktopHandle> application);

}  // namespace vantrel::desktop
