#pragma once
// The application's fixed configuration: identity, its one window, the
// page's security policy, the update settings and the build settings. All
// compiled in; nothing read at run time changes any of it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::app_config {

inline constexpr std::string_view product_name = "vantrel";
inline constexpr std::string_view bundle_identifier = "app.vantrel.desktop";
inline constexpr std::string_view main_window_label = "main";
// The origin of the application's own pages, served by the shell's page
// scheme from the embedded store.
inline constexpr std::string_view app_page_origin = "vantrel://localhost";

enum class TitleBarStyle { visible, transparent, overlay };

struct LogicalPosition {
    double x = 0;
    double y = 0;
};

struct RgbaColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

// Sizes and positions in logical pixels. What the record leaves out keeps
// the shell's default: resizable, decorated, visible, focused, with a shadow.
struct WindowSettings {
    std::string label;
    std::string url;  // a page of the embedded store
    std::string title;
    double width = 0;
    double height = 0;
    double min_width = 0;
    double min_height = 0;
    std::optional<double> max_width;
    std::optional<double> max_height;
    std::optional<double> x;  // none: the system places the window
    std::optional<double> y;
    bool center = false;
    bool maximized = false;
    TitleBarStyle title_bar_style = TitleBarStyle::visible;
    bool hidden_title = false;
    LogicalPosition traffic_light_position;  // where macOS puts the window buttons
    RgbaColor background_color;
    bool drag_drop_enabled = false;
};

struct UpdaterSettings {
    // URL templates with {{target}}, {{arch}} and {{current_version}}.
    std::vector<std::string> endpoints;
    // Base64 of a minisign public-key file; empty when the build set none,
    // and then no update archive verifies.
    std::string pubkey;
    bool require_signed_version = true;
    std::string windows_install_mode;  // kept as data; no effect here
};

struct BuildSettings {
    std::string dev_url;        // the page of development builds
    std::string frontend_dist;  // the folder the build embedded
};

struct ApplicationConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowSettings> windows;
    std::string content_security_policy;
    UpdaterSettings updater;
    BuildSettings build;
};

ApplicationConfig application_config();

}  // namespace vantrel::app_config
