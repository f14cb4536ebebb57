#pragma once
// Where local speech recognition looks for its models, and whether they are
// all there. Built afresh on every use: the settings may change.

#include <filesystem>

namespace vantrel::content {

struct SenseVoiceModelPaths {
    std::filesystem::path model;
    std::filesystem::path tokens;
    std::filesystem::path vad;
    // The settings name a model file of the user's own.
    bool configured = false;
};

// The settings' "senseVoiceModelPath" when it is a non-empty text, else
// models/sensevoice/model.int8.onnx of the data directory; tokens.txt beside
// the model; models/silero_vad.onnx of the data directory.
SenseVoiceModelPaths resolve_sensevoice_model_paths();

// Model, tokens and voice-activity model are all regular files.
bool sensevoice_models_present(const SenseVoiceModelPaths& paths);
// The same for freshly resolved paths. Never fails.
bool check_sensevoice_models_present();

}  // namespace vantrel::content
