/*
 * Maps two menu item ids to front-end events and does nothing for any other id.
 */
#include "desktop/menu_events.h"

namespace vantrel::desktop {

void handle_menu_event(DesktopHandle& application, std::string_view item_id) {
    if (item_id == "check-update") application.emit_event("check-update", "null");
    else if (item_id == "about") application.emit_event("show-about", "null");
}

}  // namespace vantrel::desktop
