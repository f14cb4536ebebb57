/*
 * Makes settings, analytics and reveal calls against a temporary home, then checks the returned
 * JSON or failure message, the files on disk, and what reached the recorded analytics worker or
 * the fake opener. A test first writes the state the calls read, such as settings.json, job
 * records or a project. The analytics epoch is read at the start of a test and compared by
 * difference, not with a fixed number.
 */
#include <gtest/gtest.h>

#include "base/analytics.h"
#include "desktop/analytics_switch.h"
#include "desktop/integration_info.h"
#include "tests/support/desktop/native_calls.h"
#include "tests/support/desktop/platform_service_fakes.h"
#include "tests/support/recorded_analytics.h"
#include "tests/support/store/job_records.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

class SettingsOperations : public ::testing::Test {
protected:
    fs::path settings_file() const { return home_.data_dir() / "settings.json"; }
    // Replaces the whole file, and makes the data folder first because a write into a missing
    // folder would fail.
    void store_settings(const Json& settings) {
        fs::create_directories(home_.data_dir());
        write_text(settings_file(), to_pretty_json(settings));
    }

    TempHome home_;
};

TEST_F(SettingsOperations, RefusedSavesLeaveTheFileByteForByte) {
    // 4095 bytes is the longest path that can be saved: one more is refused here, and the next
    // test stores exactly this length.
    const std::string at_limit(4095, 'p');
    // A legacy key is refused for being present, even when its value is null, and one bad field
    // also rejects the valid ones sent with it.
    const struct {
        const char* name;
        Json settings;
        const char* message;
    } cases[] = {
        {"a path one byte too long", {{"ffmpegPath", at_limit + "p"}}, "设置字段无效"},
        {"a path that is not a text", {{"kimiPath", 3u}}, "设置字段无效"},
        {"a null path", {{"agentNodePath", nullptr}}, "设置字段无效"},
        {"a legacy key beside valid ones", {{"ffmpegPath", "/bin/ffmpeg"}, {"model", "m"}},
         "模型配置由 Vantrel 后台管理，请登录 Vantrel 账户"},
        {"a legacy key alone", {{"reasoningEffort", nullptr}}, "模型配置由 Vantrel 后台管理，请登录 Vantrel 账户"},
        {"analytics as a text", {{"analyticsEnabled", "true"}}, "统计设置无效"},
        {"a valid path before a bad switch", {{"ffprobePath", "/p"}, {"analyticsEnabled", 1u}}, "统计设置无效"},
    };
    // The file holds a legacy endpoint, which a successful save would remove; a refused one must
    // leave even that.
    store_settings({{"endpoint", "https://old"}, {"ffmpegPath", "/usr/bin/ffmpeg"}, {"theme", "dark"}});
    const std::string before = read_text(settings_file());
    const std::uint64_t epoch = analytics_epoch();
    for (const auto& c : cases) {
        EXPECT_EQ(native_call_failure("saveSettings", {{"settings", c.settings}}), c.message) << c.name;
        EXPECT_EQ(read_text(settings_file()), before) << c.name;
    }
    EXPECT_EQ(analytics_epoch(), epoch);
}

TEST_F(SettingsOperations, ASaveMergesKnownKeysKeepsOthersAndDropsLegacyOnes) {
    const std::string at_limit(4095, 'p');
    // The order expected below follows from removing the legacy keys before merging. Taking key
    // and model out of key, ffmpegPath, theme, model leaves theme, ffmpegPath, whichever goes
    // first; ffmpegPath is then replaced in place and kimiPath is added at the end.
    store_settings({{"key", "secret"}, {"ffmpegPath", "/usr/bin/ffmpeg"}, {"theme", "dark"}, {"model", "m"}});
    const Json view = native_call_value(
        "saveSettings", {{"settings", {{"ffmpegPath", ""}, {"kimiPath", at_limit}, {"unknown", "x"}}}});
    EXPECT_EQ(view, (Json{{"ffmpegPath", ""},
                          {"ffprobePath", ""},
                          {"codexAcpPath", ""},
                          {"claudeAcpPath", ""},
                          {"kimiPath", at_limit},
                          {"senseVoiceModelPath", ""},
                          {"agentNodePath", ""},
                          {"analyticsEnabled", true}}));
    // Removal moves the last member into the removed one's place.
    EXPECT_EQ(MUST(parse_json(read_text(settings_file()))),
              (Json{{"theme", "dark"}, {"ffmpegPath", ""}, {"kimiPath", at_limit}}));
}

