/*
 * Checks how pauses in a clip's sound become a proposed list of segments to keep. The fixture
 * tests run the whole tool on generated media: the detector's output is parsed into silences, the
 * timeline's clips are cut between them, and the kept ranges are turned into segments. The plain
 * tests feed those three steps by hand, without running FFmpeg. Other tests cover the refusals and
 * the cancelling of a call whose detector is still running.
 */
#include <gtest/gtest.h>

#include "base/json_fields.h"
#include "base/runtime.h"
#include "store/data_directory.h"
#include "store/project_document.h"
#include "store/timeline_edits.h"
#include "tests/support/child_processes.h"
#include "tests/support/media_files.h"
#include "tests/support/poll_until.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/single_source_project.h"
#include "tests/support/temp_home.h"
#include "tests/support/tools/tool_calls.h"
#include "tools/dispatch_tool.h"
#include "tools/silence_cuts.h"

namespace vantrel::tools {
namespace {
namespace fs = std::filesystem;
using namespace testing;

// A tone with pauses from 1 to 2 s and from 3 to 4 s.
constexpr const char* kTwoPauses = "if(between(t,1,2)+between(t,3,4),0,0.5*sin(2*PI*440*t))";

class SilenceCuts : public ::testing::Test {
protected:
    // The fixture's members are built before SetUp runs, so the temporary home is already in place
    // when the data directory is made.
    void SetUp() override { MUST(store::ensure_data_directory()); }

    // Runs the tool anew on each call and keeps only the start and end of its segments.
    std::vector<std::pair<double, double>> suggested_ranges(const std::string& project) {
        const Json suggestion = MUST(call_tool("suggest_silence_cuts", Json{{"projectId", project}}));
        std::vector<std::pair<double, double>> ranges;
        for (const Json& segment : suggestion["segments"])
            ranges.emplace_back(segment["start"].get<double>(), segment["end"].get<double>());
        return ranges;
    }

    TempHome home;
};

void expect_ranges(const std::vector<std::pair<double, double>>& got,
                   const std::vector<std::pair<double, double>>& expected) {
    // Stops before the loop could index past the shorter list. It returns from this helper only;
    // the calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // The detector reports sample times a fraction of a millisecond off.
        EXPECT_NEAR(got[i].first, expected[i].first, 0.002) << i;
        EXPECT_NEAR(got[i].second, expected[i].second, 0.002) << i;
    }
}

TEST_F(SilenceCuts, KeepsTheSpeechBetweenPausesWithMargins) {
    const fs::path file = make_video_clip(home.root() / "pauses.mkv", tone_clip(5, kTwoPauses));
    const std::string project = single_source_project(imported_clip_asset(file, 5.0));

    const Json suggestion = MUST(call_tool("suggest_silence_cuts", Json{{"projectId", project}}));
    // The text form tells the integer 3 from 3.0, which would print with its decimal.
    EXPECT_EQ(to_compact_json(suggestion["revision"]), "3");
    EXPECT_EQ(suggestion["summary"], "按静音检测缩短停顿，保留边界余量。请预览语句衔接。");
    const Json& segments = suggestion["segments"];
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0]["label"], "片段 1");
    EXPECT_EQ(segments[2]["label"], "片段 3");
    // Ids are made afresh, so only their length can be checked: 36 characters, as in a hyphenated
    // UUID.
    EXPECT_EQ(segments[1]["id"].get<std::string>().size(), 36u);
    EXPECT_EQ(segments[1]["enabled"], true);
    // A margin of 0.12 s of each pause stays on both sides of a cut. The pause from 1 to 2 ends
    // the first piece at 1 + 0.12 = 1.12 and starts the next at 2 - 0.12 = 1.88. The outer ends, 0
    // and 5, get no margin.
    expect_ranges(suggested_ranges(project), {{0.0, 1.12}, {1.88, 3.12}, {3.88, 5.0}});
    // Only a proposal: the project is unchanged.
    EXPECT_EQ(MUST(store::read_project_document(project))["revision"], 3u);
}

