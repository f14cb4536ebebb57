#pragma once
// The application menu on GTK: the core's menu model as a GMenu menu bar
// whose items name actions of the application ("app.about", "app.quit", …).

#include <functional>
#include <string_view>

#include <gtk/gtk.h>

#include "base/result.h"
#include "desktop/menu_model.h"

namespace vantrel::shell {

class MainWindow;

// The application's own items ("about", "check-update") by id.
using MenuItemHandler = std::function<void(std::string_view item_id)>;

// Adds the actions every menu names, once: the own items go to `on_item`,
// Hide iconifies the window, Quit closes it, the Edit items run the web
// view's editing commands. Only Quit gets a shortcut (Ctrl+Q): GTK runs
// application shortcuts before the focused view sees the key, so the
// standard editing shortcuts would take the page's own (undo, cut, …).
void add_menu_actions(GtkApplication* application, MainWindow& window, MenuItemHandler on_item);

// Builds the menu bar of `menu` and installs it in place of the one shown.
// Main thread only. Fails, leaving the menu in place, on an item that names
// no action.
Result<void> install_application_menu(GtkApplication* application, const desktop::MenuModel& menu);

}  // namespace vantrel::shell
