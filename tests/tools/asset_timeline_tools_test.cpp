/*
 * Runs the asset and timeline tools against a stored project and checks both their answers and
 * what is left on disk. SetUp builds the same three assets and one clip for each test; the helpers
 * then reread the document, so edits made through tools are seen at once. Since edits name the
 * revision they expect, tests ask for the current one right before a call.
 */
#include <gtest/gtest.h>

#include "store/asset_edits.h"
#include "store/data_directory.h"
#include "store/project_creation.h"
#include "store/project_document.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/temp_home.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {

using testing::call_tool;

// Fixes the duration at 20 s, which leaves room for the clip's source range of 2–8 s.
Json asset_record(const std::string& id, const std::string& name, const std::string& kind) {
    return testing::asset_record({.id = id, .kind = kind, .name = name, .duration = 20.0});
}

// A project with three assets and one clip at 10 s showing 2–8 s of "a1".
class AssetTimelineTools : public ::testing::Test {
protected:
    // The order matters: the data directory must exist before the project, and the assets before a
    // clip that refers to them. Creation gives revision 1 and the import moves it to 2, which
    // set_timeline then expects.
    void SetUp() override {
        MUST(store::ensure_data_directory());
        id = MUST(store::create_project("Cuts"))["id"].get<std::string>();
        MUST(store::add_imported_assets(id, 1,
                                        {asset_record("a1", "Äpfel Interview", "video"),
                                         asset_record("a2", "Ocean", "audio"), asset_record("a3", "äpfel b-roll", "image")},
                                        false));
        Json timeline = document()["timeline"];
        // The clip fills 10–16 s of the timeline, as 8 - 2 = 6 s. The fade-out of 5 s is longer
        // than half of that, so a split in the middle has to shorten it.
        timeline["clips"] = Json::array({Json{{"id", "c1"}, {"assetId", "a1"}, {"trackId", "v1"}, {"label", "c"},
                                              {"at", 10.0}, {"in", 2.0}, {"out", 8.0}, {"enabled", true},
                                              {"gain", 1.0}, {"x", 0.0}, {"y", 0.0}, {"scale", 1.0},
                                              {"fadeIn", 2.0}, {"fadeOut", 5.0}}});
        MUST(call_tool("set_timeline", Json{{"projectId", id}, {"expectedRevision", 2u}, {"timeline", timeline}}));
    }

    Json document() { return MUST(store::read_project_document(id)); }
    // Read from the store on each call, so it stays right after edits and undos.
    std::uint64_t revision() { return document()["revision"].get<std::uint64_t>(); }
    Json split_at(double t) {
        return Json{{"projectId", id}, {"expectedRevision", revision()}, {"clipId", "c1"}, {"at", t}};
    }

    testing::TempHome home;
    std::string id;
};

TEST_F(AssetTimelineTools, SplitKeepsBothPartsAndFades) {
    // 13 s on the timeline is 3 s into the clip, so the source is cut at 2 + 3 = 5 s. The first
    // part keeps 2–5 s, the second 5–8 s.
    const Json saved = MUST(call_tool("split_clip", split_at(13.0)));
    const Json& clips = saved["timeline"]["clips"];
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]["out"], 5.0);
    EXPECT_EQ(clips[0]["fadeIn"], 2.0);
    // As text, because the new fades are the integer 0 and a numeric comparison would accept 0.0
    // too.
    EXPECT_EQ(to_compact_json(clips[0]["fadeOut"]), "0");
    EXPECT_EQ(clips[1]["at"], 13.0);
    EXPECT_EQ(clips[1]["in"], 5.0);
    EXPECT_EQ(clips[1]["out"], 8.0);
    EXPECT_EQ(to_compact_json(clips[1]["fadeIn"]), "0");
    EXPECT_EQ(clips[1]["fadeOut"], 3.0);  // capped at the new clip's length
    // 36 characters is the length of a UUID's text; the second part gets a new id while "c1" stays
    // with the first.
    EXPECT_EQ(clips[1]["id"].get<std::string>().size(), 36u);
    EXPECT_EQ(saved["lastAction"], "分割片段");
}

TEST_F(AssetTimelineTools, SplitPointMustBeInsideTheClip) {
    struct Case {
        double t;
        bool ok;
    } cases[] = {{10.03, false}, {15.97, false}, {9.0, false}, {17.0, false}, {10.05, true}, {15.95, true}};
    for (const auto& c : cases) {
        const std::uint64_t before = revision();
        auto outcome = call_tool("split_clip", split_at(c.t));
        EXPECT_EQ(outcome.ok(), c.ok) << c.t;
        if (!c.ok) {
            EXPECT_EQ(outcome.error().message(), "分割点需在片段内部") << c.t;
            EXPECT_EQ(revision(), before);
        } else {
            // Undoing the split makes "c1" span 10–16 s again; otherwise the next case would cut a
            // shorter clip.
            MUST(call_tool("undo", Json{{"projectId", id}, {"expectedRevision", revision()}}));
        }
    }
}

