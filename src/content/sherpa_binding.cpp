/*
 * Loads the sherpa-onnx C library at run time and puts the speech engine interfaces on top of it.
 * The first successful load opens the library, looks up its functions by name and checks its
 * version; the resulting function table is then shared by the engines, detectors and recognizers
 * for the life of the process. An engine creates detectors and recognizers, each owning one
 * library object. Results are copied into C++ values before the library's own memory is given back
 * to it.
 */
#include "content/sherpa_binding.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "base/executable_path.h"
#include "content/sherpa_onnx_api.h"
#include "content/speech_recognition.h"

namespace vantrel::content {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLibraryName = "libsherpa-onnx-c-api.so";

// Pointers into the loaded library, null until bind_all has filled them. The objects below call
// through them without checking, which holds because a table is handed out only after each lookup
// succeeded.
struct SherpaFunctions {
    sherpa::GetVersionStrFn get_version = nullptr;
    sherpa::ReadWaveFn read_wave = nullptr;
    sherpa::FreeWaveFn free_wave = nullptr;
    sherpa::CreateVoiceActivityDetectorFn create_detector = nullptr;
    sherpa::DestroyVoiceActivityDetectorFn destroy_detector = nullptr;
    sherpa::VoiceActivityDetectorAcceptWaveformFn detector_accept = nullptr;
    sherpa::VoiceActivityDetectorFlushFn detector_flush = nullptr;
    sherpa::VoiceActivityDetectorEmptyFn detector_empty = nullptr;
    sherpa::VoiceActivityDetectorFrontFn detector_front = nullptr;
    sherpa::VoiceActivityDetectorPopFn detector_pop = nullptr;
    sherpa::DestroySpeechSegmentFn destroy_segment = nullptr;
    sherpa::CreateOfflineRecognizerFn create_recognizer = nullptr;
    sherpa::DestroyOfflineRecognizerFn destroy_recognizer = nullptr;
    sherpa::CreateOfflineStreamFn create_stream = nullptr;
    sherpa::DestroyOfflineStreamFn destroy_stream = nullptr;
    sherpa::AcceptWaveformOfflineFn stream_accept = nullptr;
    sherpa::DecodeOfflineStreamFn decode_stream = nullptr;
    sherpa::GetOfflineStreamResultAsJsonFn result_json = nullptr;
    sherpa::DestroyOfflineStreamResultJsonFn destroy_result_json = nullptr;
};

// The handle stays open for the life of the process: the library's threads
// and static objects must not outlive its code.
struct SherpaLibrary {
    void* handle = nullptr;
    SherpaFunctions functions;
};

// A handle of the library, destroyed with the library's own call.
template <typename Handle>
using LibraryHandle = std::unique_ptr<const Handle, void (*)(const Handle*)>;

// The pointer type is deduced from the field that receives the address. The cast checks nothing,
// so the name has to belong to the signature of that field.
template <typename Function>
Result<void> bind(void* handle, const char* name, Function& into) {
    void* symbol = ::dlsym(handle, name);
    if (!symbol) return Error(std::string("missing ") + name).wrap("无法加载语音识别库");
    into = reinterpret_cast<Function>(symbol);
    return {};
}

// Stops at the first name that is missing, so the error names that one function.
Result<void> bind_all(void* handle, SherpaFunctions& f) {
    TRY(bind(handle, "SherpaOnnxGetVersionStr", f.get_version));
    TRY(bind(handle, "SherpaOnnxReadWave", f.read_wave));
    TRY(bind(handle, "SherpaOnnxFreeWave", f.free_wave));
    TRY(bind(handle, "SherpaOnnxCreateVoiceActivityDetector", f.create_detector));
    TRY(bind(handle, "SherpaOnnxDestroyVoiceActivityDetector", f.destroy_detector));
    TRY(bind(handle, "SherpaOnnxVoiceActivityDetectorAcceptWaveform", f.detector_accept));
    TRY(bind(handle, "SherpaOnnxVoiceActivityDetectorFlush", f.detector_flush));
    TRY(bind(handle, "SherpaOnnxVoiceActivityDetectorEmpty", f.detector_empty));
    TRY(bind(handle, "SherpaOnnxVoiceActivityDetectorFront", f.detector_front));
    TRY(bind(handle, "SherpaOnnxVoiceActivityDetectorPop", f.detector_pop));
    TRY(bind(handle, "SherpaOnnxDestroySpeechSegment", f.destroy_segment));
    TRY(bind(handle, "SherpaOnnxCreateOfflineRecognizer", f.create_recognizer));
    TRY(bind(handle, "SherpaOnnxDestroyOfflineRecognizer", f.destroy_recognizer));
    TRY(bind(handle, "SherpaOnnxCreateOfflineStream", f.create_stream));
    TRY(bind(handle, "SherpaOnnxDestroyOfflineStream", f.destroy_stream));
    TRY(bind(handle, "SherpaOnnxAcceptWaveformOffline", f.stream_accept));
    TRY(bind(handle, "SherpaOnnxDecodeOfflineStream", f.decode_stream));
    TRY(bind(handle, "SherpaOnnxGetOfflineStreamResultAsJson", f.result_json));
    TRY(bind(handle, "SherpaOnnxDestroyOfflineStreamResultJson", f.destroy_result_json));
    return {};
}

// Moves on to the next candidate only when a file cannot be opened. A library that opens but lacks
// a function or has another version ends the search with an error, even if candidates remain.
Result<const SherpaLibrary*> open_library() {
    std::string failures;
    for (const fs::path& candidate : sherpa_library_candidates()) {
        // RTLD_NOW resolves undefined functions at once, so an unmet dependency fails here and not
        // in the middle of a recognition. RTLD_LOCAL keeps the library's symbols from serving
        // libraries loaded later.
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* text = ::dlerror();
            if (!failures.empty()) failures += "; ";
            failures += text ? text : candidate.string();
            continue;
        }
        auto library = std::make_unique<SherpaLibrary>(SherpaLibrary{handle, {}});
        TRY(bind_all(handle, library->functions));
        const char* version = library->functions.get_version();
        // The version must match exactly, because the configuration and result structures are
        // exchanged by memory layout and a library with another layout would misread them.
        if (!version || std::strcmp(version, sherpa::kLibraryVersion) != 0)
            return Error(std::string("version ") + (version ? version : "?") + ", expected " +
                         sherpa::kLibraryVersion)
                .wrap("无法加载语音识别库");
        // Ownership is given up on purpose: the table must stay valid for the objects that hold
        // references to it, so it is not freed.
        return library.release();
    }
    // With no candidates there are no loader messages either, and the bare library name serves as
    // the cause.
    return Error(failures.empty() ? std::string(kLibraryName) : failures).wrap("无法加载语音识别库");
}

