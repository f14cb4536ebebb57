/*
 * Tests which commands the page in the main window may call. A catalogue of permissions and the
 * main window's capability are resolved into a grant, and check_builtin_command() then judges a
 * call by its command, window, origin and key. The fixture builds catalogue and grant anew for
 * each test and supplies a call that passes by default, so a test can vary one property at a time.
 * The expected grant is spelled out in full, which makes a widened permission set fail here.
 */
#include "app_config/permission_grant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app_config/application_config.h"

namespace vantrel::app_config {
namespace {

// Serves both as the key the checker expects and as the key a genuine call carries; the refusal
// cases pass another one.
constexpr std::string_view invoke_key = "page-key-1";

// Turns a space-separated list into command keys: keys("app", "name version") gives
// "plugin:app|name" and "plugin:app|version". Names must be separated by exactly one space, as a
// second one would add a key with an empty command.
std::set<std::string> keys(std::string_view component, std::string_view commands) {
    std::set<std::string> set;
    std::size_t start = 0;
    while (start < commands.size()) {
        // For the last name find() returns npos, which min() turns into the text's length; start
        // then moves past the end and the loop stops.
        const auto end = std::min(commands.find(' ', start), commands.size());
        set.insert("plugin:" + std::string(component) + "|" + std::string(commands.substr(start, end - start)));
        start = end + 1;
    }
    return set;
}

ResolvedGrant main_grant(const PermissionCatalogue& catalogue) {
    return MUST(resolve_capability(catalogue, main_window_capability()));
}

class WebviewPermissions : public ::testing::Test {
protected:
    // The defaults describe a call from the main page with the right key. The window's label is
    // used for the webview too, so the two cannot be varied separately here. A success may hold a
    // null pointer, which means that the call passed without a grant entry.
    Result<const GrantEntry*> check(std::string_view command, std::string_view window = "main",
                                    std::string_view origin = app_page_origin,
                                    std::string_view key = invoke_key) const {
        return check_builtin_command(grant_, invoke_key,
                                     {.command = command, .window_label = window, .webview_label = window,
                                      .origin = origin, .invoke_key = key});
    }

