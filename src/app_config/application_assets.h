#pragma once
// What the build embedded for the application: the front end's table, the
// default window icon decoded from it, and the shell's page interface.

#include <cstdint>
#include <span>

#include "app_config/asset_table.h"

namespace vantrel::app_config {

// The front-end folder: its built output, else the placeholder page.
AssetTable application_assets();

// The 128 × 128 pixels of "/brand/png/app/app-icon-128.png", RGBA, rows from
// the top: 65,536 bytes.
std::span<const std::uint8_t> default_window_icon_rgba();

// The script that defines the page's interface to the shell; its SHA-256 is
// the one script source every page's policy admits.
std::span<const std::uint8_t> shell_page_interface_script();

}  // namespace vantrel::app_config
