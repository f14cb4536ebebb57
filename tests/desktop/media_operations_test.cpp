/*
 * Drives the media calls of the desktop bridge from the outside. Two plain tests give the export
 * naming functions tables of cases. The fixture tests send named calls through native_call_value
 * or native_call_failure, then look at the answer, the dialogs recorded by the fake platform and
 * the stored project. A queued answer_next feeds the next dialog; without one the dialog counts as
 * dismissed and the call answers null. Many checks are about order, since the error that comes
 * back shows which check ran first.
 */
#include <gtest/gtest.h>

#include <limits>

#include "base/number_text.h"
#include "desktop/export_file_name.h"
#include "desktop/native_call_command.h"
#include "desktop/native_call_dispatcher.h"
#include "store/project_document.h"
#include "store/project_lookup.h"
#include "tests/support/desktop/native_calls.h"
#include "tests/support/desktop/platform_service_fakes.h"
#include "tests/support/media_files.h"
#include "tests/support/recorded_analytics.h"
#include "tests/support/store/job_records.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/single_source_project.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

TEST(ExportFileName, ProposesTheCleanedNameRevisionAndRoundedRange) {
    // A bound too large for a 64-bit count ends at the largest value instead of wrapping, so 1e300
    // seconds is written as this number.
    const std::string max = std::to_string(std::numeric_limits<std::uint64_t>::max());
    const struct {
        const char* name;
        Json revision;
        std::optional<media::ExportRange> range;
        // Positive half seconds round up: 30.5 gives 31 and 2.5 gives 3, where rounding to even
        // would give 30 and 2. Negative bounds give 0s. The revision is written as its JSON text,
        // so 3.0 stays v3.0.
        std::string proposal;
    } cases[] = {
        {"Trip: day 1", 12u, std::nullopt, "Trip- day 1-v12.mp4"},
        {"Trip: day 1", 12u, media::ExportRange{12.4, 30.5}, "Trip- day 1-v12-12s-31s.mp4"},
        {"Trip: day 1", 12u, media::ExportRange{0, 9.5}, "Trip- day 1-v12-0s-10s.mp4"},
        {"a.mp4/b", 3u, std::nullopt, "a.mp4-b-v3.mp4"},
        {"a.mp4/b", 3u, media::ExportRange{1, 2}, "a.mp4-b-v3-1s-2s.mp4"},
        {"a\\b", 3u, media::ExportRange{-3, -0.5}, "a-b-v3-0s-0s.mp4"},
        {"x", 3u, media::ExportRange{1e300, 2.5}, "x-v3-" + max + "s-3s.mp4"},
        {"x", 3.0, std::nullopt, "x-v3.0.mp4"},
    };
    for (const auto& c : cases) {
        const Json document{{"name", c.name}, {"revision", c.revision}};
        EXPECT_EQ(MUST(desktop::proposed_export_name(document, c.range)), c.proposal) << c.proposal;
    }
    EXPECT_EQ(desktop::proposed_export_name(Json{{"revision", 1u}}, std::nullopt).error().message(), "缺少字段 name");
}

// Null and an array mean no range, but an object must hold two numbers. The start is checked
// first, so a range with both members mistyped reports the start.
TEST(ExportFileName, TheRangeIsReadOnlyFromAnObjectOfNumbers) {
    const struct {
        const char* range;
        const char* outcome;
    } cases[] = {
        {R"(null)", "none"},
        {R"([1, 2])", "none"},
        {R"({"in": 1, "out": 2.5})", "1 2.5"},
        {R"({"in": "1", "out": 2})", "选区入点无效"},
        {R"({"out": 2})", "选区入点无效"},
        {R"({"in": "1", "out": "2"})", "选区入点无效"},
        {R"({"in": 1, "out": null})", "选区出点无效"},
    };
    for (const auto& c : cases) {
        const auto range = desktop::read_export_range(MUST(parse_json(c.range)));
        std::string outcome;
        // The result has three states: an error, success with no range, and a range. The error has
        // to be ruled out before the optional is read.
        if (!range.ok()) outcome = range.error().message();
        else if (!*range) outcome = "none";
        else outcome = f64_to_string((*range)->start) + " " + f64_to_string((*range)->end);
        EXPECT_EQ(outcome, c.outcome) << c.range;
    }
}

