/*
 * Builds the application's configuration as a new value on each call, from the header's constants
 * and from macros the build has to define. Nothing is checked here: the version and the
 * development address are plain text until build_application_context parses them.
 */
#include "app_config/application_config.h"

#include "app_config/content_security_policy.h"

namespace vantrel::app_config {
namespace {

// The initializers must follow the order of the fields in WindowSettings. A field left out keeps
// its default there: without max_width the window has no upper width, and without x the system
// places it.
WindowSettings main_window() {
    return {
        .label = std::string(main_window_label),
        .url = "index.html",
        .title = std::string(product_name),
        .width = 1480,
        .height = 960,
        .min_width = 1100,
        .min_height = 760,
        .maximized = true,
        .title_bar_style = TitleBarStyle::overlay,
        .hidden_title = true,
        .traffic_light_position = {.x = 20, .y = 26},
        .background_color = {.red = 21, .green = 21, .blue = 21, .alpha = 255},
        .drag_drop_enabled = true,
    };
}

// The cloud's address and the update key are settings of the build
// (VANTREL_CLOUD_DEFAULT_ADDRESS, VANTREL_UPDATE_PUBLIC_KEY).
UpdaterSettings updater_settings() {
    // The path added to the cloud's address begins with "/", so an address that ends in one would
    // give a double slash. The names in double braces stay in the endpoint as text.
    return {
        .endpoints = {std::string(VANTREL_CLOUD_DEFAULT_ADDRESS) +
                      "/api/desktop-update/{{target}}/{{arch}}/{{current_version}}"},
        .pubkey = VANTREL_UPDATE_PUBLIC_KEY,
        .require_signed_version = true,
        .windows_install_mode = "passive",
    };
}

}  // namespace

ApplicationConfig application_config() {
    return {
        .product_name = std::string(product_name),
        .version = VANTREL_VERSION,
        .identifier = std::string(bundle_identifier),
        .windows = {main_window()},
        .content_security_policy = content_security_policy(),
        .updater = updater_settings(),
        .build = {.dev_url = "http://localhost:1420", .frontend_dist = VANTREL_EMBEDDED_FRONTEND_DIR},
    };
}

}  // namespace vantrel::app_config