// Owns one detector of the library and keeps a reference to the shared function table. The
// library's destroy function is the handle's deleter, so the detector goes when this object does.
class SherpaDetector final : public VoiceDetector {
public:
    SherpaDetector(const SherpaFunctions& f, const sherpa::VoiceActivityDetector* detector)
        : f_(f), detector_(detector, f.destroy_detector) {}

    void accept_waveform(std::span<const float> samples) override {
        f_.detector_accept(detector_.get(), samples.data(), static_cast<std::int32_t>(samples.size()));
    }
    void flush() override { f_.detector_flush(detector_.get()); }
    bool empty() override { return f_.detector_empty(detector_.get()) != 0; }
    std::optional<SpeechStretch> pop_front() override {
        // Front hands out a segment that has to be destroyed separately; the detector's queue
        // still holds its entry until the pop below.
        const sherpa::SpeechSegment* segment = f_.detector_front(detector_.get());
        if (!segment) return std::nullopt;
        SpeechStretch stretch;
        stretch.start = segment->start;
        // Copied before the segment is destroyed, since its samples belong to the library. A
        // segment without samples gives a stretch with its start and no audio.
        if (segment->samples && segment->n > 0) stretch.samples.assign(segment->samples, segment->samples + segment->n);
        f_.destroy_segment(segment);
        f_.detector_pop(detector_.get());
        return stretch;
    }

private:
    const SherpaFunctions& f_;
    LibraryHandle<sherpa::VoiceActivityDetector> detector_;
};

class SherpaRecognizer final : public SpeechRecognizer {
public:
    SherpaRecognizer(const SherpaFunctions& f, const sherpa::OfflineRecognizer* recognizer)
        : f_(f), recognizer_(recognizer, f.destroy_recognizer) {}

    // Makes a new stream for each call, so no audio carries over from one call to the next; the
    // loaded model is what the calls share. The order is fixed: accept the samples, decode, then
    // fetch the result. Returns nothing if the library gives no stream or no result text.
    std::optional<std::string> recognize(std::span<const float> samples) override {
        const sherpa::OfflineStream* stream = f_.create_stream(recognizer_.get());
        if (!stream) return std::nullopt;
        f_.stream_accept(stream, kRecognitionSampleRate, samples.data(), static_cast<std::int32_t>(samples.size()));
        f_.decode_stream(recognizer_.get(), stream);
        const char* json = f_.result_json(stream);
        std::optional<std::string> result;
        if (json) {
            // The text belongs to the library, so it is copied before being given back.
            result = std::string(json);
            f_.destroy_result_json(json);
        }
        // Also reached when there was no result, so the stream is released on both paths.
        f_.destroy_stream(stream);
        return result;
    }

private:
    const SherpaFunctions& f_;
    LibraryHandle<sherpa::OfflineRecognizer> recognizer_;
};

