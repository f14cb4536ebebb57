#pragma once
// What recognition needs of a speech library: reading a WAV file, a
// voice-activity detector and an offline recognizer. The real one is the
// sherpa-onnx binding; the recognition steps themselves are written once
// against this interface.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantrel::content {

struct WaveAudio {
    std::vector<float> samples;  // mono, -1 to 1
    std::int32_t sample_rate = 0;
};

// One stretch of speech the detector found.
struct SpeechStretch {
    std::int64_t start = 0;  // first sample
    std::vector<float> samples;
};

class VoiceDetector {
public:
    virtual ~VoiceDetector() = default;
    virtual void accept_waveform(std::span<const float> samples) = 0;
    virtual void flush() = 0;
    virtual bool empty() = 0;
    // The front of the queue, removed; nullopt when the queue cannot hand
    // it out although it is not empty.
    virtual std::optional<SpeechStretch> pop_front() = 0;
};

class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;
    // The result as the library's JSON text (text, tokens, timestamps), or
    // nullopt when it gives none.
    virtual std::optional<std::string> recognize(std::span<const float> samples) = 0;
};

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    virtual std::optional<WaveAudio> read_wave(const std::filesystem::path& path) = 0;
    // Null when the detector cannot be made from that model.
    virtual std::unique_ptr<VoiceDetector> create_detector(const std::filesystem::path& vad_model) = 0;
    virtual std::unique_ptr<SpeechRecognizer> create_recognizer(const std::filesystem::path& model,
                                                                const std::filesystem::path& tokens) = 0;
};

}  // namespace vantrel::content
