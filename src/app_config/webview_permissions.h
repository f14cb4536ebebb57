#pragma once
// The permission catalogue of the web-view shell's built-in components: per
// component, an "allow-" and a "deny-" permission for each command and a
// default set. Data only; what the page may call is resolved from it
// (permission_grant.h).

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::app_config {

struct Permission {
    std::string identifier;
    std::vector<std::string> commands_allowed;
    std::vector<std::string> commands_denied;
};

struct PermissionSet {
    std::string identifier;
    std::string description;
    // Identifiers of permissions or sets: of the same manifest when plain,
    // of the named manifest when qualified ("core:path:default").
    std::vector<std::string> permissions;
};

struct PermissionManifest {
    std::string key;
    std::optional<PermissionSet> default_set;
    std::map<std::string, Permission> permissions;  // by identifier
};

// By manifest key: "core", "core:app" … "core:window", "updater".
using PermissionCatalogue = std::map<std::string, PermissionManifest>;

PermissionCatalogue webview_permission_catalogue();

}  // namespace vantrel::app_config
