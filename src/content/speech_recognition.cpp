/*
 * Turns a WAV file into a JSON transcript through the engine interface. The audio is read and
 * checked, cut into stretches by the detector, and each stretch is recognised and converted to a
 * segment whose times count from the start of the recording. The first failure ends the run with
 * its message, while a stretch without text is merely left out. Stages are announced before the
 * work they name, and progress is reported after each stretch.
 */
#include "content/speech_recognition.h"

#include <cmath>
#include <limits>
#include <system_error>

#include "base/unicode.h"

namespace vantrel::content {

namespace fs = std::filesystem;

namespace {

// Dividing by the fixed rate is right only because recognize_with_engine rejects audio of another
// rate; 48000 samples give 3.0 seconds.
double seconds_of(std::int64_t samples) { return static_cast<double>(samples) / kRecognitionSampleRate; }

// A timestamp of the result, NaN when it is not a number.
double timestamp_at(const Json& timestamps, std::size_t index) {
    // The index must be in range; words_of_result makes sure of it by comparing the two array
    // sizes first.
    const Json& value = timestamps[index];
    return value.is_number() ? value.get<double>() : std::numeric_limits<double>::quiet_NaN();
}

// std::fmax and std::fmin already fall back to the other operand for NaN. A
// token timed past the stretch starts at its end, so no word ends before it
// starts or leaves its utterance.
Json words_of_result(const Json& result, double start, double end) {
    // Missing, empty or unequal arrays give an empty word list rather than an error, so the
    // segment keeps its text.
    Json words = Json::array();
    const auto tokens = result.find("tokens");
    const auto timestamps = result.find("timestamps");
    if (tokens == result.end() || timestamps == result.end() || !tokens->is_array() || !timestamps->is_array() ||
        tokens->size() != timestamps->size() || tokens->empty())
        return words;
    for (std::size_t j = 0; j < tokens->size(); ++j) {
        // Timestamps count from the start of the stretch, so start is added. For a stretch from
        // 2.0 to 3.0 with times 0.1 and 0.5, the words run 2.1 to 2.5 and 2.5 to 3.0. A time of
        // 1.4 would give 3.4 and is cut to 3.0.
        const double word_start = std::fmin(end, std::fmax(start, start + timestamp_at(*timestamps, j)));
        // A word lasts until the next one starts, and the last until the stretch ends. If the next
        // time is not a number, the word gets zero length.
        const double next = j + 1 < tokens->size() ? start + timestamp_at(*timestamps, j + 1) : end;
        const double word_end = std::fmin(end, std::fmax(word_start, next));
        const Json& token = (*tokens)[j];
        words.push_back(Json{{"start", word_start},
                             {"end", word_end},
                             {"word", token.is_string() ? token.get<std::string>() : std::string()}});
    }
    return words;
}

}  // namespace

bool take_cancel_marker(const fs::path& marker) {
    std::error_code error;
    // The error_code overloads keep file system trouble from throwing. A failed check counts as no
    // marker, and a failed removal still counts as a cancellation.
    if (!fs::exists(marker, error)) return false;
    fs::remove(marker, error);
    return true;
}

Result<std::vector<SpeechStretch>> detect_speech_stretches(VoiceDetector& detector, std::span<const float> samples) {
    // Counting by window ends keeps subspan in range. With 1300 samples the ends are 512 and 1024,
    // and 1536 stops the loop; below 512 samples only the flush happens.
    for (std::size_t end = kDetectorWindow; end <= samples.size(); end += kDetectorWindow)
        detector.accept_waveform(samples.subspan(end - kDetectorWindow, kDetectorWindow));
    detector.flush();
    std::vector<SpeechStretch> stretches;
    while (!detector.empty()) {
        std::optional<SpeechStretch> stretch = detector.pop_front();
        // Going on here could loop forever, since the queue still reports that it is not empty.
        if (!stretch) return Error("语音分段无效");
        stretches.push_back(std::move(*stretch));
    }
    return stretches;
}

Result<std::optional<Json>> transcript_segment_of(std::int64_t start_sample, std::size_t sample_count,
                                                  std::string_view result_json) {
    Result<Json> parsed = parse_json(result_json);
    if (!parsed.ok() || !parsed->is_object()) return Error("识别失败");
    const Json& result = *parsed;
    const double start = seconds_of(start_sample);
    const double end = start + seconds_of(static_cast<std::int64_t>(sample_count));
    const std::string* text = json_string_member(result, "text");
    // A view into the parsed JSON, so it is copied into a string below before that JSON goes away.
    const std::string_view trimmed = text ? trim_white_space(*text) : std::string_view();
    if (trimmed.empty()) return std::optional<Json>();
    return std::optional<Json>(Json{{"start", start},
                                    {"end", end},
                                    {"text", std::string(trimmed)},
                                    {"words", words_of_result(result, start, end)}});
}

Result<Json> recognize_with_engine(SpeechEngine& engine, const RecognitionFiles& files,
                                   const RecognitionEvents& events) {
    events.stage(RecognitionStage::reading_audio);
    std::optional<WaveAudio> wave = engine.read_wave(files.wav);
    if (!wave) return Error("无法读取音频");
    if (wave->sample_rate != kRecognitionSampleRate) return Error("音频采样率需为 16000Hz");

    events.stage(RecognitionStage::loading_detector);
    std::vector<SpeechStretch> stretches;
    {
        // The inner scope destroys the detector before the recognizer is loaded, so the two models
        // are not held at once.
        std::unique_ptr<VoiceDetector> detector = engine.create_detector(files.vad);
        if (!detector) return Error("无法加载语音检测模型");
        stretches = TRY(detect_speech_stretches(*detector, wave->samples));
    }
    // The stretches own their samples, so the whole recording can be freed before the recognizer
    // takes memory.
    wave.reset();
    if (stretches.empty()) return Error("未检测到语音");

    events.stage(RecognitionStage::loading_recognizer);
    std::unique_ptr<SpeechRecognizer> recognizer = engine.create_recognizer(files.model, files.tokens);
    if (!recognizer) return Error("无法加载 SenseVoice 识别模型");

    events.stage(RecognitionStage::recognizing);
    Json segments = Json::array();
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        // Checked before each stretch, so a cancellation waits for the stretch in hand to finish,
        // and one arriving during the last stretch is not seen here.
        if (take_cancel_marker(files.cancel_marker)) return Error("任务已取消");
        const SpeechStretch& stretch = stretches[k];
        std::optional<std::string> result = recognizer->recognize(stretch.samples);
        if (!result) return Error("识别失败");
        std::optional<Json> segment = TRY(transcript_segment_of(stretch.start, stretch.samples.size(), *result));
        if (segment) segments.push_back(std::move(*segment));
        // Stretches without text count too, so the last call reports the full total. An error from
        // the callback ends the recognition.
        TRY(events.progress(k + 1, stretches.size()));
    }
    if (segments.empty()) return Error("未识别到语音内容");
    return Json{{"segments", std::move(segments)}, {"model", "sensevoice-small-int8"}, {"language", "auto"}};
}

}  // namespace vantrel::content
