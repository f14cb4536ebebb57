/*
 * Checks which project documents count as simple, and how clips turn into segments and back. A
 * table of small edits, one at a time on a fresh standard document, is compared with the answer of
 * is_simple_timeline. A second test sends an unsorted clip array through segments_of_timeline and
 * feeds that result to clips_from_segments. Everything happens in memory, so no project folder is
 * needed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "store/single_source.h"
#include "tests/support/store/project_documents.h"

namespace vantrel::store {
namespace {
using namespace vantrel::testing;

// One 1920 × 1080 video shown from 0 to 5 s on v1.
Json simple_document() { return current_project_document(); }
// Returns a reference into the given document, so an edit made through it changes the caller's
// document.
Json& clips_of(Json& d) { return d["timeline"]["clips"]; }

struct SimplicityCase {
    const char* name;
    // Edits the document in place; the table relies on each case getting a document no other case
    // has touched.
    std::function<void(Json&)> change;
    bool simple;
};

const SimplicityCase kSimplicityCases[] = {
    {"base", [](Json&) {}, true},
    {"second asset, unused", [](Json& d) { d["assets"].push_back(video_asset("other")); }, false},
    {"only asset is audio", [](Json& d) { d["assets"][0]["kind"] = "audio"; }, false},
    {"only asset is an image", [](Json& d) { d["assets"][0]["kind"] = "image"; }, false},
    {"one caption",
     [](Json& d) { d["timeline"]["captions"].push_back(Json{{"id", "k"}, {"start", 0.0}, {"end", 1.0}, {"text", "x"}}); },
     false},
    {"no captions member", [](Json& d) { d["timeline"].erase("captions"); }, true},
    {"v1 muted", [](Json& d) { d["timeline"]["tracks"][0]["muted"] = true; }, false},
    {"v1 disabled", [](Json& d) { d["timeline"]["tracks"][0]["enabled"] = false; }, false},
    {"v1 enabled missing", [](Json& d) { d["timeline"]["tracks"][0].erase("enabled"); }, false},
    {"a1 muted", [](Json& d) { d["timeline"]["tracks"][1]["muted"] = true; }, true},
    {"third track",
     [](Json& d) {
         d["timeline"]["tracks"].push_back(Json{{"id", "v2"}, {"kind", "video"}, {"enabled", false}, {"muted", true}});
     },
     true},
    {"disabled clip with fadeIn 0.5",
     [](Json& d) {
         // The added clip is disabled and still costs the document its simple form, so looking at
         // enabled clips alone would give the wrong answer here.
         Json c = clip("off", "source", "v1", 9.0, 0.0, 1.0);
         c["enabled"] = false;
         c["fadeIn"] = 0.5;
         clips_of(d).push_back(c);
     },
     false},
    {"fadeIn 0", [](Json& d) { clips_of(d)[0]["fadeIn"] = 0u; }, true},
    {"gain 0.5", [](Json& d) { clips_of(d)[0]["gain"] = 0.5; }, false},
    {"scale 1.0 with a fraction", [](Json& d) { clips_of(d)[0]["scale"] = 1.0; }, false},
    {"x 0.1", [](Json& d) { clips_of(d)[0]["x"] = 0.1; }, false},
    {"clip on another track",
     [](Json& d) {
         // The new track is enabled and unmuted, which leaves the clip's move away from v1 as the
         // reason for the refusal.
         d["timeline"]["tracks"].push_back(Json{{"id", "v2"}, {"kind", "video"}, {"enabled", true}, {"muted", false}});
         clips_of(d)[0]["trackId"] = "v2";
     },
     false},
    {"next clip at 5.0005", [](Json& d) { clips_of(d).push_back(clip("c2", "source", "v1", 5.0005, 5, 6)); }, true},
    {"next clip at 5.002", [](Json& d) { clips_of(d).push_back(clip("c2", "source", "v1", 5.002, 5, 6)); }, false},
    {"first clip at 0.01", [](Json& d) { clips_of(d)[0]["at"] = 0.01; }, false},
    {"clips in reverse array order",
     [](Json& d) { clips_of(d).insert(clips_of(d).begin(), clip("c2", "source", "v1", 5.0, 5, 6)); }, true},
    {"portrait canvas of a landscape source",
     [](Json& d) {
         d["timeline"]["width"] = 1080u;
         d["timeline"]["height"] = 1920u;
     },
     false},
    {"canvas written as a fraction", [](Json& d) { d["timeline"]["width"] = 1920.0; }, false},
    {"no enabled clips", [](Json& d) { clips_of(d)[0]["enabled"] = false; }, true},
};

TEST(SingleSource, FormIsRecognised) {
    for (const SimplicityCase& c : kSimplicityCases) {
        SCOPED_TRACE(c.name);
        // Built anew in each round because the edit changes it.
        Json document = simple_document();
        c.change(document);
        EXPECT_EQ(is_simple_timeline(document), c.simple);
    }
}

TEST(SingleSource, SegmentsFollowTimelineOrder) {
    Json clips = Json::array();
    clips.push_back(clip("late", "source", "v1", 3.0, 10.0, 12.0));
    Json off = clip("off", "source", "v1", 1.0, 0.0, 1.0);
    off["enabled"] = false;
    clips.push_back(off);
    Json early = clip("early", "source", "v1", 0.0, 1.0, 4.0);
    early["label"] = "开头";
    clips.push_back(early);

    const Json segments = segments_of_timeline(clips);
    // Comparing text also fixes the member order and the spelling 1.0. The input order was late,
    // off, early; the output is sorted by timeline position and leaves out the disabled clip.
    EXPECT_EQ(to_compact_json(segments),
              R"([{"id":"early","label":"开头","start":1.0,"end":4.0,"enabled":true},)"
              R"({"id":"late","label":null,"start":10.0,"end":12.0,"enabled":true}])");
    // A null value in place of the clip array gives an empty list.
    EXPECT_TRUE(segments_of_timeline(Json()).empty());

    // Back to clips: same ids and ranges, end to end from 0 on v1.
    const Json again = clips_from_segments(segments, "source");
    // Positions are recomputed from the lengths: early runs from 1 to 4 in the source, 3 s long,
    // so late starts at 3.
    EXPECT_EQ(again[0]["at"], 0.0);
    EXPECT_EQ(again[1]["at"], 3.0);
    EXPECT_EQ(again[1]["id"], "late");
}

}  // namespace
}  // namespace vantrel::store