TEST_F(SettingsOperations, ASaveWithoutSettingsOnlyRemovesLegacyKeys) {
    store_settings({{"endpoint", "https://old"}, {"ffprobePath", "/p"}});
    // Missing settings and settings that are not an object both mean no changes rather than a
    // failure. The second pass starts from the file the first one cleaned.
    for (const Json& args : {Json::object(), Json{{"settings", "text"}}}) {
        const Json view = native_call_value("saveSettings", args);
        EXPECT_EQ(view["ffprobePath"], "/p");
        EXPECT_EQ(MUST(parse_json(read_text(settings_file()))), (Json{{"ffprobePath", "/p"}}));
    }
}

TEST_F(SettingsOperations, TheViewShowsOnlyTextPathsAndTheStoredSwitch) {
    // Reading is more lenient than saving: saveSettings would refuse both the number and the text
    // under the switch, but here they are passed over and the switch counts as on.
    store_settings({{"ffmpegPath", 5u}, {"codexAcpPath", "/codex"}, {"analyticsEnabled", "no"}});
    const Json view = native_call_value("bootstrap")["settings"];
    EXPECT_EQ(view["ffmpegPath"], "");
    EXPECT_EQ(view["codexAcpPath"], "/codex");
    EXPECT_EQ(view["analyticsEnabled"], true);
    EXPECT_EQ(native_call_value("analyticsPreference"), (Json{{"enabled", true}}));
}

TEST_F(SettingsOperations, TurningAnalyticsOffAndOnClearsTheQueueEachTime) {
    RecordedAnalytics worker;
    const std::uint64_t epoch = analytics_epoch();
    // A switch that is a text or is missing is refused before anything is written, as the absent
    // file shows.
    EXPECT_EQ(native_call_failure("setAnalyticsPreference", {{"enabled", "true"}}), "统计设置无效");
    EXPECT_EQ(native_call_failure("setAnalyticsPreference"), "统计设置无效");
    EXPECT_FALSE(fs::exists(settings_file()));

    fs::create_directories(home_.data_dir());
    EXPECT_EQ(native_call_value("setAnalyticsPreference", {{"enabled", false}}), (Json{{"enabled", false}}));
    EXPECT_FALSE(analytics_enabled());
    EXPECT_EQ(native_call_value("analyticsPreference"), (Json{{"enabled", false}}));
    // Recorded under the epoch the work began in: dropped after the change.
    record_analytics_event(epoch, "feature_used", Json::object());
    EXPECT_EQ(native_call_value("setAnalyticsPreference", {{"enabled", true}}), (Json{{"enabled", true}}));
    EXPECT_TRUE(analytics_enabled());
    // Analytics is on again, but this event carries an epoch two changes old and is dropped too.
    record_analytics_event(epoch, "feature_used", Json::object());

    EXPECT_EQ(analytics_epoch(), epoch + 2);
    const Json clear{{"control", "clear"}};
    EXPECT_EQ(worker.messages(), (std::vector<Json>{clear, clear}));
    EXPECT_EQ(MUST(parse_json(read_text(settings_file()))), (Json{{"analyticsEnabled", true}}));
}

TEST_F(SettingsOperations, SavingTheSwitchAppliesItOnlyWhenItIsSent) {
    RecordedAnalytics worker;
    const std::uint64_t epoch = analytics_epoch();
    // A save that does not name the switch must not move the epoch, or events from work already
    // running would be dropped.
    native_call_value("saveSettings", {{"settings", {{"ffmpegPath", "/f"}}}});
    EXPECT_EQ(analytics_epoch(), epoch);
    const Json view = native_call_value("saveSettings", {{"settings", {{"analyticsEnabled", false}}}});
    EXPECT_EQ(view["analyticsEnabled"], false);
    EXPECT_FALSE(analytics_enabled());
    EXPECT_EQ(analytics_epoch(), epoch + 1);
    EXPECT_EQ(worker.messages(), std::vector<Json>{Json({{"control", "clear"}})});
}

// A single-quoted shell word cannot contain a quote, so each one is written as close, backslash,
// quote, reopen: It's becomes 'It'\''s'. The config holds a JSON string, where the quote needs no
// escape.
TEST(IntegrationInfo, QuotesTheExecutableForTheShellAndKeepsItPlainInTheConfig) {
    const Json info = desktop::integration_info_for("/Apps/It's/vantrel");
    EXPECT_EQ(info["codex"], "codex mcp add vantrel -- '/Apps/It'\\''s/vantrel' mcp");
    EXPECT_EQ(info["claude"], "claude mcp add --transport stdio vantrel -- '/Apps/It'\\''s/vantrel' mcp");
    EXPECT_EQ(info["config"],
              "{\n  \"mcpServers\": {\n    \"vantrel\": {\n      \"command\": \"/Apps/It's/vantrel\",\n"
              "      \"args\": [\n        \"mcp\"\n      ]\n    }\n  }\n}");
    EXPECT_EQ(desktop::integration_info_for("")["codex"], "codex mcp add vantrel -- '' mcp");
}

