/*
 * Chooses where the updater comes from: a factory in the process hook wins, otherwise a release
 * updater is built from the application's configuration.
 */
#include "desktop/self_updater.h"

#include "app_config/application_config.h"
#include "base/executable_path.h"
#include "base/process_hook.h"
#include "desktop/release_updater.h"

namespace vantrel::desktop {
namespace {
constinit ProcessHook<SelfUpdaterFactory> factory_override;
}  // namespace

Result<std::shared_ptr<SelfUpdater>> make_self_updater(std::chrono::seconds request_timeout) {
    // Tested first, so an overriding factory needs neither the configuration nor the program's
    // folder.
    if (const auto overridden = factory_override.get()) return (*overridden)(request_timeout);
    const app_config::ApplicationConfig config = app_config::application_config();
    const std::optional<std::filesystem::path> folder = executable_directory();
    if (!folder) return Error("The program's folder is unknown");
    // The program's name is left at its default; the folder is the one the running executable sits
    // in.
    return make_release_updater({.settings = config.updater,
                                 .current_version = config.version,
                                 .install_folder = *folder,
                                 .request_timeout = request_timeout});
}

void set_self_updater_factory_for_testing(SelfUpdaterFactory factory) { factory_override.set(std::move(factory)); }

}  // namespace vantrel::desktop
