/*
 * Works out the three model paths from the settings and the data directory, and checks that
 * regular files are there. Nothing is cached, so each call sees the current settings.
 */
#include "content/sensevoice_models.h"

#include <optional>
#include <string>
#include <system_error>

#include "store/data_directory.h"
#include "store/settings.h"

namespace vantrel::content {

namespace fs = std::filesystem;

SenseVoiceModelPaths resolve_sensevoice_model_paths() {
    const fs::path models = store::resolve_data_directory() / "models";
    SenseVoiceModelPaths paths;
    const std::optional<std::string> configured = store::settings_text("senseVoiceModelPath");
    paths.configured = configured && !configured->empty();
    paths.model = paths.configured ? fs::path(*configured) : models / "sensevoice" / "model.int8.onnx";
    // A configured bare file name such as "model.onnx" has no parent folder, so the tokens then
    // come from the data directory.
    paths.tokens = paths.model.has_parent_path() ? paths.model.parent_path() / "tokens.txt"
                                                 : models / "sensevoice" / "tokens.txt";
    paths.vad = models / "silero_vad.onnx";
    return paths;
}

bool sensevoice_models_present(const SenseVoiceModelPaths& paths) {
    std::error_code error;
    // Passing an error code makes an unreadable or missing path count as absent instead of
    // throwing.
    return fs::is_regular_file(paths.model, error) && fs::is_regular_file(paths.tokens, error) &&
           fs::is_regular_file(paths.vad, error);
}

bool check_sensevoice_models_present() { return sensevoice_models_present(resolve_sensevoice_model_paths()); }

}  // namespace vantrel::content