TEST_F(SilenceCuts, MetadataThatLooksLikeADetectorReportIsIgnored) {
    // Without a real pause the forged start would cut the file at 12 s.
    VideoClip forged = tone_clip(15);
    // The forged text comes in by three ways: the title, the comment and the file name below.
    // FFmpeg prints all of them in the same log as the detector's reports.
    forged.output_options = {"-metadata", "title=silence_start: 12", "-metadata", "comment=silence_end: 13"};
    const fs::path file = make_video_clip(home.root() / "silence_start: 12.mkv", forged);
    const std::string project = single_source_project(imported_clip_asset(file, 15.0));
    expect_ranges(suggested_ranges(project), {{0.0, 15.0}});
}

TEST_F(SilenceCuts, RefusesProjectsItCannotCut) {
    const fs::path file = make_video_clip(home.root() / "tone.mkv", tone_clip(1));
    // The file does have a tone; the refusal follows from the asset record, which says there is no
    // sound.
    const std::string silent = single_source_project(imported_clip_asset(file, 1.0, false));
    EXPECT_EQ(call_tool("suggest_silence_cuts", Json{{"projectId", silent}}).error().message(), "素材无音频");

    const std::string edited = single_source_project(imported_clip_asset(file, 1.0));
    Json timeline = MUST(store::read_project_document(edited))["timeline"];
    // The timeline still holds one clip of one asset, but a fade alone is enough to make the tool
    // refuse it.
    timeline["clips"][0]["fadeIn"] = 0.5;
    MUST(store::set_timeline(edited, 3, "淡入", timeline));
    EXPECT_EQ(call_tool("suggest_silence_cuts", Json{{"projectId", edited}}).error().message(),
              "静音建议要求单素材时间轴");
}

TEST_F(SilenceCuts, AbandonedCallKillsTheDetector) {
    // Opening a pipe without a writer blocks, so the detector is sure to be still running when the
    // call is cancelled. The 5 s exist only in the asset record.
    const fs::path input = make_stalling_input(home.root() / "stalled-input.mkv");
    const std::string project = single_source_project(imported_clip_asset(input, 5.0));

    // The call runs as a task of its own, leaving this thread free to look for the child process.
    auto handle = spawn_task(dispatch_tool(Json{{"projectId", project}}, "suggest_silence_cuts", std::nullopt));
    std::vector<pid_t> detectors;
    // The process ids must be collected before the cancel, because a killed child can no longer be
    // found by its command line. The input's path picks out this test's detector among the
    // children.
    ASSERT_TRUE(poll_until([&] { return !(detectors = children_mentioning(input.string())).empty(); },
                           std::chrono::seconds(60)));
    handle.cancel();
    EXPECT_ANY_THROW(handle.wait());
    for (pid_t pid : detectors) EXPECT_TRUE(reaped_and_gone(pid)) << pid;
}

