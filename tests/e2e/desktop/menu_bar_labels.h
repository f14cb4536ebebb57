#pragma once
// What the window's menu bar says, read the way the desktop reads it: GTK
// publishes the application's menus on the session bus and names them in
// the window's X properties.

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::testing {

// Every label of the menu bar of the X window `xid`, menus before their
// items; empty when the window publishes none.
std::vector<std::string> menu_bar_labels(std::uint64_t xid);

}  // namespace vantrel::testing
