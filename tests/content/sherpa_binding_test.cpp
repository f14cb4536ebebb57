// The real speech library through our own declarations: the settings land
// where the library reads them, and the Silero detector finds real speech.

#include "content/sherpa_binding.h"

#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "base/files.h"
#include "content/speech_recognition.h"
#include "tests/support/media_files.h"
#include "tests/support/speech_models.h"
#include "tests/support/stream_capture.h"
#include "tests/support/temp_home.h"

namespace vantrel::content {
namespace {

namespace fs = std::filesystem;

// Loads the speech library anew for each test. Where it cannot be loaded the test is skipped with
// the reason, so engine is set whenever a test body runs.
class SherpaBinding : public ::testing::Test {
protected:
    void SetUp() override {
        Result<std::unique_ptr<SpeechEngine>> loaded = load_sherpa_speech_engine();
        if (!loaded.ok()) GTEST_SKIP() << loaded.error().full_text();
        engine = std::move(loaded).value();
    }
    testing::TempDir dir;
    std::unique_ptr<SpeechEngine> engine;
};

// What the library writes on standard error while `action` runs.
template <typename Action>
std::string standard_error_of(Action action) {
    // Capturing starts before the action and take() is called after it, so the text covers the
    // whole call.
    testing::StreamCapture captured(STDERR_FILENO);
    action();
    return captured.take();
}

TEST_F(SherpaBinding, MissingModelIsRefusedByNameSoTheSettingsLandWhereTheLibraryLooks) {
    const fs::path tokens = dir.path() / "tokens.txt";
    // The tokens file exists, which leaves the model as the only missing file.
    std::ofstream(tokens) << "<blk> 0\n";
    const fs::path model = dir.path() / "no-such-model.onnx";
    std::unique_ptr<SpeechRecognizer> recognizer;
    const std::string log =
        standard_error_of([&] { recognizer = engine->create_recognizer(model, tokens); });
    EXPECT_EQ(recognizer, nullptr);
    // A null recognizer alone could have other causes. The path in the library's own message shows
    // that it read the model setting from the right place.
    EXPECT_NE(log.find(model.string()), std::string::npos) << log;

    std::unique_ptr<VoiceDetector> detector;
    const fs::path vad = dir.path() / "no-such-vad.onnx";
    const std::string vad_log =
        standard_error_of([&] { detector = engine->create_detector(vad); });
    EXPECT_EQ(detector, nullptr);
    EXPECT_NE(vad_log.find(vad.string()), std::string::npos) << vad_log;
}

TEST_F(SherpaBinding, UnreadableWaveIsRefused) {
    std::ofstream(dir.path() / "bad.wav") << "not a wave";
    EXPECT_FALSE(engine->read_wave(dir.path() / "bad.wav").has_value());
}

TEST_F(SherpaBinding, SileroFindsSpeechWhereItIs) {
    if (!fs::exists(testing::silero_model_file())) GTEST_SKIP() << "detector model not installed";
    const fs::path wav = dir.path() / "speech.wav";
    testing::make_speech_wav(wav, 3.0, "Good morning. The quick brown fox jumps over the lazy dog.", 3.0);
    const std::optional<WaveAudio> wave = engine->read_wave(wav);
    ASSERT_TRUE(wave.has_value());
    // The divisions by 16000 below give seconds only at this rate.
    ASSERT_EQ(wave->sample_rate, 16000);
    const double total = static_cast<double>(wave->samples.size()) / 16000.0;

    std::unique_ptr<VoiceDetector> detector = engine->create_detector(testing::silero_model_file());
    ASSERT_NE(detector, nullptr);
    const auto stretches = detect_speech_stretches(*detector, wave->samples);
    ASSERT_TRUE(stretches.ok());
    ASSERT_FALSE(stretches->empty());
    // Speech runs from 3 s to 3 s before the end; the detector pads a little
    // around it, and silence far from it stays out.
    double first_start = total;
    // A stretch's start counts samples from the beginning of the wave, so 48000 means 3.0 s. Its
    // end follows from its number of samples.
    for (const SpeechStretch& stretch : *stretches) {
        const double start = static_cast<double>(stretch.start) / 16000.0;
        const double end = start + static_cast<double>(stretch.samples.size()) / 16000.0;
        first_start = std::min(first_start, start);
        // Each stretch may begin up to half a second before the speech and end up to one second
        // after it, as the speech stops 3 s before the end.
        EXPECT_GT(start, 2.5);
        EXPECT_LT(end, total - 2.0);
    }
    // The limits in the loop would also accept a single stretch found late in the speech, so the
    // earliest one must begin near 3 s.
    EXPECT_LT(first_start, 3.5);
}

}  // namespace
}  // namespace vantrel::content