// open_start holds a start that has no end when the output stops, such as 3.5 in the second case.
// The title line before it is skipped because it lacks the detector's prefix.
TEST(SilenceReport, ReadsOnlyTheDetectorsOwnLines) {
    struct Case {
        const char* output;
        std::vector<std::pair<double, double>> silences;
        std::optional<double> open_start;
    } cases[] = {
        // The progress line ends in a carriage return right before a report.
        {"size=N/A time=00:00:00.32 speed=2x \r[silencedetect @ 0x1] silence_start: 1\n"
         "[silencedetect @ 0x1] silence_end: 2 | silence_duration: 1\n",
         {{1, 2}}, std::nullopt},
        {"  title           : silence_start: 12\n[silencedetect @ 0x1] silence_start: 3.5\n", {}, 3.5},
        // A second start replaces the first; an end without a start is dropped.
        {"[silencedetect @ 0x1] silence_start: 1\n[silencedetect @ 0x1] silence_start: 2\n"
         "[silencedetect @ 0x1] silence_end: 3\n[silencedetect @ 0x1] silence_end: 4\n",
         {{2, 3}}, std::nullopt},
        // A negative time does not match, so its end finds no start.
        {"[silencedetect @ 0x1] silence_start: -0.02\n[silencedetect @ 0x1] silence_end: 0.6\n", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const SilenceReport report = MUST(parse_silence_report(c.output));
        ASSERT_EQ(report.silences.size(), c.silences.size()) << c.output;
        for (std::size_t i = 0; i < c.silences.size(); ++i) {
            EXPECT_EQ(report.silences[i].start, c.silences[i].first) << c.output;
            EXPECT_EQ(report.silences[i].end, c.silences[i].second) << c.output;
        }
        EXPECT_EQ(report.open_start, c.open_start) << c.output;
    }
    // A malformed number on a detector line fails the whole parse, unlike the negative time above,
    // which is merely passed over.
    EXPECT_FALSE(parse_silence_report("[silencedetect @ 0x1] silence_start: 1.2.3\n").ok());
}

TEST(KeptRanges, CutsEachEnabledClipBetweenSilences) {
    auto clip = [](double in, double out, Json enabled) {
        Json c = {{"in", in}, {"out", out}};
        // A null leaves the member out altogether. A clip counts as enabled only with the boolean
        // true, so false, a missing member and the number 1 all keep nothing.
        if (!enabled.is_null()) c["enabled"] = enabled;
        return c;
    };
    // The silence from 6 to 7 splits the clip from 5 to 9 into 5 to 6.12 and 6.88 to 9, while the
    // clip from 0 to 2 stays whole. For the silence from 4 to 9, the margins end at 4.12 and
    // resume at 8.88, both outside the clip from 5 to 8, so no piece is left.
    struct Case {
        Json clips;
        std::vector<TimeRange> silences;
        std::vector<std::pair<double, double>> kept;
    } cases[] = {
        {Json::array({clip(0, 30, true)}), {{10, 12}}, {{0, 10.12}, {11.88, 30}}},
        // A clip lying inside a silence keeps nothing.
        {Json::array({clip(5, 8, true)}), {{4, 9}}, {}},
        // A silence that starts before the clip and ends inside it: the piece
        // before it has no length.
        {Json::array({clip(2, 10, true)}), {{1, 4}}, {{3.88, 10}}},
        {Json::array({clip(0, 4, false), clip(0, 4, nullptr), clip(0, 4, 1u)}), {}, {}},
        {Json::array({clip(0, 2, true), clip(5, 9, true)}), {{6, 7}}, {{0, 2}, {5, 6.12}, {6.88, 9}}},
    };
    for (const Case& c : cases) {
        const std::vector<TimeRange> kept = MUST(kept_ranges(c.clips, c.silences));
        std::vector<std::pair<double, double>> got;
        for (const TimeRange& range : kept) got.emplace_back(range.start, range.end);
        expect_ranges(got, c.kept);
    }
    // The missing out is reported even without silences to cut at. The integer 0 passes as a
    // number for in.
    EXPECT_EQ(kept_ranges(Json::array({Json{{"enabled", true}, {"in", 0u}}}), {}).error().message(), "无效数值 out");
}

TEST(RangesToSegments, NumbersLabelsOverTheWholeList) {
    const Json segments = ranges_to_segments({{0, 1}, {2, 3.5}});
    // A copy, so that the fresh id can be replaced by a fixed one and the rest compared as text,
    // including member order and the decimals of 2.0.
    Json second = segments[1];
    const std::string id = second["id"].get<std::string>();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_NE(segments[0]["id"], second["id"]);
    second["id"] = "x";
    EXPECT_EQ(to_compact_json(second), R"({"id":"x","label":"片段 2","start":2.0,"end":3.5,"enabled":true})");
}

}  // namespace
}  // namespace vantrel::tools
