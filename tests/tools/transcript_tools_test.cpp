/*
 * Drives the transcript, story plan and caption tools by name through call_tool, against a project
 * with one spoken asset. A transcript must be ingested before it can be read, searched, cut or
 * turned into captions, so most tests begin with ingest(). Edits carry the project revision they
 * expect, and a successful edit moves that revision on, so later requests must pick up the new
 * number. Refusals are compared by their exact message, which also shows which check runs first
 * when a request has several faults.
 */
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/files.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/store/spoken_project.h"
#include "tests/support/text_files.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {
namespace fs = std::filesystem;
using vantrel::testing::read_text;

using vantrel::testing::call_tool;

class TranscriptTools : public testing::SpokenProject {
protected:
    Json ingest() {
        return MUST(call_tool("ingest_transcript", Json{{"projectId", project_id}, {"assetId", asset_id},
                                                   {"transcript", testing::whisper_fixture()}}));
    }
    // The revision is read when the plan is built, so a plan made before another edit is stale by
    // the time it is used. Build a new one after each successful apply.
    Json plan(const Json& transcript, Json sections) {
        return Json{{"projectId", project_id}, {"expectedRevision", revision()}, {"transcriptId", transcript["id"]},
                    {"sections", std::move(sections)}, {"summary", "cut"}};
    }
    // Both ends are ids and both are included: "u1" to "u2" keeps the two utterances. An end may
    // also be a word id such as "w2".
    static Json keep(const char* from, const char* to) {
        return Json{{"from", from}, {"to", to}, {"reason", "on topic"}};
    }
    // Success maps to "(ok)", so a call that should have been refused shows up as a text mismatch
    // and error() is not read from a successful result.
    static std::string message(const Result<Json>& outcome) { return outcome.ok() ? "(ok)" : outcome.error().message(); }
};

TEST_F(TranscriptTools, IngestReadAndSearch) {
    EXPECT_EQ(message(call_tool("ingest_transcript", Json{{"projectId", project_id}, {"transcript", Json::object()}})),
              "需要 assetId");
    const Json transcript = ingest();
    EXPECT_EQ(MUST(read_json_file(transcript_file())), transcript);

    const Json whole = MUST(call_tool("get_transcript", Json{{"projectId", project_id}}));  // first asset
    EXPECT_EQ(whole, transcript);
    const Json bare =
        MUST(call_tool("get_transcript", Json{{"projectId", project_id}, {"assetId", asset_id}, {"words", false}}));
    // Leaving out the words must not remove the review flag, which callers still need on the short
    // form.
    for (const Json& utterance : bare["utterances"]) {
        EXPECT_FALSE(utterance.contains("words"));
        EXPECT_TRUE(utterance.contains("needsReview"));
    }
    // Just the boolean false drops the words. The string "false" and the number 0 are not
    // converted, so they give the full transcript, as true does.
    for (const Json& kept : {Json(true), Json("false"), Json(0u)}) {
        const Json full = MUST(call_tool("get_transcript", Json{{"projectId", project_id}, {"words", kept}}));
        EXPECT_EQ(full, transcript) << kept;
    }

    const Json found = MUST(call_tool("search_transcript", Json{{"projectId", project_id}, {"query", "SECOND LINE"}}));
    EXPECT_EQ(found["transcriptId"], transcript["id"]);
    ASSERT_EQ(found["utterances"].size(), 1u);
    EXPECT_EQ(found["utterances"][0]["id"], "u2");
    EXPECT_EQ(message(call_tool("search_transcript", Json{{"projectId", project_id}, {"query", 2u}})),
              "缺少字段 query");

    // Moving the modification time is enough to make the stored transcript stale, even though the
    // media bytes are unchanged. The empty query below gets the same answer, so staleness is
    // reported ahead of any complaint about the query.
    fs::last_write_time(clip, fs::last_write_time(clip) + std::chrono::seconds(5));
    EXPECT_EQ(message(call_tool("get_transcript", Json{{"projectId", project_id}})),
              "素材已改变，请重新转录");
    EXPECT_EQ(message(call_tool("search_transcript", Json{{"projectId", project_id}, {"query", ""}})),
              "素材已改变，请重新转录");
}

