#pragma once
// What the page may call of the shell's built-in commands: the capability of
// the window "main", resolved against the catalogue when the application is
// built, and the check of each call against the result.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app_config/webview_permissions.h"
#include "base/result.h"

namespace vantrel::app_config {

// Permissions granted to windows and web views whose labels match the
// patterns, for pages of the application's own content.
struct Capability {
    std::string identifier;
    std::vector<std::string> windows;   // glob patterns over window labels
    std::vector<std::string> webviews;  // glob patterns over web-view labels
    std::vector<std::string> permissions;  // qualified, as "core:window:allow-start-dragging"
};

struct GrantEntry {
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    // Only the application's own content; no remote URL is ever granted.
};

// Keyed by command key: "plugin:" + component + "|" + command, the component
// being the manifest key without "core:" ("plugin:window|start_dragging").
struct ResolvedGrant {
    std::map<std::string, std::vector<GrantEntry>> allowed_commands;
    std::map<std::string, std::vector<GrantEntry>> denied_commands;
};

// "main" with the "core" default set, window dragging and maximise toggling.
Capability main_window_capability();

// Fails on a permission or set the catalogue does not hold.
Result<ResolvedGrant> resolve_capability(const PermissionCatalogue& catalogue, const Capability& capability);

struct BuiltinCommandCall {
    std::string_view command;  // a command key, or one of the program's own commands
    std::string_view window_label;
    std::string_view webview_label;
    std::string_view origin;      // of the calling page
    std::string_view invoke_key;  // as the page sent it
};

// The program's own commands, which no table governs.
bool is_own_command(std::string_view command) noexcept;

// The entry that admits `call`, null for one of the program's own commands;
// a refusal otherwise, for a built-in command ending in " not allowed by
// ACL". `page_invoke_key` is the key the shell placed in the page.
Result<const GrantEntry*> check_builtin_command(const ResolvedGrant& grant, std::string_view page_invoke_key,
                                                const BuiltinCommandCall& call);

}  // namespace vantrel::app_config