class MediaOperations : public ::testing::Test {
protected:
    TempHome home_;
    TempDir media_;
    FakePlatformServices platform_;
};

TEST_F(MediaOperations, ExportVideoChecksTheRangeBeforeAnyDialogAndProposesAName) {
    const Json created = native_call_value("createProject", {{"name", "Trip: day 1"}});
    const std::string id = created["id"];
    EXPECT_EQ(native_call_failure("exportVideo", {{"id", id}, {"range", {{"in", "1"}, {"out", 2u}}}}), "选区入点无效");
    EXPECT_EQ(native_call_failure("exportVideo", {{"id", id}, {"range", {{"in", 1u}}}}), "选区出点无效");
    EXPECT_EQ(native_call_failure("exportVideo", {{"id", "no-such"}}).empty(), false);
    EXPECT_TRUE(platform_.dialogs->shown().empty());

    // No answer is queued, so the dialog is dismissed and the call answers null. The exports
    // folder is still created, because it is where the dialog starts, but no job is.
    EXPECT_EQ(native_call_value("exportVideo", {{"id", id}, {"range", {{"in", 12.4}, {"out", 30.5}}}, {"uiLocale", "zh"}}),
              Json());
    const fs::path folder = MUST(store::find_project_directory(id));
    EXPECT_EQ(platform_.dialogs->shown().at(0),
              (Json{{"kind", "saveFile"},
                    {"filter", {{"name", "MP4 视频"}, {"extensions", {"mp4"}}}},
                    {"startFolder", (folder / "exports").string()},
                    {"fileName", "Trip- day 1-v1-12s-31s.mp4"}}));
    EXPECT_TRUE(fs::is_directory(folder / "exports"));
    EXPECT_EQ(native_call_value("refresh")["jobs"], Json::array());
}

TEST_F(MediaOperations, ImportAssetsChecksTheRevisionOnlyAfterFilesWereChosen) {
    const std::string id = native_call_value("createProject", {{"name", "Demo"}})["id"];
    const Json stored = MUST(store::read_project_document(id));
    const fs::path clip = make_video_clip(media_.path() / "clip.mp4");
    // The text revision goes unnoticed here because the dismissed dialog ends the call first. With
    // a file chosen, the same revision is refused and the document stays as stored.
    EXPECT_EQ(native_call_value("importAssets", {{"id", id}, {"revision", "5"}}), Json());
    platform_.dialogs->answer_next(std::vector<fs::path>{clip});
    EXPECT_EQ(native_call_failure("importAssets", {{"id", id}, {"revision", "5"}, {"uiLocale", "zh"}}), "版本无效");
    const std::vector<Json> shown = platform_.dialogs->shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1]["title"], "导入项目素材");
    EXPECT_EQ(MUST(store::read_project_document(id)), stored);
    // The project is looked up before the dialog, so the count of shown dialogs stays at two.
    EXPECT_EQ(native_call_failure("importAssets", {{"id", "missing"}}).empty(), false);
    EXPECT_EQ(platform_.dialogs->shown().size(), 2u);

    platform_.dialogs->answer_next(std::vector<fs::path>{clip});
    const Json imported = native_call_value("importAssets", {{"id", id}, {"revision", 1u}});
    ASSERT_EQ(imported["assets"].size(), 1u);
    EXPECT_EQ(imported["assets"][0]["path"], clip.string());
}

TEST_F(MediaOperations, ImportAssetPathsTakesOnlyNonEmptyTexts) {
    const Json created = native_call_value("createProject", {{"name", "Demo"}});
    const std::string id = created["id"];
    // Without a single non-empty text there is nothing to import, so the call answers null before
    // it looks at the revision, which is invalid too. One usable path is enough to make the
    // revision count.
    for (const Json& paths : {Json::array({5u, "", nullptr}), Json("x"), Json()})
        EXPECT_EQ(native_call_value("importAssetPaths", {{"id", id}, {"revision", "x"}, {"paths", paths}}), Json());
    EXPECT_EQ(native_call_failure("importAssetPaths", {{"id", id}, {"revision", "x"}, {"paths", {"/a.mp4"}}}),
              "版本无效");
    // A name that is not UTF-8 reaches the import as text that names no file.
    const fs::path odd = media_.path() / "bad\xff.mp4";
    make_video_clip(odd);
    platform_.dialogs->answer_next(std::vector<fs::path>{odd});
    EXPECT_EQ(native_call_failure("importAssets", {{"id", id}, {"revision", 1u}}), "素材文件不存在");
}

