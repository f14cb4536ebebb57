#pragma once
// The recognition steps over a speech engine: the audio split into speech
// stretches by the detector, each stretch recognised, the results turned
// into transcript segments with word times.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "content/speech_engine.h"

namespace vantrel::content {

inline constexpr std::int32_t kRecognitionSampleRate = 16000;
inline constexpr std::size_t kDetectorWindow = 512;

struct RecognitionFiles {
    std::filesystem::path wav;
    std::filesystem::path model;
    std::filesystem::path tokens;
    std::filesystem::path vad;
    std::filesystem::path cancel_marker;
};

// The stages in which the library may fail badly; told before each starts so
// that whoever watches knows what a crash means.
enum class RecognitionStage { reading_audio, loading_detector, loading_recognizer, recognizing };

struct RecognitionEvents {
    std::function<void(RecognitionStage)> stage;
    // After each stretch: how many are done of how many.
    std::function<Result<void>(std::size_t done, std::size_t total)> progress;
};

// Deletes the job's cancel marker when it is there; true when it was. Any
// process may leave the marker, so it is looked for on disk every time.
bool take_cancel_marker(const std::filesystem::path& marker);

// {"segments": [...], "model": "sensevoice-small-int8", "language": "auto"}.
Result<Json> recognize_with_engine(SpeechEngine& engine, const RecognitionFiles& files,
                                   const RecognitionEvents& events);

// Feeds whole windows of 512 samples (a last partial window is not fed),
// flushes, and takes every queued stretch.
Result<std::vector<SpeechStretch>> detect_speech_stretches(VoiceDetector& detector, std::span<const float> samples);

// The transcript segment of one recognised stretch, or nullopt when its text
// is empty after trimming. "识别失败" when the result is not a JSON object.
Result<std::optional<Json>> transcript_segment_of(std::int64_t start_sample, std::size_t sample_count,
                                                  std::string_view result_json);

}  // namespace vantrel::content
