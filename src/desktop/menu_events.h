#pragma once
// The application's own menu items, turned into front-end events.

#include <string_view>

#include "desktop/desktop_handle.h"

namespace vantrel::desktop {

// "check-update" emits "check-update", "about" emits "show-about", both with
// a null payload; the system handles every other item itself.
void handle_menu_event(DesktopHandle& application, std::string_view item_id);

}  // namespace vantrel::desktop
