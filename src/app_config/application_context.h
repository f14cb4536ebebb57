#pragma once
// Everything the web-view shell is made from, built once before its event
// loop starts and only read afterwards.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_config/application_assets.h"
#include "app_config/application_config.h"
#include "app_config/embedded_asset_store.h"
#include "app_config/permission_grant.h"
#include "app_config/semantic_version.h"
#include "app_config/webview_permissions.h"
#include "base/result.h"

namespace vantrel::app_config {

struct WindowIcon {
    unsigned width = 0;
    unsigned height = 0;
    std::span<const std::uint8_t> rgba;  // four bytes a pixel, rows from the top
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;  // the running version the update check compares
    std::string authors;
    std::string description;
    std::string package_name;
};

struct WebviewPermissions {
    PermissionCatalogue catalogue;
    ResolvedGrant grant;  // of the window "main", for the application's own content
};

struct ApplicationContext {
    ApplicationConfig config;
    EmbeddedAssetStore assets;
    WindowIcon default_window_icon;
    PackageInfo package;
    WebviewPermissions permissions;
    // Injected into every page of the window before the page's own scripts.
    std::vector<std::string_view> page_scripts;
};

// Fails only when the version is not a semantic version or the development
// address is not a URL, or the permission tables do not resolve.
Result<ApplicationContext> build_application_context(AssetTable assets = application_assets());

}  // namespace vantrel::app_config
