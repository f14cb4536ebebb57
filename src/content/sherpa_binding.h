#pragma once
// The speech library, opened at run time so that the program starts and
// works without it; only recognition needs it.

#include <filesystem>
#include <memory>
#include <optional>

#include "base/result.h"
#include "content/speech_engine.h"

namespace vantrel::content {

// Where the library is looked for: beside the running executable, then in
// the folder the build installed it to.
std::vector<std::filesystem::path> sherpa_library_candidates();

// Opens the library (the first candidate that loads) and checks that it is
// the release our declarations describe. Fails with "无法加载语音识别库"
// wrapping the loader's text.
Result<std::unique_ptr<SpeechEngine>> load_sherpa_speech_engine();

}  // namespace vantrel::content