// The first three cases carry no expectedRevision, yet the first two report the clip and the time,
// which puts those checks ahead of it. The text "13" is not converted to a number.
TEST_F(AssetTimelineTools, SplitFailuresInTheirOrder) {
    struct Case {
        Json arguments;
        const char* message;
    } cases[] = {
        {Json{{"projectId", id}, {"clipId", "nope"}, {"at", 13.0}}, "片段不存在"},
        {Json{{"projectId", id}, {"clipId", "c1"}, {"at", "13"}}, "无效数值 at"},
        // The split is computed before the revision is read.
        {Json{{"projectId", id}, {"clipId", "c1"}, {"at", 13.0}}, "需要 expectedRevision"},
        {Json{{"projectId", id}, {"clipId", "c1"}, {"at", 13.0}, {"expectedRevision", 1u}},
         "项目已被其他操作更新，请刷新后重试"},
    };
    for (const auto& c : cases) {
        auto outcome = call_tool("split_clip", c.arguments);
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().message(), c.message);
    }
    // None of the refused calls has split the stored clip.
    EXPECT_EQ(document()["timeline"]["clips"].size(), 1u);
}

TEST_F(AssetTimelineTools, TwoChangesAndTwoUndosRestoreTheFirstTimeline) {
    const Json first = document()["timeline"];
    MUST(call_tool("split_clip", split_at(13.0)));
    Json timeline = document()["timeline"];
    // Drops the second part, so the timeline differs from the first one in a way that only two
    // undos can reverse.
    timeline["clips"].erase(1);
    // A reason that is not text is no error; the default action name is used.
    const Json changed = MUST(call_tool("set_timeline", Json{{"projectId", id}, {"expectedRevision", revision()},
                                                        {"timeline", timeline}, {"reason", 7}}));
    EXPECT_EQ(changed["lastAction"], "Agent 编辑");
    MUST(call_tool("undo", Json{{"projectId", id}, {"expectedRevision", revision()}}));
    MUST(call_tool("undo", Json{{"projectId", id}, {"expectedRevision", revision()}}));
    EXPECT_TRUE(json_values_equal(document()["timeline"], first));
}

TEST_F(AssetTimelineTools, SearchMatchesUnicodeCaseAndKind) {
    // Collects ids in the order of the answer, so the expectations below also fix that order.
    const auto names = [&](Json arguments) {
        arguments["projectId"] = id;
        std::vector<std::string> found;
        for (const Json& asset : MUST(call_tool("search_assets", arguments))) found.push_back(asset["id"]);
        return found;
    };
    // Upper-case "ÄPFEL" finds both "Äpfel" and "äpfel", so case is ignored beyond ASCII as well.
    EXPECT_EQ(names(Json{{"query", "ÄPFEL"}}), (std::vector<std::string>{"a1", "a3"}));
    EXPECT_EQ(names(Json::object()), (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_EQ(names(Json{{"kind", "video"}}), std::vector<std::string>{"a1"});
    EXPECT_EQ(names(Json{{"kind", nullptr}, {"query", "ocean"}}), std::vector<std::string>{"a2"});
    // A null kind means no filter, but a number is a filter that matches nothing; MUST shows that
    // it is not an error.
    EXPECT_TRUE(names(Json{{"kind", 1}}).empty());
}

TEST_F(AssetTimelineTools, RenameAssetReadsRevisionBeforeAssetId) {
    // Both the revision and the asset id are missing here, and the revision is the one reported.
    auto no_revision = call_tool("rename_asset", Json{{"projectId", id}, {"name", "x"}});
    ASSERT_FALSE(no_revision.ok());
    EXPECT_EQ(no_revision.error().message(), "需要 expectedRevision");
    auto no_asset = call_tool("rename_asset", Json{{"projectId", id}, {"expectedRevision", revision()}, {"name", "x"}});
    ASSERT_FALSE(no_asset.ok());
    EXPECT_EQ(no_asset.error().message(), "需要 assetId");
    // Removing "a1" also takes "c1" off the timeline, since that clip shows it.
    const Json removed = MUST(call_tool("remove_asset", Json{{"projectId", id}, {"expectedRevision", revision()},
                                                        {"assetId", "a1"}}));
    EXPECT_EQ(removed["assets"].size(), 2u);
    EXPECT_TRUE(removed["timeline"]["clips"].empty());
}

}  // namespace
}  // namespace vantrel::tools
