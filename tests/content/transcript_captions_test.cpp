/*
 * Generates captions from a stored transcript for a project whose timeline shows the same media on
 * two tracks, and checks where they land, which older captions they replace and which requests are
 * refused. The fixture ingests the transcript and saves the two-track layout, and the tests then
 * call generate() on it. Saves and generations go through a revision check, so revision() is read
 * afresh for each call and one test passes an old number on purpose. The state lives in the
 * project file, which is why the tests read the document again before they change the timeline.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "content/transcript_captions.h"
#include "content/transcript_document.h"
#include "store/timeline_edits.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/spoken_project.h"

namespace vantrel::content {
namespace {
using testing::SpokenProject;

// `at` is a timeline position, while `in` and `out` are times inside the media. With 10, 1 and 4
// the clip shows the media's 1–4 s at 10–13 s on the timeline.
Json talk_clip(const std::string& id, const std::string& track, double at, double in, double out) {
    return testing::clip(id, "talk-1", track, at, in, out);
}

// A null asset or track leaves the member out instead of storing null, which is how a caption made
// by hand or one without a track is built.
Json placed_caption(const std::string& id, double start, Json asset_id, Json track_id) {
    Json c = Json{{"id", id}, {"start", start}, {"end", start + 0.5}, {"text", id}};
    if (!asset_id.is_null()) c["assetId"] = std::move(asset_id);
    if (!track_id.is_null()) c["trackId"] = std::move(track_id);
    return c;
}

// Keeps the stored order, so the first id also tells which caption was sorted to the front.
std::vector<std::string> caption_ids(const Json& document) {
    std::vector<std::string> ids;
    for (const Json& c : document["timeline"]["captions"]) ids.push_back(c["id"].get<std::string>());
    return ids;
}

// The clip's 1–4 s at 10 s on track v1, and all of it from 0 s on track v2.
class TranscriptCaptions : public SpokenProject {
protected:
    void SetUp() override {
        SpokenProject::SetUp();
        MUST(ingest_transcript(project_id, asset_id, testing::whisper_fixture()));
        Json timeline = document()["timeline"];
        // The second track is a copy of the first, so it carries whatever members a stored track
        // has and differs in id and name alone.
        Json overlay = timeline["tracks"][0];
        overlay["id"] = "v2";
        overlay["name"] = "V2";
        timeline["tracks"].push_back(overlay);
        timeline["clips"] = Json::array({talk_clip("c1", "v1", 10.0, 1.0, 4.0), talk_clip("c2", "v2", 0.0, 0.0, 6.0)});
        MUST(store::set_timeline(project_id, revision(), "layout", timeline));
    }

    Result<Json> generate(const std::optional<std::vector<std::string>>& tracks) {
        return generate_captions(project_id, revision(), asset_id, tracks);
    }

    // Replaces the whole caption list but takes tracks and clips from the current document, so the
    // layout from SetUp stays in place.
    void set_captions(Json captions) {
        Json timeline = document()["timeline"];
        timeline["captions"] = std::move(captions);
        MUST(store::set_timeline(project_id, revision(), "captions", timeline));
    }
};

// A media time t lands at 10 + (t − 1) on the timeline. The second caption comes from 1.5–3 s of
// the media and so sits at 10.5–12 s.
TEST_F(TranscriptCaptions, CaptionsSitWhereTheClipsShowTheUtterances) {
    const Json saved = MUST(generate(std::vector<std::string>{"v1"}));
    EXPECT_EQ(saved["lastAction"], "从文稿生成字幕");
    const Json& captions = saved["timeline"]["captions"];
    ASSERT_EQ(captions.size(), 3u);
    // u1 0–1.5 clipped to 1–1.5; u3 3–4.5 clipped to 3–4; u4 lies past the clip's out.
    const double expected[][2] = {{10.0, 10.5}, {10.5, 12.0}, {12.0, 13.0}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(captions[i]["start"], expected[i][0]) << i;
        EXPECT_EQ(captions[i]["end"], expected[i][1]) << i;
        EXPECT_EQ(captions[i]["assetId"], asset_id);
        EXPECT_EQ(captions[i]["trackId"], "v1");
        // 36 characters is the length of a UUID written with hyphens.
        EXPECT_EQ(captions[i]["id"].get<std::string>().size(), 36u);
    }
    // Collects the members in stored order, so the check covers their order as well as their
    // names.
    std::vector<std::string> keys;
    for (const auto& [key, value] : captions[0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "start", "end", "text", "assetId", "trackId"}));
    EXPECT_EQ(captions[0]["text"], "Hello World");
}

TEST_F(TranscriptCaptions, EveryShowingClipGivesItsOwnCaption) {
    // No track list means that no track is filtered out. The v2 clip shows all four utterances and
    // the v1 clip three, which gives 4 + 3 = 7, even though both clips show the same words.
    const Json saved = MUST(generate(std::nullopt));
    const Json& captions = saved["timeline"]["captions"];
    ASSERT_EQ(captions.size(), 7u);
    // Sorted by start: v2's four from 0 s, then v1's three.
    EXPECT_EQ(captions[0]["trackId"], "v2");
    EXPECT_EQ(captions[0]["start"], 0.0);
    EXPECT_EQ(captions[3]["start"], 4.5);
    EXPECT_EQ(captions[4]["trackId"], "v1");
}

TEST_F(TranscriptCaptions, RunningAgainReplacesOnlyThisRunsCaptions) {
    // Each placed caption differs in asset or track. A run on v1 removes those of this asset that
    // sit on v1 or name no track; one on v2, one of another asset and one without an asset stay.
    set_captions(Json::array({placed_caption("other-asset", 30.0, "elsewhere", "v1"), placed_caption("by-hand", 0.2, nullptr, nullptr),
                              placed_caption("old-v2", 40.0, "talk-1", "v2"), placed_caption("old-v1", 41.0, "talk-1", "v1"),
                              placed_caption("old-trackless", 42.0, "talk-1", nullptr)}));
    const Json first = MUST(generate(std::vector<std::string>{"v1"}));
    EXPECT_EQ(caption_ids(first).size(), 6u);  // other-asset, by-hand, old-v2 and the three new ones
    const auto ids = caption_ids(first);
    // It starts at 0.2 s, before the new captions at 10 s, so it comes first although it was
    // stored second.
    EXPECT_EQ(ids[0], "by-hand");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "old-v2"), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "old-v1"), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "old-trackless"), 0);

    // The three captions of the first run now count as old ones on v1, so the total stays 6 − 3 +
    // 3 = 6.
    const Json second = MUST(generate(std::vector<std::string>{"v1"}));
    const auto again = caption_ids(second);
    ASSERT_EQ(again.size(), 6u);
    EXPECT_NE(again, ids);  // fresh ids for the new set

    // Without a track list old-v2 is replaced too: 6 − 3 − 1 + 7 = 9.
    const Json all = MUST(generate(std::nullopt));
    const auto everything = caption_ids(all);
    EXPECT_EQ(everything.size(), 9u);  // other-asset, by-hand and seven new ones
    EXPECT_EQ(std::count(everything.begin(), everything.end(), "old-v2"), 0);
}

TEST_F(TranscriptCaptions, RefusalsLeaveTheTimeline) {
    Json timeline = document()["timeline"];
    for (Json& track : timeline["tracks"])
        if (track["id"] == "v2") track["enabled"] = false;
    MUST(store::set_timeline(project_id, revision(), "mute", timeline));
    // Taken after the track was disabled, so the later comparison covers the refused calls and not
    // this save.
    const std::string before = project_file_text();

    struct Case {
        std::optional<std::vector<std::string>> tracks;
        const char* message;
    } cases[] = {
        {std::vector<std::string>{}, "至少选择一条轨道"},
        {std::vector<std::string>{"v1", "v2"}, "所选轨道不可用：v2"},
        {std::vector<std::string>{"v9"}, "所选轨道不可用：v9"},
    };
    // In the second case v1 is usable and v2 is disabled, and the message names just v2. A
    // disabled track and an unknown one get the same wording.
    for (const Case& c : cases) {
        auto outcome = generate(c.tracks);
        ASSERT_FALSE(outcome.ok()) << c.message;
        EXPECT_EQ(outcome.error().message(), c.message);
    }
    // The number before the last save stands for a client that has not seen that save.
    auto stale = generate_captions(project_id, revision() - 1, asset_id, std::nullopt);
    ASSERT_FALSE(stale.ok());
    EXPECT_EQ(stale.error().message(), "项目已被其他操作更新，请刷新后重试");
    EXPECT_EQ(project_file_text(), before);

    timeline = document()["timeline"];
    timeline["clips"] = Json::array({talk_clip("late", "v1", 0.0, 5.9, 6.0)});
    // The clip itself is disabled while its track v1 stays enabled, so this refusal comes from
    // having no showing clip and not from the track check.
    timeline["clips"][0]["enabled"] = false;
    MUST(store::set_timeline(project_id, revision(), "hide", timeline));
    auto hidden = generate(std::nullopt);
    ASSERT_FALSE(hidden.ok());
    EXPECT_EQ(hidden.error().message(), "时间轴上没有包含该文稿的片段");
}

}  // namespace
}  // namespace vantrel::content
