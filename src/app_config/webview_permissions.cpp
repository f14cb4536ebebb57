/*
 * Expands a compile-time table of command names into a PermissionCatalogue. Each table row becomes
 * one manifest: words() splits its lists, dashed() turns a command into the form used in
 * identifiers, and component_manifest() builds the permissions and the default set from them. A
 * last manifest, "core", holds no permissions of its own and refers to the default sets of other
 * manifests. The catalogue is built anew on each call, and no state is kept between calls.
 */
#include "app_config/webview_permissions.h"

#include <string_view>

namespace vantrel::app_config {
namespace {

// One component: its commands and the members of its default set, in the
// set's order, as space-separated command names.
struct ComponentCommands {
    // Serves both as the catalogue key and as the key inside the manifest, so the two agree.
    std::string_view manifest;
    // Spelled with underscores, as commands_allowed and commands_denied keep them. A command
    // absent from this list gets no permission, even if default_set names it.
    std::string_view commands;
    // Nothing here checks these names against commands; a misspelt one would put an identifier
    // into the set that has no permission in the manifest.
    std::string_view default_set;
};

// The compiler joins adjacent literals with nothing between them, so a line that is continued must
// end in a space; without it, "name " and "register_listener" would become the one command
// "nameregister_listener". A default set may be much smaller than the command list: core:webview
// has 18 commands and 4 of them in its default set, and create_webview is not among those.
constexpr ComponentCommands components[] = {
    {"core:app",
     "app_hide app_show bundle_type default_window_icon exit fetch_data_store_identifiers identifier name "
     "register_listener remove_data_store remove_listener set_app_theme set_dock_visibility shell_version "
     "supports_multiple_windows version",
     "version name shell_version identifier bundle_type register_listener remove_listener supports_multiple_windows"},
    {"core:event", "emit emit_to listen unlisten", "listen unlisten emit emit_to"},
    {"core:image", "from_bytes from_path new rgba size", "new from_bytes from_path rgba size"},
    {"core:menu",
     "append create_default get insert is_checked is_enabled items new popup prepend remove remove_at "
     "set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu set_as_windows_menu_for_nsapp "
     "set_checked set_enabled set_icon set_text text",
     "new append prepend insert remove remove_at items get popup create_default set_as_app_menu set_as_window_menu "
     "text set_text is_enabled set_enabled set_accelerator set_as_windows_menu_for_nsapp set_as_help_menu_for_nsapp "
     "is_checked set_checked set_icon"},
    {"core:path", "basename dirname extname is_absolute join normalize resolve resolve_directory",
     "resolve_directory resolve normalize join dirname extname basename is_absolute"},
    {"core:resources", "close", "close"},
    {"core:tray",
     "get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template set_menu "
     "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible",
     "new get_by_id remove_by_id set_icon set_menu set_tooltip set_title set_visible set_temp_dir_path "
     "set_icon_as_template set_icon_with_as_template set_show_menu_on_left_click"},
    {"core:webview",
     "clear_all_browsing_data create_webview create_webview_window get_all_webviews internal_toggle_devtools print "
     "reparent set_webview_auto_resize set_webview_background_color set_webview_focus set_webview_position "
     "set_webview_size set_webview_zoom webview_close webview_hide webview_position webview_show webview_size",
     "get_all_webviews webview_position webview_size internal_toggle_devtools"},
    {"core:window",
     "activity_name available_monitors center close create current_monitor cursor_position destroy "
     "get_all_windows hide inner_position inner_size internal_toggle_maximize is_always_on_top is_closable "
     "is_decorated is_enabled is_focused is_fullscreen is_maximizable is_maximized is_minimizable is_minimized "
     "is_resizable is_visible maximize minimize monitor_from_point outer_position outer_size primary_monitor "
     "request_user_attention scale_factor scene_identifier set_always_on_bottom set_always_on_top "
     "set_background_color set_badge_count set_badge_label set_closable set_content_protected set_cursor_grab "
     "set_cursor_icon set_cursor_position set_cursor_visible set_decorations set_effects set_enabled set_focus "
     "set_focusable set_fullscreen set_fullscreen_on_monitor set_icon set_ignore_cursor_events set_max_size "
     "set_maximizable set_min_size set_minimizable set_overlay_icon set_position set_progress_bar set_resizable "
     "set_shadow set_simple_fullscreen set_size set_size_constraints set_skip_taskbar set_theme set_title "
     "set_title_bar_style set_visible_on_all_workspaces show start_dragging start_resize_dragging theme title "
     "toggle_maximize unmaximize unminimize",
     "get_all_windows scale_factor inner_position outer_position inner_size outer_size is_fullscreen is_minimized "
     "is_maximized is_focused is_decorated is_resizable is_maximizable is_minimizable is_closable is_visible "
     "is_enabled title current_monitor primary_monitor monitor_from_point available_monitors cursor_position theme "
     "is_always_on_top activity_name scene_identifier internal_toggle_maximize"},
    {"updater", "check download download_and_install install", "check download install download_and_install"},
};

// The "core" set gathers the component sets in this order (the updater's is
// not among them).
constexpr std::string_view core_default_members =
    "core:path:default core:event:default core:window:default core:webview:default core:app:default "
    "core:image:default core:resources:default core:menu:default core:tray:default";

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> list;
    while (!text.empty()) {
        const auto space = text.find(' ');
        // Skips the empty piece before a leading or doubled space. For the last word, space is
        // npos and substr takes whatever is left.
        if (space != 0) list.emplace_back(text.substr(0, space));
        // Must come before remove_prefix: npos + 1 wraps to 0, so the text would not shrink and
        // the loop would never end.
        if (space == std::string_view::npos) break;
        text.remove_prefix(space + 1);
    }
    return list;
}

// "set_app_theme" → "set-app-theme": permission identifiers use dashes.
std::string dashed(std::string name) {
    for (char& c : name)
        if (c == '_') c = '-';
    return name;
}

PermissionManifest component_manifest(const ComponentCommands& component) {
    PermissionManifest manifest{.key = std::string(component.manifest)};
    for (const auto& command : words(component.commands)) {
        // set_theme gives "allow-set-theme" and "deny-set-theme", while the permission's command
        // list keeps "set_theme", since dashed() changes its own copy.
        const std::string allow = "allow-" + dashed(command);
        const std::string deny = "deny-" + dashed(command);
        // The map key equals the identifier. emplace keeps an existing entry, so a command listed
        // twice adds nothing.
        manifest.permissions.emplace(allow, Permission{.identifier = allow, .commands_allowed = {command}});
        manifest.permissions.emplace(deny, Permission{.identifier = deny, .commands_denied = {command}});
    }
    PermissionSet set{.identifier = "default"};
    // The vector keeps the table's order, whereas the permissions map is sorted by identifier.
    for (const auto& command : words(component.default_set)) set.permissions.push_back("allow-" + dashed(command));
    manifest.default_set = std::move(set);
    return manifest;
}

}  // namespace

PermissionCatalogue webview_permission_catalogue() {
    PermissionCatalogue catalogue;
    for (const auto& component : components)
        catalogue.emplace(std::string(component.manifest), component_manifest(component));
    // The members are already full identifiers and so bypass dashed(). Resolving "core" takes two
    // steps: "core:path:default" leads to the manifest "core:path", whose default set then lists
    // "allow-resolve-directory" and the rest.
    catalogue.emplace("core", PermissionManifest{.key = "core",
                                                 .default_set = PermissionSet{.identifier = "default",
                                                                              .permissions = words(core_default_members)}});
    return catalogue;
}

}  // namespace vantrel::app_config
