#pragma once
// The application menu as data: the shell turns it into native menus, so the
// texts, ids and order are decided (and tested) here.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vantrel::desktop {

class DesktopHandle;

// The platform's standard actions with their standard shortcuts.
enum class PredefinedAction { none, hide, quit, undo, redo, cut, copy, paste, select_all };

struct MenuItem {
    enum class Kind { item, separator, predefined };
    Kind kind = Kind::item;
    std::string id;  // only the application's own items have one
    std::string text;
    PredefinedAction action = PredefinedAction::none;
};

struct Submenu {
    std::string title;
    std::vector<MenuItem> items;
};

struct MenuModel {
    std::vector<Submenu> submenus;
};

// Chinese when `language` is exactly "zh", English otherwise.
MenuModel build_menu_model(std::string_view language);

// Builds the menu for `language` and installs it in place of the current one.
Result<void> install_menu(DesktopHandle& application, std::string_view language);

}  // namespace vantrel::desktop