TEST_F(TranscriptTools, StoryPlanCheckThenApply) {
    const Json transcript = ingest();
    const std::string before = project_file_text();
    // Checking leaves the revision alone, so these same arguments are still current when they are
    // applied further down.
    Json arguments = Json{{"plan", plan(transcript, Json::array({keep("u1", "u2"), keep("u4", "u4")}))}};
    const Json report = MUST(call_tool("check_story_plan", arguments));
    EXPECT_EQ(project_file_text(), before);
    ASSERT_EQ(report["segments"].size(), 2u);
    EXPECT_EQ(report["segments"][0]["end"], 3.0);
    ASSERT_EQ(report["joins"].size(), 1u);
    // Two kept ranges give two segments and one join between them, and the join repeats the
    // segment on its right in full.
    EXPECT_EQ(report["joins"][0]["right"], report["segments"][1]);

    // The log has to exist before the apply call, or an event sent during it would be missed and
    // the empty check below would prove nothing.
    testing::FrontendEventLog events;
    const std::uint64_t old_revision = revision();
    const Json applied = MUST(call_tool("apply_story_plan", arguments));
    EXPECT_EQ(applied["revision"], old_revision + 1);
    EXPECT_EQ(revision(), old_revision + 1);
    EXPECT_TRUE(events.payload_texts("project-changed").empty());  // the project is named only inside the plan
    // The plan is filed under the revision it produced, not the one it expected: a plan applied at
    // revision 7 is stored as story-plan-8.json.
    const fs::path kept = folder() / ("story-plan-" + std::to_string(old_revision + 1) + ".json");
    EXPECT_EQ(MUST(read_json_file(kept)), arguments["plan"]);
    EXPECT_EQ(read_text(kept), to_pretty_json(arguments["plan"]));

    // plan() reads the revision again here, after the first apply raised it; reusing the earlier
    // arguments would be refused as out of date.
    Json named = Json{{"projectId", project_id},
                      {"plan", plan(transcript, Json::array({keep("u1", "u1")}))}};
    const Json again = MUST(call_tool("apply_story_plan", named));
    EXPECT_EQ(events.payload_texts("project-changed"), std::vector<std::string>{to_compact_json(
                                 Json{{"projectId", project_id}, {"revision", again["revision"]}})});
}

TEST_F(TranscriptTools, StoryPlanRefusals) {
    const Json transcript = ingest();
    const std::string before = project_file_text();
    // The second range starts at word w2, already inside u1 to u2, so the overlap is found across
    // utterance and word ids.
    Json overlapping = plan(transcript, Json::array({keep("u1", "u2"), keep("w2", "u3")}));
    Json fractional = plan(transcript, Json::array({keep("u1", "u1")}));
    // The number is equal in value but stored as floating point, and that alone makes it count as
    // a different revision.
    fractional["expectedRevision"] = static_cast<double>(revision());
    Json foreign = fractional;
    // This copy keeps the fractional revision as well, so the answer about the session's project
    // shows that the scope check comes before the revision check.
    foreign["projectId"] = "0b7c6f3e-1d2a-4c5b-8e9f-a0b1c2d3e4f5";
    for (const char* tool : {"check_story_plan", "apply_story_plan"}) {
        EXPECT_EQ(message(call_tool(tool, Json{{"plan", overlapping}})), "保留范围不能重复");
        EXPECT_EQ(message(call_tool(tool, Json{{"plan", fractional}})), "项目版本已改变");
        EXPECT_EQ(message(call_tool(tool, Json::object())), "缺少字段 projectId");
        EXPECT_EQ(message(call_tool(tool, overlapping)), "缺少字段 projectId");  // plan keys at the top level
        EXPECT_EQ(message(call_tool(tool, Json{{"plan", foreign}}, project_id)), "此会话仅可编辑当前项目");
    }
    EXPECT_EQ(project_file_text(), before);
}

TEST_F(TranscriptTools, CaptionsFromTheTranscript) {
    const std::uint64_t start = revision();
    // Each case gets past the checks before it and stops at the next: track list, track id type,
    // revision, asset, then transcript. The first also lacks a revision and an asset, yet trackIds
    // is what gets reported. The last case needs a project without a transcript, so the loop must
    // run before ingest().
    struct Case {
        Json arguments;
        const char* message;
    } cases[] = {
        {Json{{"trackIds", nullptr}}, "trackIds 必须是轨道 ID 列表"},
        {Json{{"trackIds", Json::array({"v1", 1u})}}, "轨道 ID 必须是字符串"},
        {Json{{"assetId", asset_id}}, "需要 expectedRevision"},
        {Json{{"expectedRevision", start}}, "需要 assetId"},
        {Json{{"expectedRevision", start}, {"assetId", asset_id}}, "尚无文稿，请先转录或导入 Whisper JSON"},
    };
    for (const Case& c : cases) {
        Json arguments = c.arguments;
        arguments["projectId"] = project_id;
        EXPECT_EQ(message(call_tool("generate_captions", arguments)), c.message) << c.arguments;
    }

    ingest();
    Json arguments = Json{{"projectId", project_id}, {"assetId", asset_id}, {"trackIds", Json::array({"v1"})}};
    arguments["expectedRevision"] = revision();
    const Json first = MUST(call_tool("generate_captions", arguments));
    const Json& captions = first["timeline"]["captions"];
    ASSERT_EQ(captions.size(), 4u);
    EXPECT_EQ(captions[3]["start"], 4.5);
    EXPECT_EQ(captions[3]["end"], 6.0);
    EXPECT_EQ(captions[3]["text"], "再见");

    // The first call moved the revision on, so the second must send the number it returned.
    arguments["expectedRevision"] = first["revision"];
    const Json second = MUST(call_tool("generate_captions", arguments));
    // Still four captions and not eight: generating again replaces the earlier set, and the new
    // captions get new ids.
    ASSERT_EQ(second["timeline"]["captions"].size(), 4u);
    EXPECT_NE(second["timeline"]["captions"][0]["id"], captions[0]["id"]);
}

}  // namespace
}  // namespace vantrel::tools
