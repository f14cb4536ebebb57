/*
 * Runs story plans against a stored project whose transcript has been ingested. A plan names
 * ranges by utterance ids (u1 to u4) or word ids (w1 to w4), and the call turns them into timed
 * segments. With `false` it only reports segments and joins; with `true` it stores them, raises
 * the revision and keeps the plan beside the project. Tests start from a valid plan and change one
 * part, so the error they get belongs to that part.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "content/story_plan.h"
#include "content/transcript_document.h"
#include "store/timeline_edits.h"
#include "tests/support/store/spoken_project.h"
#include "tests/support/text_files.h"

namespace vantrel::content {
namespace {
namespace fs = std::filesystem;
using testing::SpokenProject;
using vantrel::testing::read_text;

// Both ends are included, so the same id twice means exactly that one item.
Json section(Json from, Json to, std::string reason = "keep") {
    return Json{{"from", std::move(from)}, {"to", std::move(to)}, {"reason", std::move(reason)}};
}

// The transcript can only be ingested once the base class has made the project. Ingesting leaves
// the project at revision 3, and the returned id is needed in every valid plan.
class StoryPlans : public SpokenProject {
protected:
    void SetUp() override {
        SpokenProject::SetUp();
        transcript_id = MUST(ingest_transcript(project_id, asset_id, testing::whisper_fixture()))["id"];
    }

    // The revision is read when the plan is built, so a plan made before an edit is out of date
    // after it.
    Json plan(Json sections) const {
        return Json{{"projectId", project_id}, {"expectedRevision", revision()}, {"transcriptId", transcript_id},
                    {"sections", std::move(sections)}, {"summary", "tighten"}};
    }

    Json transcript_id;
};

TEST_F(StoryPlans, CheckReportsSegmentsAndJoinsWithoutChangingTheProject) {
    const std::string before = project_file_text();
    // Word and utterance ids may be mixed. The first section runs from the second word of u1, at
    // 0.7 s, to the end of u2, at 3.0 s. The other two are out of time order on purpose.
    Json sections = Json::array({section("w2", "u2"), section("u4", "u4"), section("u3", "u3")});
    sections[0]["label"] = "opening";
    const Json report = MUST(check_or_apply_story_plan(plan(sections), false));
    EXPECT_EQ(project_file_text(), before);

    EXPECT_EQ(report["summary"], "tighten");
    EXPECT_EQ(report["revision"], 3u);
    const Json& segments = report["segments"];
    ASSERT_EQ(segments.size(), 3u);
    // Exactly the named items' times, in section order, not sorted.
    EXPECT_EQ(segments[0]["label"], "opening");
    EXPECT_EQ(segments[0]["start"], 0.7);
    EXPECT_EQ(segments[0]["end"], 3.0);
    EXPECT_EQ(segments[0]["enabled"], true);
    EXPECT_TRUE(segments[1]["label"].is_null());
    EXPECT_EQ(segments[1]["start"], 4.5);
    EXPECT_EQ(segments[2]["start"], 3.0);
    EXPECT_EQ(segments[2]["end"], 4.5);
    const Json& joins = report["joins"];
    // A join pairs each segment with the one after it, so three segments give two joins, and a
    // single segment gives an empty array rather than a missing field.
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_EQ(joins[0]["left"], segments[0]);
    EXPECT_EQ(joins[0]["right"], segments[1]);
    EXPECT_EQ(joins[1]["left"], segments[1]);

    // Segment ids are made anew on each run, so an id from one check cannot be used to find the
    // segment in a later one.
    const Json again = MUST(check_or_apply_story_plan(plan(sections), false));
    EXPECT_NE(again["segments"][0]["id"], segments[0]["id"]);
    EXPECT_EQ(MUST(check_or_apply_story_plan(plan(Json::array({section("u1", "u1")})), false))["joins"],
              Json::array());
}

TEST_F(StoryPlans, ApplyStoresTheSegmentsAndKeepsThePlan) {
    // The kept ranges are 0 to 1.5 s and 3.0 to 6.0 s. The second clip is placed at 1.5, right
    // after the first, so the removed u2 leaves no gap.
    Json applied = plan(Json::array({section("u1", "u1"), section("u3", "u4")}));
    applied["removed"] = Json::array({Json{{"from", "u2"}, {"to", "u2"}}});
    // An unknown field has to survive in the saved plan, which is compared as text with what was
    // sent.
    applied["note"] = {{"kept", "as received"}};
    const Json document = MUST(check_or_apply_story_plan(applied, true));
    EXPECT_EQ(document["revision"], 4u);
    EXPECT_EQ(document["lastAction"], "tighten");
    const Json& clips = document["timeline"]["clips"];
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]["in"], 0.0);
    EXPECT_EQ(clips[0]["out"], 1.5);
    EXPECT_EQ(clips[1]["at"], 1.5);
    EXPECT_EQ(clips[1]["in"], 3.0);
    EXPECT_EQ(clips[1]["out"], 6.0);

    // The file name carries the revision that the plan produced, not the one it expected.
    const fs::path kept = folder() / "story-plan-4.json";
    EXPECT_EQ(read_text(kept), to_pretty_json(applied));

    // The plan still expects revision 3 while the project is now at 4, so applying it twice is
    // refused.
    auto repeated = check_or_apply_story_plan(applied, true);
    ASSERT_FALSE(repeated.ok());
    EXPECT_EQ(repeated.error().message(), "项目版本已改变");
}

TEST_F(StoryPlans, RefusedPlansChangeNothing) {
    const auto with = [&](const char* key, Json value) {
        Json p = plan(Json::array({section("u1", "u1")}));
        p[key] = std::move(value);
        return p;
    };
    const auto without = [&](const char* key) {
        Json p = plan(Json::array({section("u1", "u1")}));
        json_remove_member(p, key);
        return p;
    };
    // Two lists on either side of the limit: 201 sections fail on the count, while 200 get past it
    // and fail only because the ranges repeat. That fixes the limit without needing 200 different
    // ranges.
    Json many = Json::array();
    for (int i = 0; i < 201; ++i) many.push_back(section("u1", "u1"));
    Json most = many;
    most.erase(most.size() - 1);
    Json reasonless = section("u1", "u1");
    json_remove_member(reasonless, "reason");

    // A few cases need the transcript's times. Word w3 opens u2, so w3 to u3 overlaps u1 to u2
    // from 1.5 s on. Removing w2 to u2 starts at 0.7 s, inside the kept u1. A revision of 3.0 is
    // refused although it equals 3, because it is not an integer.
    struct Case {
        const char* name;
        Json plan;
        const char* message;
    } cases[] = {
        {"no plan", nullptr, "缺少字段 projectId"},
        {"revision as 3.0", with("expectedRevision", 3.0), "项目版本已改变"},
        {"no revision", without("expectedRevision"), "项目版本已改变"},
        {"older revision", with("expectedRevision", 2u), "项目版本已改变"},
        {"other transcript", with("transcriptId", "stale"), "文稿版本已改变"},
        {"no transcript id", without("transcriptId"), "文稿版本已改变"},
        {"no sections", without("sections"), "缺少数组 sections"},
        {"zero sections", with("sections", Json::array()), "叙事片段数量无效"},
        {"201 sections", with("sections", many), "叙事片段数量无效"},
        {"200 sections pass the count", with("sections", most), "保留范围不能重复"},
        {"overlap", with("sections", Json::array({section("u1", "u2"), section("w3", "u3")})), "保留范围不能重复"},
        {"unknown id", with("sections", Json::array({section("u1", "u9")})), "文稿 ID 不存在"},
        {"no from", with("sections", Json::array({Json{{"to", "u1"}, {"reason", "r"}}})), "文稿 ID 不存在"},
        {"reversed", with("sections", Json::array({section("u2", "u1")})), "叙事范围无效"},
        {"no reason", with("sections", Json::array({reasonless})), "缺少字段 reason"},
        {"empty reason", with("sections", Json::array({section("u1", "u1", "")})), "需要保留理由"},
        {"removed reversed", with("removed", Json::array({Json{{"from", "u3"}, {"to", "u2"}}})), "删除范围无效"},
        {"removed overlaps", with("removed", Json::array({Json{{"from", "w2"}, {"to", "u2"}}})), "保留与删除范围冲突"},
        {"no summary", without("summary"), "缺少字段 summary"},
    };
    const std::string before = project_file_text();
    for (const Case& c : cases) {
        // Checking and applying must refuse with the same message. All plans were built at
        // revision 3, so if one were applied by mistake, the cases after it would fail on the
        // revision.
        for (bool apply : {false, true}) {
            auto outcome = check_or_apply_story_plan(c.plan, apply);
            ASSERT_FALSE(outcome.ok()) << c.name;
            EXPECT_EQ(outcome.error().message(), c.message) << c.name;
        }
    }
    EXPECT_EQ(project_file_text(), before);
    EXPECT_FALSE(fs::exists(folder() / "story-plan-4.json"));
}

TEST_F(StoryPlans, TouchingRangesAndIgnoredRemovedValuesPass) {
    // Ranges may share an end point: u1 ends and u2 starts at 1.5 s, and the removed u3 starts at
    // 3.0 s, where u2 ends. A reason of spaces and an empty summary also pass, unlike an empty
    // reason or a missing summary.
    Json touching = plan(Json::array({section("u1", "u1"), section("u2", "u2", "  ")}));
    touching["removed"] = Json::array({Json{{"from", "u3"}, {"to", "u3"}}});
    touching["summary"] = "";
    EXPECT_EQ(MUST(check_or_apply_story_plan(touching, false))["joins"].size(), 1u);
    // A `removed` value that is not an array is ignored. Were the object read as a range, it would
    // clash with the kept u1.
    for (Json ignored : {Json{{"from", "u1"}, {"to", "u1"}}, Json("u1")}) {
        Json p = plan(Json::array({section("u1", "u1")}));
        p["removed"] = ignored;
        EXPECT_TRUE(check_or_apply_story_plan(p, false).ok()) << ignored;
    }
}

TEST_F(StoryPlans, ChangedMediaOrTimelineStopsThePlan) {
    const Json p = plan(Json::array({section("u1", "u1")}));
    // Moving the modification time is enough to make the transcript stale, even though the clip's
    // content is unchanged.
    fs::last_write_time(clip, fs::last_write_time(clip) + std::chrono::seconds(5));
    auto stale = check_or_apply_story_plan(p, false);
    ASSERT_FALSE(stale.ok());
    EXPECT_EQ(stale.error().message(), "素材已改变，请重新转录");

    Json timeline = document()["timeline"];
    // Starting the only clip at 1.0 s leaves a gap before it, which a plan cannot work from. The
    // clip's file time is still changed, so this error also shows that the timeline is reported
    // ahead of the media.
    timeline["clips"][0]["at"] = 1.0;
    MUST(store::set_timeline(project_id, revision(), "move", timeline));
    auto complex = check_or_apply_story_plan(plan(Json::array({section("u1", "u1")})), false);
    ASSERT_FALSE(complex.ok());
    EXPECT_EQ(complex.error().message(), "叙事计划目前要求单素材时间轴；多素材请使用 set_timeline");
}

}  // namespace
}  // namespace vantrel::content
