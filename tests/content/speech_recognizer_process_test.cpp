// Recognition in the helper process: progress saved by the caller after each
// stretch, and a helper that dies on a bad model becomes the job's error
// while this process keeps running.

#include "content/speech_recognizer_program.h"

#include <fstream>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/runtime.h"
#include "content/sensevoice_models.h"
#include "tests/support/built_programs.h"
#include "tests/support/content/fake_recognizer.h"
#include "tests/support/executable_directory.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/media_files.h"
#include "tests/support/scoped_env.h"
#include "tests/support/speech_models.h"
#include "tests/support/store/job_records.h"
#include "tests/support/temp_home.h"

namespace vantrel::content {
namespace {

namespace fs = std::filesystem;

// The parent folders are made first because an output stream does not create them. The stream is a
// temporary, so it is flushed and closed at the end of the statement, and a helper started
// afterwards reads the whole file.
void write_file_with_folders(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The fake helper never opens the detector model, so its tests need no
// speech library: any regular file passes the presence check.
constexpr std::string_view kStandInDetector = "stand-in detector";

// Model files in the data directory: a token list, `model` as the
// recognizer model, the real detector model unless told otherwise.
void install_models(std::string_view model, std::optional<std::string_view> vad = std::nullopt) {
    // The paths are resolved on each call, so the fixture's temporary home must already exist when
    // a test installs models.
    const SenseVoiceModelPaths paths = resolve_sensevoice_model_paths();
    write_file_with_folders(paths.model, model);
    write_file_with_folders(paths.tokens, "<blk> 0\n");
    // An explicit `vad` text overwrites whatever is there, but the copy in the other branch throws
    // if the target already exists. A second install with the real detector therefore needs an
    // empty models folder.
    if (vad) write_file_with_folders(paths.vad, *vad);
    else {
        fs::create_directories(paths.vad.parent_path());
        fs::copy_file(testing::silero_model_file(), paths.vad);
    }
}

// GoogleTest builds a new fixture for each test, so models installed by one test are not there for
// the next. `work` holds the link to the helper, its script and the audio path.
class RecognizerProcess : public ::testing::Test {
protected:
    testing::TempHome home;
    testing::TempDir work;
};

// The audio file is never created here: the results come from the script. The second stretch holds
// only a space, so it yields no segment but still counts as progress.
TEST_F(RecognizerProcess, FakeHelperResultAndProgressPerStretch) {
    testing::link_fake_recognizer(work.path() / "bin");
    // Must stay alive until recognition has finished, since it decides which folder the helper is
    // started from.
    const testing::ScopedExecutableDirectory helpers(work.path() / "bin");
    const Json text = Json{{"text", "hi"}};
    // Positions are in samples at 16 kHz. The last stretch starts at 96000 / 16000 = 6.0 s and
    // lasts 8000 / 16000 = 0.5 s, so it ends at 6.5 s.
    const Json script{{"stretches",
                       {{{"start", 0u}, {"count", 16000u}, {"result", text}},
                        {{"start", 32000u}, {"count", 16000u}, {"result", {{"text", " "}}}},
                        {{"start", 64000u}, {"count", 16000u}, {"result", text}},
                        {{"start", 96000u}, {"count", 8000u}, {"result", text}}}}};
    ASSERT_TRUE(write_json_atomically(work.path() / "script.json", script).ok());
    testing::ScopedEnv fake("VANTREL_FAKE_SPEECH", (work.path() / "script.json").string());
    install_models("model", kStandInDetector);
    const testing::FrontendEventLog log;

    const Result<Json> result = block_on(recognize_speech(work.path() / "audio.wav", testing::new_test_job()));
    ASSERT_TRUE(result.ok()) << result.error().message();
    ASSERT_EQ((*result)["segments"].size(), 3u);
    EXPECT_EQ((*result)["segments"][2]["start"].get<double>(), 6.0);
    EXPECT_EQ((*result)["segments"][2]["end"].get<double>(), 6.5);
    const std::vector<double> progress = log.job_progress();
    ASSERT_EQ(progress.size(), 4u);
    // Each of the four stretches adds a quarter of 0.99, for example 0.99 × 2 / 4 = 0.495 after
    // the second. Progress stops at 0.99, short of 1.
    const std::vector<double> expected{0.2475, 0.495, 0.7425, 0.99};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(progress[i], expected[i], 1e-12);
}

TEST_F(RecognizerProcess, HelperAbortingInAStageGivesThatStagesMessage) {
    testing::link_fake_recognizer(work.path() / "bin");
    const testing::ScopedExecutableDirectory helpers(work.path() / "bin");
    // One install serves all three rounds, because only the script changes between them.
    install_models("model", kStandInDetector);
    for (const auto& [stage, message] : std::vector<std::pair<std::string, std::string>>{
             {"audio", "无法读取音频"}, {"detector", "无法加载语音检测模型"}, {"recognizer", "无法加载 SenseVoice 识别模型"}}) {
        // The stage to abort in is the only thing that differs between rounds. That each round
        // returns an error, and the next can start, shows that the abort stayed in the helper.
        const Json script{{"abortIn", stage}, {"stretches", {{{"start", 0u}, {"count", 10u}, {"result", nullptr}}}}};
        ASSERT_TRUE(write_json_atomically(work.path() / "script.json", script).ok());
        testing::ScopedEnv fake("VANTREL_FAKE_SPEECH", (work.path() / "script.json").string());
        const Result<Json> result = block_on(recognize_speech(work.path() / "audio.wav", testing::new_test_job()));
        ASSERT_FALSE(result.ok()) << stage;
        EXPECT_EQ(result.error().message(), message) << stage;
    }
}

// Neither models nor a helper folder are set up, so the message can only come from the check on
// the model files.
TEST_F(RecognizerProcess, MissingModelsFailBeforeAnyHelperRuns) {
    const Result<Json> result = block_on(recognize_speech(work.path() / "audio.wav", testing::new_test_job()));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "识别模型不完整，请重新转录以下载模型");
}

// The real helper and library: a corrupt model aborts the helper, not us.
TEST_F(RecognizerProcess, RealHelperWithCorruptModels) {
    if (!fs::exists(testing::kRecognizerProgram) || !fs::exists(testing::silero_model_file()))
        GTEST_SKIP() << "speech helper or detector model not installed";
    const testing::ScopedExecutableDirectory helpers(fs::path(testing::kRecognizerProgram).parent_path());
    const fs::path wav = work.path() / "speech.wav";
    testing::make_speech_wav(wav, 1.0, "Hello there, this is a test.", 1.0);

    // The detector is the real one here, so the error must name the recognizer model.
    install_models("this is not an onnx model");
    Result<Json> result = block_on(recognize_speech(wav, testing::new_test_job()));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "无法加载 SenseVoice 识别模型");

    // The second round starts from an empty models folder. Its recognizer model is just as
    // unusable as the first one, yet the detector's message is expected: a bad detector is
    // reported ahead of a bad recognizer.
    fs::remove_all(home.data_dir() / "models");
    install_models("model", "corrupt detector");
    result = block_on(recognize_speech(wav, testing::new_test_job()));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "无法加载语音检测模型");
}

}  // namespace
}  // namespace vantrel::content
