#pragma once
// The self-updater of a release: it asks the update endpoint of the
// application's update settings, downloads and verifies the archive it
// names, and installs it over the program's folder.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app_config/application_config.h"
#include "base/json.h"
#include "desktop/self_updater.h"

namespace vantrel::desktop {

struct ReleaseUpdaterOptions {
    app_config::UpdaterSettings settings;
    std::string current_version;
    // The folder that the update archive replaces, and the program in it
    // that starts after the installation.
    std::filesystem::path install_folder;
    std::string program_name = "vantrel";
    std::chrono::seconds request_timeout{20};
};

// Fails when the running version is not a semantic version or no endpoint
// is configured.
Result<std::shared_ptr<SelfUpdater>> make_release_updater(ReleaseUpdaterOptions options);

// The endpoint template with {{target}}, {{arch}} and {{current_version}}
// filled in.
std::string update_endpoint_url(std::string_view endpoint_template, std::string_view current_version);

// The endpoint's answer {version, notes, pub_date, url, signature} as an
// update when its version is newer than `current_version`.
Result<std::optional<UpdateRecord>> read_update_answer(const Json& answer, std::string_view current_version);

}  // namespace vantrel::desktop
