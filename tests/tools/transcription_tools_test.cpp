// transcribe_asset: the running job comes back at once, the job extracts the
// audio, recognises it in the helper (here the stand-in that speaks its
// protocol) and stores the transcript that get_transcript then shows.

#include <fstream>

#include <gtest/gtest.h>

#include "base/files.h"
#include "content/sensevoice_models.h"
#include "store/data_directory.h"
#include "tests/support/content/fake_recognizer.h"
#include "tests/support/executable_directory.h"
#include "tests/support/media_files.h"
#include "tests/support/scoped_env.h"
#include "tests/support/store/job_records.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {

namespace fs = std::filesystem;

using testing::call_tool;

// Member order matters here: home is built first because the program directory and the script
// variable take their paths from it, and it is destroyed last, after both have been undone.
class TranscribeAsset : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store::ensure_data_directory().ok());
        const fs::path audio = vantrel::testing::make_audio(home.root() / "talk.wav", 4.0);
        // Both assets point at the same four-second file. They differ in hasAudio, which is the
        // boolean true for a1 and the string "true" for a2, so a refusal of a2 comes from its
        // metadata and not from the media.
        project = vantrel::testing::write_test_project(Json::array(
            {Json{{"id", "a1"}, {"kind", "audio"}, {"path", audio.string()}, {"duration", 4.0}, {"hasAudio", true}},
             Json{{"id", "a2"}, {"kind", "video"}, {"path", audio.string()}, {"duration", 4.0}, {"hasAudio", "true"}}}));
        vantrel::testing::link_fake_recognizer(home.root() / "bin");
        // Positions are in samples at 16000 per second. The first stretch starts at 8000 / 16000 =
        // 0.5 s; the second ends at (32000 + 8000) / 16000 = 2.5 s. The spaces around "hello" are
        // there to be trimmed.
        const Json stretches{{{"start", 8000u}, {"count", 16000u}, {"result", {{"text", " hello "}}}},
                             {{"start", 32000u}, {"count", 8000u}, {"result", {{"text", "world"}}}}};
        ASSERT_TRUE(write_json_atomically(home.root() / "script.json", Json{{"stretches", stretches}}).ok());
    }

    // The contents are arbitrary because the fake recognizer does the work; the files just have to
    // exist where the path lookup expects them. Each stream is a temporary that closes at the end
    // of its statement, so the bytes are written before a job starts.
    void install_models() {
        const content::SenseVoiceModelPaths paths = content::resolve_sensevoice_model_paths();
        fs::create_directories(paths.model.parent_path());
        std::ofstream(paths.model) << "model";
        std::ofstream(paths.tokens) << "tokens";
        std::ofstream(paths.vad) << "vad";
    }

    // The job record once it is no longer running.
    static Json finished(const Json& job) { return testing::wait_for_job_end(job["id"].get<std::string>()); }

    vantrel::testing::TempHome home;
    vantrel::testing::ScopedExecutableDirectory program_directory{home.root() / "bin"};
    vantrel::testing::TestProject project;
    vantrel::testing::ScopedEnv script{"VANTREL_FAKE_SPEECH", (home.root() / "script.json").string()};
};

TEST_F(TranscribeAsset, ReturnsTheRunningJobAndTheTranscriptFollows) {
    install_models();
    const Result<Json> started = call_tool("transcribe_asset", Json{{"projectId", project.id}, {"assetId", "a1"}});
    ASSERT_TRUE(started.ok()) << started.error().message();
    EXPECT_EQ((*started)["kind"], "transcribe");
    EXPECT_EQ((*started)["status"], "running");
    EXPECT_EQ((*started)["output"], "");

    // The job goes on after the call has returned, so the transcript can be read only once this
    // wait is over.
    const Json record = finished(*started);
    EXPECT_EQ(record["status"], "done") << record.dump();
    EXPECT_EQ(record["progress"], 1u);
    // The job's own working folder inside the project must be gone once it is done.
    EXPECT_FALSE(fs::exists(project.folder / ("transcribe-" + record["id"].get<std::string>())));

    const Result<Json> transcript = call_tool("get_transcript", Json{{"projectId", project.id}, {"assetId", "a1"}});
    ASSERT_TRUE(transcript.ok()) << transcript.error().message();
    EXPECT_EQ((*transcript)["model"], "sensevoice-small-int8");
    const Json& utterances = (*transcript)["utterances"];
    ASSERT_EQ(utterances.size(), 2u);
    EXPECT_EQ(utterances[0]["text"], "hello");
    // These times tie the sample positions in the script to seconds in the stored transcript, so a
    // wrong sample rate or a lost offset shows up here.
    EXPECT_EQ(utterances[0]["start"].get<double>(), 0.5);
    EXPECT_EQ(utterances[1]["text"], "world");
    EXPECT_EQ(utterances[1]["end"].get<double>(), 2.5);
}

TEST_F(TranscribeAsset, RefusedCallsCreateNoJob) {
    EXPECT_EQ(call_tool("transcribe_asset", Json{{"projectId", project.id}}).error().message(), "需要 assetId");
    // The string "true" does not count as having audio; the flag must be a real boolean.
    EXPECT_EQ(call_tool("transcribe_asset", Json{{"projectId", project.id}, {"assetId", "a2"}}).error().message(),
              "素材没有音频");
    EXPECT_EQ(call_tool("transcribe_asset", Json{{"projectId", project.id}, {"assetId", "zz"}}).error().message(),
              "素材不存在");
    // is_empty throws when the path does not exist, so this relies on the jobs folder having been
    // created during setup. All three refusals must come before a job record is written.
    EXPECT_TRUE(fs::is_empty(home.data_dir() / "jobs"));
}

// install_models() is left out on purpose: the configured model stands alone in its folder, with
// no tokens file beside it.
TEST_F(TranscribeAsset, ConfiguredModelPathWithoutTokensFailsTheJob) {
    const fs::path own = home.root() / "own" / "model.onnx";
    fs::create_directories(own.parent_path());
    std::ofstream(own) << "model";
    // The setting must be on disk before the call, since the job is expected to pick it up.
    ASSERT_TRUE(write_json_atomically(home.data_dir() / "settings.json", Json{{"senseVoiceModelPath", own.string()}}).ok());
    const Json started = MUST(call_tool("transcribe_asset", Json{{"projectId", project.id}, {"assetId", "a1"}}));
    const Json record = finished(started);
    EXPECT_EQ(record["status"], "error");
    EXPECT_EQ(record["error"], "设置中的 SenseVoice 模型路径无效，请检查模型文件");
    // A bad configured path ends the job instead of falling back to the default location, so no
    // model folder appears there.
    EXPECT_FALSE(fs::exists(home.data_dir() / "models" / "sensevoice"));
}

TEST_F(TranscribeAsset, ACrashingRecognizerFailsOnlyTheJob) {
    install_models();
    // This replaces the script from SetUp and makes the fake recognizer abort while the recognizer
    // is being loaded.
    ASSERT_TRUE(write_json_atomically(home.root() / "script.json",
                                      Json{{"abortIn", "recognizer"}, {"stretches", {{{"start", 0u}, {"count", 10u}}}}})
                    .ok());
    // Starting still succeeds, and the test process survives the abort; the failure appears
    // afterwards as the error text in the job record.
    const Json started = MUST(call_tool("transcribe_asset", Json{{"projectId", project.id}, {"assetId", "a1"}}));
    const Json record = finished(started);
    EXPECT_EQ(record["status"], "error");
    EXPECT_EQ(record["error"], "无法加载 SenseVoice 识别模型");
}

}  // namespace
}  // namespace vantrel::tools
