/*
 * Checks small helpers that need no fixture: the length and clip order of a timeline held as JSON,
 * reads of record fields with their fixed error texts, and the splitting, comparing and accepting
 * of paths. Two builders make the track and clip records for the timeline tests. The expected
 * values show how bad input is treated: timeline code reads it leniently, while field and path
 * readers return an error with an exact message.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <vector>

#include "base/json_fields.h"
#include "base/paths.h"
#include "base/timeline_clips.h"

namespace vantrel {
namespace {

Json track(const char* id, bool enabled) { return Json{{"id", id}, {"enabled", enabled}}; }

// The three positions are Json and not double, so that a test can mix integers and floats or put a
// string where a number belongs.
Json clip(const char* track_id, Json at, Json in, Json out, bool enabled = true) {
    return Json{{"trackId", track_id}, {"at", at}, {"in", in}, {"out", out}, {"enabled", enabled}};
}

TEST(TimelineClips, EndCountsEnabledClipsOnEnabledTracks) {
    // The clips that must not count would end later than the right one: the disabled clip at 10 +
    // 1 = 11, the one on the disabled track at 21, the one on an unknown track at 31. Counting any
    // of them changes the result.
    const Json timeline = {
        {"tracks", Json::array({track("v1", true), track("off", false)})},
        {"clips", Json::array({clip("v1", 1.0, 2u, 5.0), clip("v1", 10.0, 0u, 1.0, false), clip("off", 20.0, 0u, 1.0),
                               clip("missing", 30.0, 0u, 1.0), clip("v1", "x", 1.0, 3.5)})},
    };
    // (1 + 5) - 2 = 4 beats the last clip, whose `at` reads as 0: (0 + 3.5) - 1.
    EXPECT_DOUBLE_EQ(compute_timeline_duration(timeline), 4.0);
    EXPECT_EQ(compute_timeline_duration(Json{{"clips", "none"}}), 0.0);
    EXPECT_EQ(compute_timeline_duration(Json()), 0.0);
}

TEST(TimelineClips, OrdersAndTrackPositions) {
    const Json tracks = Json::array({track("v1", true), track("v2", true)});
    const Json clips = Json::array({clip("v2", 3.0, 0u, 1u), clip("v1", 2.0, 0u, 1u), clip("v2", "x", 0u, 1u),
                                    clip("v2", 1.0, 0u, 1u, false)});
    EXPECT_EQ(track_position_of_clip(tracks, clips[0]), 1u);
    EXPECT_EQ(track_position_of_clip(tracks, clips[1]), 0u);

    // Holds pointers into `clips`, so `clips` must outlive it. The disabled fourth clip is left
    // out, which makes two.
    auto on_v2 = collect_enabled_clips_of_track(clips, tracks[1]);
    ASSERT_EQ(on_v2.size(), 2u);
    sort_clips_by_position(on_v2);
    EXPECT_EQ(on_v2[0], &clips[2]) << "a clip without a numeric position sorts first";
    EXPECT_EQ(on_v2[1], &clips[0]);
}

TEST(JsonFields, FixedMessages) {
    const Json record = {{"name", "a"}, {"list", Json::array()}, {"n", -3}, {"f", 2.5}, {"s", "1"}};
    EXPECT_EQ(MUST(require_string_field(record, "name")), "a");
    // A value of the wrong type gets the same message as a missing one, and so does a record that
    // is not an object.
    EXPECT_EQ(require_string_field(record, "n").error().message(), "缺少字段 n");
    EXPECT_EQ(require_string_field(Json::array(), "name").error().message(), "缺少字段 name");
    EXPECT_TRUE(MUST(require_array_field(record, "list"))->empty());
    EXPECT_EQ(require_array_field(record, "name").error().message(), "缺少数组 name");
    EXPECT_EQ(MUST(get_number_field(record, "n")), -3.0);
    EXPECT_EQ(MUST(get_number_field(record, "f")), 2.5);
    // Text is not converted: "1" is no number here.
    for (const char* key : {"s", "missing"}) EXPECT_EQ(get_number_field(record, key).error().message(), std::string("无效数值 ") + key);
    // Infinity has a JSON number type in memory, so a type check alone would let it through.
    EXPECT_EQ(get_number_field(Json{{"f", std::numeric_limits<double>::infinity()}}, "f").error().message(), "无效数值 f");
    EXPECT_EQ(require_present(nullptr, "素材不存在").error().message(), "素材不存在");
}

TEST(Paths, ComponentsFoldSpellingsOfTheSamePlace) {
    using Parts = std::vector<std::string_view>;
    const struct {
        const char* text;
        Parts parts;
    } cases[] = {
        {"", {}},
        {"/", {"/"}},
        {"//", {"/"}},
        {"/a//b/./c/", {"/", "a", "b", "c"}},
        {"a/b/c", {"a", "b", "c"}},
        {"a/b/", {"a", "b"}},
        {"a/./b/.", {"a", "b"}},
        {".", {"."}},
        {"./a", {".", "a"}},  // a leading "." of a relative path stays
        {"././a/", {".", "a"}},
        {"/./a", {"/", "a"}},
        {"../a/..", {"..", "a", ".."}},  // nothing is resolved
        {".hidden/x", {".hidden", "x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(path_components(c.text), c.parts) << '"' << c.text << '"';
}

TEST(Paths, PrefixIsDecidedOnComponents) {
    EXPECT_TRUE(path_starts_with("/a/b/c", "/a/b"));
    EXPECT_TRUE(path_starts_with("/a/b", "/a/b/"));
    EXPECT_TRUE(path_starts_with("/a/b", "/a/b"));
    // As plain text "/a/bc" does begin with "/a/b"; as components, "bc" and "b" differ.
    EXPECT_FALSE(path_starts_with("/a/bc", "/a/b"));
    EXPECT_FALSE(path_starts_with("/a", "/a/b"));
    // The root is a component of its own, so a relative path never matches an absolute prefix.
    EXPECT_FALSE(path_starts_with("a/b", "/a"));
    EXPECT_TRUE(path_starts_with("/a/./b//c", "/a/b"));
}

TEST(Paths, TextWithANulIsNoPath) {
    EXPECT_EQ(MUST(path_from_text("/out/film.mp4")), std::filesystem::path("/out/film.mp4"));
    // Built from a count, because a literal "\0" would convert to an empty string.
    const std::string nul(1, '\0');
    for (const std::string& text : {"/out/evil.sh" + nul + ".mp4", nul, "a" + nul}) {
        const auto path = path_from_text(text);
        // The size tells the cases apart (17, 1 and 2) without printing a NUL into the log.
        ASSERT_FALSE(path.ok()) << text.size();
        EXPECT_EQ(path.error().message(), "路径不能包含空字符");
    }
}

}  // namespace
}  // namespace vantrel