class RevealOperations : public ::testing::Test {
protected:
    Json export_job(const std::string& status, const fs::path& output) {
        return write_job_record(Json{{"kind", "export"}, {"status", status}, {"output", output.string()},
                                     {"pid", 1u}, {"createdAt", "2026-01-01T00:00:00.000Z"}});
    }

    TempHome home_;
    TempDir media_;
    FakePlatformServices platform_;
};

TEST_F(RevealOperations, OnlyTheOutputOfAFinishedExportIsShown) {
    const fs::path running = media_.path() / "running.mp4";
    const fs::path failed = media_.path() / "failed.mp4";
    const fs::path done = media_.path() / "done.mp4";
    const fs::path gone = media_.path() / "gone.mp4";
    // gone.mp4 is left out, so its finished job points to a file that does not exist.
    for (const fs::path& file : {running, failed, done}) write_text(file, "mp4");
    export_job("running", running);
    export_job("error", failed);
    export_job("done", done);
    export_job("done", gone);
    // This job is finished and its file is created on the next line, so only its kind can cause
    // the refusal.
    write_job_record(Json{{"kind", "transcribe"}, {"status", "done"}, {"output", (media_.path() / "t").string()}});
    write_text(media_.path() / "t", "");

    // The requested path is compared with the job's output as text: /./done.mp4 names the same
    // file but is refused. The job is checked before the file, so only gone.mp4, which has a
    // finished export, gets the message about a missing file.
    const struct {
        std::string path;
        const char* message;
    } refused[] = {
        {running.string(), "只可打开已完成的导出"},
        {failed.string(), "只可打开已完成的导出"},
        {(media_.path() / "t").string(), "只可打开已完成的导出"},
        {media_.path().string() + "/./done.mp4", "只可打开已完成的导出"},
        {gone.string(), "素材或导出文件已不存在"},
    };
    for (const auto& c : refused) EXPECT_EQ(native_call_failure("reveal", {{"path", c.path}}), c.message) << c.path;
    EXPECT_EQ(native_call_failure("reveal"), "缺少字段 path");
    EXPECT_TRUE(platform_.opener->calls().empty());

    EXPECT_EQ(native_call_value("reveal", {{"path", done.string()}}), Json());
    EXPECT_EQ(platform_.opener->calls(), std::vector<Json>{Json({{"kind", "reveal"}, {"target", done.string()}})});
}

TEST_F(RevealOperations, TheOpenersFailuresHaveTheirMessages) {
    const fs::path done = media_.path() / "done.mp4";
    write_text(done, "mp4");
    export_job("done", done);
    // An opener that starts but ends in failure gives a fixed message; one that cannot start has
    // its own error text passed on.
    platform_.opener->end_unsuccessfully(true);
    EXPECT_EQ(native_call_failure("reveal", {{"path", done.string()}}), "文件管理器无法显示该文件");
    platform_.opener->fail_to_start("No such file or directory");
    EXPECT_EQ(native_call_failure("reveal", {{"path", done.string()}}), "No such file or directory");
}

TEST_F(RevealOperations, RevealAssetShowsTheAssetsFile) {
    const fs::path file = media_.path() / "a.png";
    write_text(file, "png");
    // One asset for each outcome: a1 has a file, a2 has no path, a3 points to a missing file, and
    // a9 below is not in the project. No export job is written, so revealAsset does not depend on
    // one.
    const TestProject project = write_test_project(Json::array(
        {{{"id", "a1"}, {"kind", "image"}, {"path", file.string()}}, {{"id", "a2"}, {"kind", "image"}},
         {{"id", "a3"}, {"kind", "image"}, {"path", (media_.path() / "missing.png").string()}}}));
    EXPECT_EQ(native_call_value("revealAsset", {{"id", project.id}, {"assetId", "a1"}}), Json());
    EXPECT_EQ(platform_.opener->calls(), std::vector<Json>{Json({{"kind", "reveal"}, {"target", file.string()}})});
    EXPECT_EQ(native_call_failure("revealAsset", {{"id", project.id}, {"assetId", "a2"}}), "缺少字段 path");
    EXPECT_EQ(native_call_failure("revealAsset", {{"id", project.id}, {"assetId", "a3"}}), "素材或导出文件已不存在");
    EXPECT_EQ(native_call_failure("revealAsset", {{"id", project.id}, {"assetId", "a9"}}), "素材不存在");
}

}  // namespace
}  // namespace vantrel::testing