    // Must stay declared before grant_: members are initialised in declaration order, and grant_
    // is resolved from this catalogue.
    PermissionCatalogue catalogue_ = webview_permission_catalogue();
    ResolvedGrant grant_ = main_grant(catalogue_);
};

// Walks the catalogue from its allow- permissions: each must name one command, be named after it,
// and have a deny- twin for the same command. The counts at the end then rule out permissions
// outside these pairs.
TEST_F(WebviewPermissions, CatalogueHoldsAnAllowAndADenyPermissionPerCommand) {
    const std::vector<std::string> manifests = {"core",          "core:app",       "core:event", "core:image",
                                                "core:menu",     "core:path",      "core:resources",
                                                "core:tray",     "core:webview",   "core:window", "updater"};
    std::vector<std::string> listed;
    std::size_t permissions = 0;
    std::size_t commands = 0;
    for (const auto& [key, manifest] : catalogue_) {
        listed.push_back(key);
        EXPECT_EQ(manifest.key, key);
        ASSERT_TRUE(manifest.default_set.has_value()) << key;
        EXPECT_EQ(manifest.default_set->identifier, "default");
        EXPECT_TRUE(manifest.default_set->description.empty());
        permissions += manifest.permissions.size();
        for (const auto& [identifier, permission] : manifest.permissions) {
            EXPECT_EQ(permission.identifier, identifier);
            if (identifier.starts_with("allow-")) {
                ++commands;
                // Fatal, because the command is read from element 0 just below.
                ASSERT_EQ(permission.commands_allowed.size(), 1u);
                EXPECT_TRUE(permission.commands_denied.empty());
                // Commands use underscores and identifiers use dashes: set_app_theme belongs to
                // allow-set-app-theme and deny-set-app-theme.
                std::string dashed = permission.commands_allowed[0];
                std::replace(dashed.begin(), dashed.end(), '_', '-');
                EXPECT_EQ(identifier, "allow-" + dashed);
                const auto deny = manifest.permissions.find("deny-" + dashed);
                ASSERT_NE(deny, manifest.permissions.end()) << identifier;
                EXPECT_EQ(deny->second.commands_denied, permission.commands_allowed);
                EXPECT_TRUE(deny->second.commands_allowed.empty());
            }
        }
    }
    // Compares the order as well, so iterating the catalogue must yield the manifests in the order
    // listed above.
    EXPECT_EQ(listed, manifests);
    EXPECT_EQ(commands, 169u);
    // Twice 169: with a deny- twin found for each allow- permission, this total leaves no room for
    // a permission of another kind.
    EXPECT_EQ(permissions, 338u);
    EXPECT_TRUE(catalogue_.at("core").permissions.empty());
    // The set names other manifests' default sets, not single permissions, so resolving it takes a
    // second step. The updater is not among them, and its check command is accordingly refused in
    // the call test below.
    EXPECT_EQ(catalogue_.at("core").default_set->permissions,
              (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                        "core:webview:default", "core:app:default", "core:image:default",
                                        "core:resources:default", "core:menu:default", "core:tray:default"}));
    EXPECT_EQ(catalogue_.at("core:app").permissions.at("allow-set-app-theme").commands_allowed,
              std::vector<std::string>{"set_app_theme"});
    EXPECT_EQ(catalogue_.at("core:webview").default_set->permissions,
              (std::vector<std::string>{"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                                        "allow-internal-toggle-devtools"}));
}

TEST_F(WebviewPermissions, GrantsMainTheDefaultSetsAndTheTwoWindowGestures) {
    std::set<std::string> expected;
    // Manifest keys carry a "core:" prefix that command keys lack: permissions of core:window
    // govern commands that start with "plugin:window|".
    for (const auto& part : {
             keys("app", "bundle_type identifier name register_listener remove_listener supports_multiple_windows "
                         "shell_version version"),
             keys("event", "emit emit_to listen unlisten"),
             keys("image", "from_bytes from_path new rgba size"),
             keys("menu", "append create_default get insert is_checked is_enabled items new popup prepend remove "
                          "remove_at set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
                          "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text"),
             keys("path", "basename dirname extname is_absolute join normalize resolve resolve_directory"),
             keys("resources", "close"),
             keys("tray", "get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template set_menu "
                          "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible"),
             keys("webview", "get_all_webviews internal_toggle_devtools webview_position webview_size"),
             keys("window", "activity_name available_monitors current_monitor cursor_position get_all_windows "
                            "inner_position inner_size internal_toggle_maximize is_always_on_top is_closable "
                            "is_decorated is_enabled is_focused is_fullscreen is_maximizable is_maximized "
                            "is_minimizable is_minimized is_resizable is_visible monitor_from_point outer_position "
                            "outer_size primary_monitor scale_factor scene_identifier start_dragging theme title "
                            "toggle_maximize"),
         })
        expected.insert(part.begin(), part.end());
    // Guards the list itself: the groups hold 8, 4, 5, 22, 8, 1, 12, 4 and 30 names, 94 together,
    // and a name written twice would vanish in the set and lower the count.
    ASSERT_EQ(expected.size(), 94u);

    std::set<std::string> granted;
    for (const auto& [key, entries] : grant_.allowed_commands) {
        granted.insert(key);
        // One entry per command, even if several permission sets were to lead to it; fatal because
        // element 0 is read next.
        ASSERT_EQ(entries.size(), 1u) << key;
        EXPECT_EQ(entries[0].windows, std::vector<std::string>{"main"});
        // The grant is tied to the window's label, with no separate list of webviews.
        EXPECT_TRUE(entries[0].webviews.empty());
    }
    EXPECT_EQ(granted, expected);
    // A default set that brought in a deny- permission would show up here.
    EXPECT_TRUE(grant_.denied_commands.empty());
}

TEST_F(WebviewPermissions, ChecksCallsFromThePage) {
    struct Case {
        std::string_view command;
        std::string_view window;
        std::string_view origin;
        std::string_view key;
        bool passes;
    };
    // The refusals come in two groups: commands without a grant in an otherwise good call, and one
    // granted command with a single property spoiled. "main-2" shows that labels are compared
    // whole, not by prefix. The development server's address is refused as an origin like a
    // foreign site.
    const Case cases[] = {
        {"plugin:window|start_dragging", "main", app_page_origin, invoke_key, true},
        {"plugin:window|toggle_maximize", "main", app_page_origin, invoke_key, true},
        {"plugin:event|listen", "main", app_page_origin, invoke_key, true},
        {"plugin:app|version", "main", app_page_origin, invoke_key, true},
        // In the catalogue, but granted to no one.
        {"plugin:window|maximize", "main", app_page_origin, invoke_key, false},
        {"plugin:window|set_title", "main", app_page_origin, invoke_key, false},
        {"plugin:window|close", "main", app_page_origin, invoke_key, false},
        {"plugin:webview|set_webview_zoom", "main", app_page_origin, invoke_key, false},
        {"plugin:updater|check", "main", app_page_origin, invoke_key, false},
        {"plugin:app|exit", "main", app_page_origin, invoke_key, false},
        {"plugin:nothing|here", "main", app_page_origin, invoke_key, false},
        // A granted command from another window, another origin or without the page's key.
        {"plugin:window|start_dragging", "other", app_page_origin, invoke_key, false},
        {"plugin:window|start_dragging", "main-2", app_page_origin, invoke_key, false},
        {"plugin:window|start_dragging", "", app_page_origin, invoke_key, false},
        {"plugin:window|start_dragging", "main", "https://example.com", invoke_key, false},
        {"plugin:window|start_dragging", "main", "http://localhost:1420", invoke_key, false},
        {"plugin:window|start_dragging", "main", app_page_origin, "another-key", false},
        {"plugin:window|start_dragging", "main", app_page_origin, "", false},
    };
    for (const auto& c : cases) {
        // Names the call in failure messages, since the checks below are the same lines for all
        // cases.
        SCOPED_TRACE(std::string(c.command) + " from " + std::string(c.window) + " at " + std::string(c.origin));
        const auto result = check(c.command, c.window, c.origin, c.key);
        // Fatal, so that the branches below read the value of a success or the error of a refusal,
        // never the wrong one.
        ASSERT_EQ(result.ok(), c.passes);
        if (c.passes) {
            ASSERT_NE(*result, nullptr);
            EXPECT_EQ((*result)->windows, std::vector<std::string>{"main"});
        } else if (c.key == invoke_key) {
            // Checked only when the key was right; for a wrong key the test demands a refusal but
            // leaves its wording open.
            EXPECT_EQ(result.error().message(), std::string(c.command) + " not allowed by ACL");
        }
    }
}

// These names have no "plugin:" prefix and no entry in the grant. They pass with a null entry, so
// callers must not dereference the result of a passed check blindly; a wrong key still stops them.
TEST_F(WebviewPermissions, OwnCommandsNeedNoGrantButThePagesKey) {
    for (const char* command : {"native_call", "agent_subscribe", "agent_unsubscribe"}) {
        const auto passes = check(command);
        ASSERT_TRUE(passes.ok()) << command;
        EXPECT_EQ(*passes, nullptr);
        EXPECT_FALSE(check(command, "main", app_page_origin, "another-key").ok()) << command;
    }
}

TEST(PermissionResolution, RefusesPermissionsTheCatalogueLacks) {
    const auto catalogue = webview_permission_catalogue();
    // Four ways to miss: an unknown permission in a known manifest, an unknown manifest, an
    // unknown updater permission, and a manifest's bare key without a permission after it.
    for (const char* missing : {"core:window:allow-fly", "core:nothing:default", "updater:allow-check-twice", "core"}) {
        // A fresh capability for each name, so that the error can only concern the one just added.
        // Its other permissions resolve, which shows that a single unknown name fails the whole
        // capability.
        Capability capability = main_window_capability();
        capability.permissions.push_back(missing);
        const auto grant = resolve_capability(catalogue, capability);
        ASSERT_FALSE(grant.ok()) << missing;
        EXPECT_EQ(grant.error().message(), "unknown permission " + std::string(missing));
    }
}

}  // namespace
}  // namespace vantrel::app_config
