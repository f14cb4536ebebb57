/*
 * Turns the core's menu model into GMenu objects and connects their items to actions on the
 * application. The two halves meet by name only: building writes "app." names into the items, and
 * add_menu_actions registers the same names without the prefix. Submenus are all built before the
 * visible bar is touched, so a bad item leaves it as it was.
 */
#include "shell/application_menu.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/main_window.h"

namespace vantrel::shell {
namespace {

using desktop::PredefinedAction;

// The action of a predefined item, without the "app." prefix.
const char* predefined_action_name(PredefinedAction action) {
    // Only none ends in the null return, which detailed_action reports as an error.
    switch (action) {
        case PredefinedAction::hide: return "hide";
        case PredefinedAction::quit: return "quit";
        case PredefinedAction::undo: return "undo";
        case PredefinedAction::redo: return "redo";
        case PredefinedAction::cut: return "cut";
        case PredefinedAction::copy: return "copy";
        case PredefinedAction::paste: return "paste";
        case PredefinedAction::select_all: return "select-all";
        case PredefinedAction::none: break;
    }
    return nullptr;
}

// An own item with id "about" becomes "app.about", and a predefined select_all becomes
// "app.select-all". The prefix is the action group GTK gives the application.
Result<std::string> detailed_action(const desktop::MenuItem& item) {
    if (item.kind == desktop::MenuItem::Kind::item) {
        if (item.id.empty()) return Error("menu item " + item.text + " has no id");
        return "app." + item.id;
    }
    const char* name = predefined_action_name(item.action);
    if (!name) return Error("menu item " + item.text + " has no action");
    return std::string("app.") + name;
}

// Lets unique_ptr give back the one reference it owns; containers that hold the menu keep
// references of their own.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using MenuRef = std::unique_ptr<GMenu, GObjectUnref>;

// A separator starts a new section: GMenu draws separators between sections.
Result<MenuRef> build_submenu(const desktop::Submenu& submenu) {
    MenuRef menu(g_menu_new());
    MenuRef section(g_menu_new());
    // Empty sections are dropped, so leading, trailing and doubled separators draw nothing: A,
    // separator, separator, B gives the two sections A and B. The parent menu takes its own
    // reference, so replacing the section here does not destroy the appended one.
    auto close_section = [&] {
        if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0)
            g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(section.get()));
        section.reset(g_menu_new());
    };
    for (const desktop::MenuItem& item : submenu.items) {
        if (item.kind == desktop::MenuItem::Kind::separator) {
            close_section();
            continue;
        }
        const std::string action = TRY(detailed_action(item));
        g_menu_append(section.get(), item.text.c_str(), action.c_str());
    }
    // The last section has no separator after it to close it.
    close_section();
    return menu;
}

// The user data of the callbacks below. The window is borrowed and must outlive the actions.
struct ActionContext {
    MainWindow* window;
    MenuItemHandler on_item;
};

// The action's name is the item's id without the prefix, so one callback serves all own items.
void on_own_item(GSimpleAction* action, GVariant*, gpointer data) {
    static_cast<ActionContext*>(data)->on_item(g_action_get_name(G_ACTION(action)));
}

void on_hide(GSimpleAction*, GVariant*, gpointer data) {
    gtk_window_iconify(static_cast<ActionContext*>(data)->window->window());
}

// Asks the window to close as its close button would, so close handlers still run; quitting the
// application directly would bypass them.
void on_quit(GSimpleAction*, GVariant*, gpointer data) {
    gtk_window_close(static_cast<ActionContext*>(data)->window->window());
}

// The view applies the command to whatever is focused or selected in the page.
void run_editing_command(gpointer data, const char* command) {
    webkit_web_view_execute_editing_command(static_cast<ActionContext*>(data)->window->view(), command);
}

}  // namespace

void add_menu_actions(GtkApplication* application, MainWindow& window, MenuItemHandler on_item) {
    // Lives with the window, for the process.
    auto* context = new ActionContext{&window, std::move(on_item)};
    // The callbacks are plain C function pointers, so the lambdas capture nothing and reach the
    // window through the user data. The null fields mean no parameter and no state. The array may
    // be local because actions are created from it during the call.
    const GActionEntry entries[] = {
        {"about", on_own_item, nullptr, nullptr, nullptr, {}},
        {"check-update", on_own_item, nullptr, nullptr, nullptr, {}},
        {"hide", on_hide, nullptr, nullptr, nullptr, {}},
        {"quit", on_quit, nullptr, nullptr, nullptr, {}},
        {"undo", [](GSimpleAction*, GVariant*, gpointer d) { run_editing_command(d, WEBKIT_EDITING_COMMAND_UNDO); },
         nullptr, nullptr, nullptr, {}},
        {"redo", [](GSimpleAction*, GVariant*, gpointer d) { run_editing_command(d, WEBKIT_EDITING_COMMAND_REDO); },
         nullptr, nullptr, nullptr, {}},
        {"cut", [](GSimpleAction*, GVariant*, gpointer d) { run_editing_command(d, WEBKIT_EDITING_COMMAND_CUT); },
         nullptr, nullptr, nullptr, {}},
        {"copy", [](GSimpleAction*, GVariant*, gpointer d) { run_editing_command(d, WEBKIT_EDITING_COMMAND_COPY); },
         nullptr, nullptr, nullptr, {}},
        {"paste", [](GSimpleAction*, GVariant*, gpointer d) { run_editing_command(d, WEBKIT_EDITING_COMMAND_PASTE); },
         nullptr, nullptr, nullptr, {}},
        {"select-all",
         [](GSimpleAction*, GVariant*, gpointer d) { run_editing_command(d, WEBKIT_EDITING_COMMAND_SELECT_ALL); },
         nullptr, nullptr, nullptr, {}},
    };
    g_action_map_add_action_entries(G_ACTION_MAP(application), entries, G_N_ELEMENTS(entries), context);
    // GTK reads the list up to the null entry.
    const char* quit_keys[] = {"<Primary>q", nullptr};
    gtk_application_set_accels_for_action(application, "app.quit", quit_keys);
}

Result<void> install_application_menu(GtkApplication* application, const desktop::MenuModel& menu) {
    // Owns the finished submenus until the bar has taken its references; an early return on an
    // error releases them.
    std::vector<std::pair<std::string, MenuRef>> submenus;
    for (const desktop::Submenu& submenu : menu.submenus) submenus.emplace_back(submenu.title, TRY(build_submenu(submenu)));
    // A window shows the menu bar it found when it was realised and follows
    // that model's changes only: a later menu refills the same bar.
    GMenuModel* shown = gtk_application_get_menubar(application);
    // The getter lends its menu bar, so a reference is added for MenuRef to release. On the first
    // call there is none and a new menu is made.
    MenuRef bar(shown && G_IS_MENU(shown) ? G_MENU(g_object_ref(shown)) : g_menu_new());
    g_menu_remove_all(bar.get());
    for (const auto& [title, built] : submenus)
        g_menu_append_submenu(bar.get(), title.c_str(), G_MENU_MODEL(built.get()));
    // Only a newly made bar needs installing; a refilled one reports its changes to the window
    // itself.
    if (gtk_application_get_menubar(application) != G_MENU_MODEL(bar.get()))
        gtk_application_set_menubar(application, G_MENU_MODEL(bar.get()));
    return ok();
}

}  // namespace vantrel::shell