TEST_F(MediaOperations, PreviewsAndWaveformsNameTheirAssets) {
    const fs::path sound = make_audio(media_.path() / "a.wav", 1.0);
    const TestProject empty = write_test_project(Json::array());
    const TestProject project = write_test_project(Json::array({audio_asset("s1", sound.string(), 1.0)}));
    EXPECT_EQ(native_call_failure("prepareAssetPreview", {{"id", project.id}, {"assetId", "s1"}}),
              "只有视频需要兼容预览");
    // With no assetId, preparePreview takes an asset of the project itself: the audio one gives
    // the same refusal, and a project without assets has no id to read.
    EXPECT_EQ(native_call_failure("preparePreview", {{"id", project.id}}), "只有视频需要兼容预览");
    EXPECT_EQ(native_call_failure("preparePreview", {{"id", empty.id}}), "缺少字段 id");
    EXPECT_EQ(native_call_failure("prepareWaveform", {{"id", project.id}, {"assetId", "nope"}}), "素材不存在");
    // The waveform call answers null; its result is the image named after the asset in the project
    // folder.
    EXPECT_EQ(native_call_value("prepareWaveform", {{"id", project.id}, {"assetId", "s1"}}), Json());
    EXPECT_TRUE(fs::exists(project.folder / "wave-s1.png"));
}

TEST_F(MediaOperations, CancelJobNeedsARunningJob) {
    const Json done = write_job_record(Json{{"kind", "export"}, {"status", "done"}});
    EXPECT_EQ(native_call_failure("cancelJob", {{"id", done["id"]}}), "任务已结束");
    EXPECT_EQ(native_call_failure("cancelJob", {{"id", "../x"}}), "无效的项目或任务 ID");
}

TEST_F(MediaOperations, HighlightCaptionsChecksTheRevisionFirst) {
    // The id p is not valid either, so the first call shows that the revision is checked before
    // the id.
    EXPECT_EQ(native_call_failure("highlightCaptions", {{"id", "p"}, {"revision", "1"}}), "版本无效");
    EXPECT_EQ(native_call_failure("highlightCaptions", {{"id", "p"}, {"revision", 1u}}), "无效的项目或任务 ID");
}

TEST_F(MediaOperations, SilenceSuggestsCutsAndCountsTheFeature) {
    testing::RecordedAnalytics analytics;
    // The tone is muted from 1 to 2 and from 3 to 4 seconds. Sound remains at 0-1, 2-3 and 4-5,
    // which gives the three segments expected below.
    const fs::path file = make_video_clip(
        media_.path() / "pauses.mkv", tone_clip(5, "if(between(t,1,2)+between(t,3,4),0,0.5*sin(2*PI*440*t))"));
    const std::string id = single_source_project(imported_clip_asset(file, 5.0));
    const Json before = MUST(store::read_project_document(id));
    const Json suggestion = MUST(block_on(desktop::run_native_call(
        Json{{"operation", "silence"}, {"args", {{"id", id}}}}, desktop::dispatch_native_call_operation)));
    EXPECT_EQ(suggestion["revision"], 3u);
    EXPECT_EQ(suggestion["segments"].size(), 3u);
    EXPECT_TRUE(suggestion.contains("summary"));
    // Suggesting cuts must not write them: revision and document stay as they were.
    EXPECT_EQ(MUST(store::read_project_document(id)), before);
    std::vector<std::string> statuses;
    for (const Json& params : analytics.params_of("feature_used"))
        if (params["feature"] == "silence") statuses.push_back(params["status"]);
    EXPECT_EQ(statuses, (std::vector<std::string>{"started", "success"}));
}

}  // namespace
}  // namespace vantrel::testing