// Makes the detectors and recognizers. They refer to the function table and not to this object, so
// they may outlive the engine.
class SherpaEngine final : public SpeechEngine {
public:
    explicit SherpaEngine(const SherpaFunctions& f) : f_(f) {}

    std::optional<WaveAudio> read_wave(const fs::path& path) override {
        const sherpa::Wave* wave = f_.read_wave(path.c_str());
        if (!wave) return std::nullopt;
        WaveAudio audio;
        audio.sample_rate = wave->sample_rate;
        // A file without samples still counts as read: the audio keeps its sample rate and stays
        // empty.
        if (wave->samples && wave->num_samples > 0)
            audio.samples.assign(wave->samples, wave->samples + wave->num_samples);
        f_.free_wave(wave);
        return audio;
    }

    std::unique_ptr<VoiceDetector> create_detector(const fs::path& vad_model) override {
        // The configuration stores only a pointer to the text, so this string has to live until
        // the detector has been created.
        const std::string model = vad_model.string();
        sherpa::VadModelConfig config;
        // The structure comes from a C interface without default values; fields not set below are
        // zero or null instead of indeterminate.
        std::memset(&config, 0, sizeof config);
        config.silero_vad.model = model.c_str();
        config.silero_vad.threshold = 0.5f;
        // The durations are in seconds: half a second of silence ends a stretch, and speech
        // shorter than a quarter of a second is not reported. The window size is counted in
        // samples.
        config.silero_vad.min_silence_duration = 0.5f;
        config.silero_vad.min_speech_duration = 0.25f;
        config.silero_vad.window_size = static_cast<std::int32_t>(kDetectorWindow);
        config.silero_vad.max_speech_duration = 20.0f;
        config.sample_rate = kRecognitionSampleRate;
        config.num_threads = 1;
        // The last argument is the length of the detector's audio buffer in seconds.
        const sherpa::VoiceActivityDetector* detector = f_.create_detector(&config, 60.0f);
        if (!detector) return nullptr;
        return std::make_unique<SherpaDetector>(f_, detector);
    }

    std::unique_ptr<SpeechRecognizer> create_recognizer(const fs::path& model_path, const fs::path& tokens_path) override {
        // Both strings must outlive the creation call, because the configuration only points to
        // them.
        const std::string model = model_path.string();
        const std::string tokens = tokens_path.string();
        sherpa::OfflineRecognizerConfig config;
        std::memset(&config, 0, sizeof config);
        config.feat_config.sample_rate = kRecognitionSampleRate;
        config.feat_config.feature_dim = 80;
        config.model_config.sense_voice.model = model.c_str();
        // "auto" leaves the choice of language to the model. Inverse text normalization, switched
        // on next, writes spoken forms such as numbers the way they are usually written.
        config.model_config.sense_voice.language = "auto";
        config.model_config.sense_voice.use_itn = 1;
        config.model_config.tokens = tokens.c_str();
        config.model_config.num_threads = 4;
        config.max_active_paths = 4;
        const sherpa::OfflineRecognizer* recognizer = f_.create_recognizer(&config);
        if (!recognizer) return nullptr;
        return std::make_unique<SherpaRecognizer>(f_, recognizer);
    }

private:
    const SherpaFunctions& f_;
};

}  // namespace

std::vector<fs::path> sherpa_library_candidates() {
    std::vector<fs::path> candidates;
    // The folder of the executable comes first, so a library shipped beside the program wins over
    // the build-time folder. If that folder cannot be determined, the candidate is left out.
    if (const std::optional<fs::path> directory = executable_directory()) candidates.push_back(*directory / kLibraryName);
#ifdef VANTREL_SHERPA_ONNX_DIR
    candidates.push_back(fs::path(VANTREL_SHERPA_ONNX_DIR) / kLibraryName);
#endif
    return candidates;
}

Result<std::unique_ptr<SpeechEngine>> load_sherpa_speech_engine() {
    // Loaded once; a failed attempt is tried again next time.
    static std::mutex mutex;
    static const SherpaLibrary* library = nullptr;
    // Covers both the check and the load, so two threads cannot open the library at the same time;
    // a second caller waits and finds it loaded.
    const std::lock_guard lock(mutex);
    // On failure TRY returns before the assignment, so the pointer stays null and the next call
    // searches again.
    if (!library) library = TRY(open_library());
    // Each call makes a new engine, but they share the one loaded library.
    return std::unique_ptr<SpeechEngine>(std::make_unique<SherpaEngine>(library->functions));
}

}  // namespace vantrel::content
