#pragma once
// The speech models, fetched on first use: the recognizer package unpacked
// with the system tar into models/sensevoice, and the detector model as a
// plain file. Only what is missing is fetched.

#include <filesystem>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "content/sensevoice_models.h"

namespace vantrel::content {

// The public release addresses; VANTREL_SENSEVOICE_MODEL_URL and
// VANTREL_SILERO_VAD_URL replace them.
std::string sensevoice_package_url();
std::string silero_vad_url();

// Streams `url` into a fresh "<uuid>.part" beside `destination`, renames it
// over the destination when complete, and sets the job's progress from
// `from` to `to` as the stated length fills. The job's cancel marker stops
// it ("任务已取消"), also while no data arrives.
Task<Result<void>> download_model_file(std::string url, std::filesystem::path destination, Json& job, double from,
                                       double to);

// The preparation phase of a transcription job, for paths whose files are
// not all present and not configured. Holds models/models.lock while it
// runs, so two jobs never fetch at once; what another job installed in the
// meantime is not fetched again.
Task<Result<void>> prepare_speech_models(const SenseVoiceModelPaths& paths, Json& job);

}  // namespace vantrel::content
