/*
 * Checks the doctor report and the prepare_preview tool against a temporary home. The doctor tests
 * write model files and settings.json into the data directory, then read the transcription part of
 * the report. The preview test stores a video and an image asset, prepares the video's proxy, and
 * deletes the source to show that a second call needs just the proxy.
 */
#include <gtest/gtest.h>

#include "store/asset_edits.h"
#include "store/data_directory.h"
#include "store/project_creation.h"
#include "tests/support/media_files.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {
namespace fs = std::filesystem;
using namespace testing;
using vantrel::testing::write_text;

class DoctorTool : public ::testing::Test {
protected:
    // home is a member, so it is constructed before SetUp asks for the data directory.
    void SetUp() override { MUST(store::ensure_data_directory()); }
    fs::path data() { return store::resolve_data_directory(); }
    TempHome home;
};

TEST_F(DoctorTool, ReportsEnginesAndSpeechModels) {
    const Json report = MUST(call_tool("doctor", Json::object()));
    std::vector<std::string> keys;
    // Collects the keys in iteration order, so the comparison also fixes the order of the report:
    // encoder after ffprobe is not alphabetical.
    for (const auto& [key, value] : report.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"ffmpeg", "ffprobe", "encoder", "dataDir", "transcription"}));
    EXPECT_TRUE(report["ffmpeg"].is_string());
    EXPECT_EQ(report["dataDir"], data().string());
    EXPECT_EQ(to_compact_json(report["transcription"]),
              R"({"engine":"sensevoice","senseVoiceModel":false,"senseVoiceModelPath":null,"autoDownload":true})");
}

// The rows build on each other, because files written for one row stay for the next. Row 1 has the
// model and tokens but no silero_vad.onnx, so the model counts as absent; row 2 adds that file and
// it is present. The last row writes nothing: an empty setting falls back to the default files
// left by the first two rows.
TEST_F(DoctorTool, FollowsTheConfiguredModel) {
    const fs::path own = home.root() / "own" / "model.onnx";
    fs::create_directories(own.parent_path());
    fs::create_directories(data() / "models");
    struct Case {
        Json setting;  // null: no settings key
        std::vector<fs::path> files;
        bool present;
        bool auto_download;
    } cases[] = {
        {nullptr, {"models/sensevoice/model.int8.onnx", "models/sensevoice/tokens.txt"}, false, true},
        {nullptr, {"models/silero_vad.onnx"}, true, true},
        // The user's own model needs its tokens beside it.
        {own.string(), {own}, false, false},
        {own.string(), {own.parent_path() / "tokens.txt"}, true, false},
        {"", {}, true, true},
    };
    for (const Case& c : cases) {
        for (const fs::path& file : c.files) {
            fs::create_directories((data() / file).parent_path());
            // Joining an absolute path to data() yields the absolute path itself, so the same line
            // serves the default models and the user's own.
            write_text(data() / file, "x");
        }
        Json settings = Json::object();
        // For null the key is left out entirely, which is the state of a settings file that never
        // named a model.
        if (!c.setting.is_null()) settings["senseVoiceModelPath"] = c.setting;
        write_text(data() / "settings.json", to_compact_json(settings));

        const Json transcription = MUST(call_tool("doctor", Json::object()))["transcription"];
        EXPECT_EQ(transcription["senseVoiceModel"], c.present) << c.setting;
        EXPECT_EQ(transcription["autoDownload"], c.auto_download) << c.setting;
        // The setting is reported as configured: null when missing, and an empty string stays an
        // empty string.
        EXPECT_EQ(transcription["senseVoiceModelPath"], c.setting);
    }
}

TEST(PreparePreviewTool, MakesTheProxyOnce) {
    TempHome home;
    MUST(store::ensure_data_directory());
    const fs::path video = make_video_clip(home.root() / "clip.mkv", tone_clip(1));
    // Only the record matters here. still.png is never written, and the refusal below comes from
    // the kind.
    Json image = imported_clip_asset(home.root() / "still.png", 0.0, false);
    image["id"] = "still";
    image["kind"] = "image";
    const std::string project = MUST(store::create_project("Preview"))["id"].get<std::string>();
    MUST(store::add_imported_assets(project, 1, {imported_clip_asset(video, 1.0), image}, false));

    EXPECT_EQ(call_tool("prepare_preview", Json{{"projectId", project}}).error().message(), "需要 assetId");
    EXPECT_EQ(call_tool("prepare_preview", Json{{"projectId", project}, {"assetId", "still"}}).error().message(),
              "只有视频需要兼容预览");
    const Json arguments = {{"projectId", project}, {"assetId", "a1"}};
    EXPECT_EQ(to_compact_json(MUST(call_tool("prepare_preview", arguments))), R"({"ready":true})");
    // The source is gone, so only the existing proxy can answer.
    fs::remove(video);
    EXPECT_EQ(to_compact_json(MUST(call_tool("prepare_preview", arguments))), R"({"ready":true})");
}

}  // namespace
}  // namespace vantrel::tools
