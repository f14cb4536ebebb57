/*
 * Runs set_timeline, set_segments, rename_project and undo on a project stored in a temporary
 * home, then checks the returned document, the stored one or the error. The caller passes the
 * revision it last saw, and a successful call raises it by one, so consecutive calls here pass 1,
 * 2, 3 and so on. Tests that need an unusual start write project.json themselves before the first
 * call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/project_document.h"
#include "store/project_renaming_deletion.h"
#include "store/timeline_edits.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::store {
namespace {

namespace fs = std::filesystem;
using namespace vantrel::testing;

std::uint64_t revision_of(const Json& document) { return document["revision"].get<std::uint64_t>(); }

// Start and end are times in the source, not on the timeline; the label simply repeats the id.
Json segment(const std::string& id, double start, double end, bool enabled) {
    return Json{{"id", id}, {"label", id}, {"start", start}, {"end", end}, {"enabled", enabled}};
}

class TimelineEdits : public ::testing::Test {
protected:
    // Stores the standard document, which is at revision 1, so the first call of a test passes 1.
    void SetUp() override { folder = write_project(home, current_project_document()); }
    // Reads the file anew on each call, so checks see what was really written and not what an edit
    // returned.
    Json stored() const { return read_stored_document(folder); }
    // Bypasses the editing calls: no revision is raised and no history entry is added.
    void store(const Json& document) { vantrel::testing::write_text(folder / "project.json", to_pretty_json(document)); }

    // The stored timeline with its one clip moved to `at`.
    Json moved_clip_timeline(double at) const {
        Json timeline = stored()["timeline"];
        timeline["clips"][0]["at"] = at;
        return timeline;
    }

    // The fixture is built again for each test, so no stored project carries over from one to the
    // next.
    vantrel::testing::TempHome home;
    fs::path folder;
};

TEST_F(TimelineEdits, HistoryKeepsTheNewestFiftyWithTheirReasons) {
    // The revision before change n is n, so the counter doubles as the expected revision.
    for (std::uint64_t change = 1; change <= 51; ++change)
        MUST(set_timeline(kProjectId, change, "change " + std::to_string(change),
                          moved_clip_timeline(static_cast<double>(change))));
    const Json document = stored();
    const Json& history = document["history"];
    // 51 changes push 51 entries. Each holds the state before its change together with the action
    // that led to that state, so dropping the oldest leaves the reasons "change 1" to "change 50".
    ASSERT_EQ(history.size(), 50u);
    // The entry of the first change (reason "创建项目") was dropped.
    for (std::size_t i = 0; i < history.size(); ++i)
        EXPECT_EQ(history[i]["reason"], "change " + std::to_string(i + 1)) << i;
    // The newest entry was taken before change 51, when the clip still stood at 50. The reason
    // "change 51" is so far only in lastAction.
    EXPECT_EQ(history.back()["timeline"]["clips"][0]["at"], 50.0);
    EXPECT_EQ(revision_of(document), 52u);
    EXPECT_EQ(document["lastAction"], "change 51");
}

// A rename leaves renderRevision alone. The later move sets it to the new revision 3, not to its
// own old value plus one, which would be 2.
TEST_F(TimelineEdits, MovingAClipRaisesBothRevisionsRenamingOnlyOne) {
    const Json renamed = MUST(rename_project(kProjectId, 1, Json{{"name", "另一个名字"}}));
    EXPECT_EQ(revision_of(renamed), 2u);
    EXPECT_TRUE(json_values_equal(renamed["renderRevision"], Json(1u)));

    const Json moved = MUST(set_timeline(kProjectId, 2, "移动片段", moved_clip_timeline(1.0)));
    EXPECT_TRUE(json_values_equal(moved["revision"], Json(3u)));
    EXPECT_TRUE(json_values_equal(moved["renderRevision"], Json(3u)));
    EXPECT_EQ(moved["lastAction"], "移动片段");
}

// Undo counts upwards as well: two edits and two undos take the revision from 1 to 5. Each undo
// removes the entry it restores, so the history returns to its original size.
TEST_F(TimelineEdits, TwoChangesAndTwoUndosRestoreTheFirstTimeline) {
    const Json original = stored();
    MUST(set_timeline(kProjectId, 1, "one", moved_clip_timeline(1.0)));
    MUST(set_timeline(kProjectId, 2, "two", moved_clip_timeline(2.0)));
    MUST(undo(kProjectId, 3));
    const Json restored = MUST(undo(kProjectId, 4));
    EXPECT_TRUE(json_values_equal(restored["timeline"], original["timeline"]));
    EXPECT_EQ(revision_of(restored), 5u);
    EXPECT_EQ(restored["history"].size(), original["history"].size());
    EXPECT_EQ(restored["lastAction"], "撤销");

    // Revision 5 is the current one, so this refusal comes from the empty history and not from a
    // stale revision.
    const auto nothing_left = undo(kProjectId, 5);
    ASSERT_FALSE(nothing_left.ok());
    EXPECT_EQ(nothing_left.error().message(), "没有可撤销的操作");
}

TEST_F(TimelineEdits, RevisionIsCheckedBeforeTheTimelineAndNothingIsWrittenOnFailure) {
    Json invalid = moved_clip_timeline(0.0);
    // The fraction is enough to make the timeline invalid, although the value is a usual frame
    // rate.
    invalid["fps"] = 30.0;
    // Both the revision and the timeline are wrong here; the revision message must win. The next
    // call passes the right revision and so reaches the frame rate check.
    const auto stale = set_timeline(kProjectId, 9, "x", invalid);
    ASSERT_FALSE(stale.ok());
    EXPECT_EQ(stale.error().message(), "项目已被其他操作更新，请刷新后重试");
    const auto refused = set_timeline(kProjectId, 1, "x", invalid);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "帧率无效");
    // Compares the whole stored document, so a changed revision or an added history entry would
    // show up too.
    EXPECT_TRUE(json_values_equal(stored(), current_project_document()));
}

TEST_F(TimelineEdits, ATrackThatLostItsClipsIsPruned) {
    Json document = current_project_document();
    Json music = video_asset("music");
    // Turned into an audio asset so that its clip is allowed on a1.
    music["kind"] = "audio";
    document["assets"].push_back(music);
    document["timeline"]["clips"].push_back(clip("m1", "music", "a1", 0.0, 0.0, 5.0));
    // This track has no clips from the start. It separates a track that was emptied by the edit
    // from one that was already empty.
    document["timeline"]["tracks"].push_back(Json{{"id", "v2"}, {"name", "V2"}, {"kind", "video"}, {"enabled", true}, {"muted", false}});
    store(document);

    Json without_music = document["timeline"];
    // Index 1 is the music clip; the standard video clip stays at index 0. That leaves a1 without
    // clips.
    without_music["clips"].erase(1);
    const Json changed = MUST(set_timeline(kProjectId, 1, "x", without_music));
    std::vector<std::string> track_ids;
    for (const Json& track : changed["timeline"]["tracks"]) track_ids.push_back(track["id"]);
    EXPECT_EQ(track_ids, (std::vector<std::string>{"v1", "v2"}));  // v2 was empty before and stays
}

TEST_F(TimelineEdits, SegmentsBecomeClipsEndToEnd) {
    // The disabled middle segment is dropped and leaves no gap: s1 lasts 2.5 s, so s3 starts at
    // 2.5 on the timeline while still reading the source from 4 to 5.
    Json segments = Json::array({segment("s1", 0.0, 2.5, true), segment("s2", 2.5, 4.0, false),
                                 segment("s3", 4.0, 5.0, true)});
    const Json edited = MUST(set_segments(kProjectId, 1, segments, "编辑片段"));
    const Json& clips = edited["timeline"]["clips"];
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]["at"], 0.0);
    EXPECT_EQ(clips[0]["in"], 0.0);
    EXPECT_EQ(clips[1]["at"], 2.5);
    EXPECT_EQ(clips[1]["in"], 4.0);
    EXPECT_EQ(clips[1]["out"], 5.0);
    for (const Json& c : clips) {
        EXPECT_EQ(c["trackId"], "v1");
        EXPECT_EQ(c["assetId"], "source");
        EXPECT_TRUE(json_values_equal(c["gain"], Json(1u)));
    }
    // The returned segments list only what became clips, so s2 can't be found there any more.
    ASSERT_EQ(edited["segments"].size(), 2u);
    EXPECT_EQ(edited["segments"][1]["id"], "s3");
    EXPECT_EQ(edited["segments"][1]["enabled"], true);
}

TEST_F(TimelineEdits, SegmentRefusals) {
    Json many = Json::array();
    for (int i = 0; i < 201; ++i) many.push_back(segment("s" + std::to_string(i), i, i + 1, true));
    // A missing enabled segment, an empty list and a list that is too long share one message. In
    // the last case the text "true" doesn't count as enabled, so no usable segment remains.
    // Refusals leave the revision alone, which is why each case can pass 1.
    const struct {
        Json segments;
        std::string message;
    } cases[] = {
        {Json::object(), "片段无效"},
        {Json::array(), "至少保留一个片段"},
        {many, "至少保留一个片段"},
        {Json::array({segment("s", 0, 1, false), Json{{"enabled", "true"}}}), "至少保留一个片段"},
    };
    for (const auto& c : cases) {
        const auto result = set_segments(kProjectId, 1, c.segments, "x");
        ASSERT_FALSE(result.ok()) << c.segments.dump();
        EXPECT_EQ(result.error().message(), c.message) << c.segments.dump();
    }

    // A single caption takes the document out of the simple form that segment editing needs, so
    // even an acceptable segment list is refused.
    Json captioned = current_project_document();
    captioned["timeline"]["captions"].push_back(Json{{"id", "c"}, {"start", 0.0}, {"end", 1.0}, {"text", "字"}});
    store(captioned);
    const auto complex = set_segments(kProjectId, 1, Json::array({segment("s", 0, 1, true)}), "x");
    ASSERT_FALSE(complex.ok());
    EXPECT_EQ(complex.error().message(), "复杂项目请使用多轨工具");
    EXPECT_EQ(revision_of(stored()), 1u);
}

TEST_F(TimelineEdits, UndoRefusesAHistoryThatIsNotAList) {
    Json document = current_project_document();
    // A history of the wrong type gets its own message, different from the one for an empty
    // history.
    document["history"] = Json::object();
    store(document);
    const auto result = undo(kProjectId, 1);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "历史无效");
    EXPECT_EQ(revision_of(stored()), 1u);
}

// Undo takes the last entry first, so the newest one with null covers is restored before the old
// one with segments only.
TEST_F(TimelineEdits, UndoOfOldEntries) {
    Json document = current_project_document();
    document["cover"] = Json{{"title", "封面"}};
    document["coverGroup"] = Json{{"activeSize", "1920:1080"}};
    // Oldest: an entry from before timelines, holding segments only.
    document["history"].push_back(Json{{"segments", Json::array({segment("old", 1.0, 3.0, true)})}, {"reason", "旧"}});
    // Newest: an entry with null covers, as the transaction writes them.
    document["history"].push_back(Json{{"assets", document["assets"]}, {"timeline", document["timeline"]},
                                       {"segments", Json::array()}, {"cover", nullptr}, {"coverGroup", nullptr},
                                       {"reason", "新"}});
    store(document);

    const Json first = MUST(undo(kProjectId, 1));
    // A cover key that is present with null clears the cover; it isn't treated like a missing key.
    EXPECT_TRUE(first["cover"].is_null());
    EXPECT_TRUE(first["coverGroup"].is_null());

    // Gives the document a cover again without raising the revision, so the next undo still passes
    // 2. Without it, a kept cover and a cleared one would look alike.
    Json with_cover = first;
    with_cover["cover"] = Json{{"title", "保留"}};
    store(with_cover);
    const Json second = MUST(undo(kProjectId, 2));
    EXPECT_EQ(second["cover"]["title"], "保留");  // the entry has no cover key
    // The old entry has no timeline, so one is built from its segment: the clip reads the source
    // from 1, and the tracks are the default ones.
    const Json& clips = second["timeline"]["clips"];
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0]["id"], "old");
    EXPECT_EQ(clips[0]["assetId"], "source");
    EXPECT_EQ(clips[0]["in"], 1.0);
    EXPECT_TRUE(json_values_equal(second["timeline"]["tracks"], default_timeline()["tracks"]));
}

// The rename adds no history entry: the single undo reaches back past it to the move and returns
// the clip from 2 to 0. The name isn't part of what undo restores.
TEST_F(TimelineEdits, UndoAfterRenameKeepsTheNewName) {
    MUST(set_timeline(kProjectId, 1, "move", moved_clip_timeline(2.0)));
    MUST(rename_project(kProjectId, 2, Json{{"name", "改名"}}));
    const Json undone = MUST(undo(kProjectId, 3));
    EXPECT_EQ(undone["name"], "改名");
    EXPECT_EQ(undone["timeline"]["clips"][0]["at"], 0.0);
}

}  // namespace
}  // namespace vantrel::store
