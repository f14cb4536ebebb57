#pragma once
// The fixture folder tests/app_config/fixture_front_end, embedded by the
// build exactly as the front end is.

#include <filesystem>

#include "app_config/asset_table.h"

namespace vantrel::testing {

app_config::AssetTable fixture_assets();

inline std::filesystem::path fixture_folder() { return VANTREL_ASSET_FIXTURE_DIR; }

}  // namespace vantrel::testing
