// transcribe_asset: the running job comes back at once, the job extracts the
// audio, recognises it in the helper (here the stand-in that speaks its
// protocol) and stores the transcript that get_transcript then shows.

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "base/executable_path.h"
#include "base/files.h"
#include "content/fake_recognizer.h"
#include "content/sensevoice_models.h"
#include "content/speech_test_support.h"
#include "media/local_jobs.h"
#include "store/data_directory.h"
#include "support/temp_home.h"
#include "support/test_project.h"
#include "tools/dispatch_tool.h"

namespace vantrel::tools {
namespace {

namespace fs = std::filesystem;

Result<Json> call(const std::string& name, Json arguments) {
    return block_on(dispatch_tool(std::move(arguments), name, std::nullopt));
}

class TranscribeAsset : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store::ensure_data_directory().ok());
        const fs::path audio = home.root() / "talk.wav";
        const std::string command = "ffmpeg -v error -f lavfi -i sine=frequency=440:duration=4 -y '" + audio.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        project = vantrel::testing::write_test_project(Json::array(
            {Json{{"id", "a1"}, {"kind", "audio"}, {"path", audio.string()}, {"duration", 4.0}, {"hasAudio", true}},
             Json{{"id", "a2"}, {"kind", "video"}, {"path", audio.string()}, {"duration", 4.0}, {"hasAudio", "true"}}}));
        vantrel::testing::link_fake_recognizer(home.root() / "bin");
        set_executable_directory_for_testing(home.root() / "bin");
        const Json stretches{{{"start", 8000u}, {"count", 16000u}, {"result", {{"text", " hello "}}}},
                             {{"start", 32000u}, {"count", 8000u}, {"result", {{"text", "world"}}}}};
        ASSERT_TRUE(write_json_atomically(home.root() / "script.json", Json{{"stretches", stretches}}).ok());
    }
    ~TranscribeAsset() override { set_executable_directory_for_testing(std::nullopt); }

    void install_models() {
        const content::SenseVoiceModelPaths paths = content::resolve_sensevoice_model_paths();
        fs::create_directories(paths.model.parent_path());
        std::ofstream(paths.model) << "model";
        std::ofstream(paths.tokens) << "tokens";
        std::ofstream(paths.vad) << "vad";
    }

    // The job record once it is no longer running.
    Json finished(const Json& job) {
        const fs::path file = MUST(media::job_file_path(job["id"].get<std::string>()));
        Json record;
        for (int i = 0; i < 3000; ++i) {
            record = read_json_file(file).value_or(Json());
            if (record.value("status", "") != "running") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return record;
    }

    vantrel::testing::TempHome home;
    vantrel::testing::TestProject project;
    vantrel::testing::ScopedEnv script{"VANTREL_FAKE_SPEECH", (home.root() / "script.json").string()};
};

TEST_F(TranscribeAsset, ReturnsTheRunningJobAndTheTranscriptFollows) {
    install_models();
    const Result<Json> started = call("transcribe_asset", Json{{"projectId", project.id}, {"assetId", "a1"}});
    ASSERT_TRUE(started.ok()) << started.error().message();
    EXPECT_EQ((*started)["kind"], "transcribe");
    EXPECT_EQ((*started)["status"], "running");
    EXPECT_EQ((*started)["output"], "");

    const Json record = finished(*started);
    EXPECT_EQ(record["status"], "done") << record.dump();
    EXPECT_EQ(record["progress"], 1u);
    EXPECT_FALSE(fs::exists(project.folder / ("transcribe-" + record["id"].get<std::string>())));

    const Result<Json> transcript = call("get_transcript", Json{{"projectId", project.id}, {"assetId", "a1"}});
    ASSERT_TRUE(transcript.ok()) << transcript.error().message();
    EXPECT_EQ((*transcript)["model"], "sensevoice-small-int8");
    const Json& utterances = (*transcript)["utterances"];
    ASSERT_EQ(utterances.size(), 2u);
    EXPECT_EQ(utterances[0]["text"], "hello");
    EXPECT_EQ(utterances[0]["start"].get<double>(), 0.5);
    EXPECT_EQ(utterances[1]["text"], "world");
    EXPECT_EQ(utterances[1]["end"].get<double>(), 2.5);
}

TEST_F(TranscribeAsset, RefusedCallsCreateNoJob) {
    EXPECT_EQ(call("transcribe_asset", Json{{"projectId", project.id}}).error().message(), "需要 assetId");
    EXPECT_EQ(call("transcribe_asset", Json{{"projectId", project.id}, {"assetId", "a2"}}).error().message(),
              "素材没有音频");
    EXPECT_EQ(call("transcribe_asset", Json{{"projectId", project.id}, {"assetId", "zz"}}).error().message(),
              "素材不存在");
    EXPECT_TRUE(fs::is_empty(home.data_dir() / "jobs"));
}

TEST_F(TranscribeAsset, ConfiguredModelPathWithoutTokensFailsTheJob) {
    const fs::path own = home.root() / "own" / "model.onnx";
    fs::create_directories(own.parent_path());
    std::ofstream(own) << "model";
    ASSERT_TRUE(write_json_atomically(home.data_dir() / "settings.json", Json{{"senseVoiceModelPath", own.string()}}).ok());
    const Json started = MUST(call("transcribe_asset", Json{{"projectId", project.id}, {"assetId", "a1"}}));
    const Json record = finished(started);
    EXPECT_EQ(record["status"], "error");
    EXPECT_EQ(record["error"], "设置中的 SenseVoice 模型路径无效，请检查模型文件");
    EXPECT_FALSE(fs::exists(home.data_dir() / "models" / "sensevoice"));
}

TEST_F(TranscribeAsset, ACrashingRecognizerFailsOnlyTheJob) {
    install_models();
    ASSERT_TRUE(write_json_atomically(home.root() / "script.json",
                                      Json{{"abortIn", "recognizer"}, {"stretches", {{{"start", 0u}, {"count", 10u}}}}})
                    .ok());
    const Json started = MUST(call("transcribe_asset", Json{{"projectId", project.id}, {"assetId", "a1"}}));
    const Json record = finished(started);
    EXPECT_EQ(record["status"], "error");
    EXPECT_EQ(record["error"], "无法加载 SenseVoice 识别模型");
}

}  // namespace
}  // namespace vantrel::tools
