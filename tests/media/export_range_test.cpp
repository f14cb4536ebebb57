/*
 * Checks that captions and whole timelines are cut to a time range and shifted so that the range
 * starts at zero. Most results are compared as dumped JSON, so key order and number form count
 * too: an integer 12 moved by 10 must come out as 2.0. Unusable caption times drop the caption,
 * while unusable clip data is an error.
 */
#include <gtest/gtest.h>

#include "media/export_range.h"

namespace vantrel::media {
namespace {

TEST(RebaseCaption, CutsToTheRangeAndShiftsItsStartToZero) {
    struct Case {
        Json caption;
        std::optional<Json> expected;
    } cases[] = {
        {Json{{"id", "a"}, {"start", 12u}, {"end", 14.5}, {"text", "x"}},
         Json{{"id", "a"}, {"start", 2.0}, {"end", 4.5}, {"text", "x"}}},
        {Json{{"id", "b"}, {"start", 8u}, {"end", 11u}}, Json{{"id", "b"}, {"start", 0.0}, {"end", 1.0}}},
        {Json{{"id", "c"}, {"start", 19u}, {"end", 25u}}, Json{{"id", "c"}, {"start", 9.0}, {"end", 10.0}}},
        {Json{{"id", "d"}, {"start", 20u}, {"end", 25u}}, std::nullopt},
        {Json{{"id", "e"}, {"start", 2u}, {"end", 10u}}, std::nullopt},
        {Json{{"id", "f"}, {"start", "12"}, {"end", 14u}}, std::nullopt},
        {Json{{"id", "g"}, {"end", 14u}}, std::nullopt},
    };
    for (const Case& test_case : cases) {
        SCOPED_TRACE(test_case.caption.dump());
        // For the range 10 to 20, a caption from 8 to 11 becomes 0 to 1. One that only touches an
        // edge, starting at 20 or ending at 10, has no overlap and gives no value.
        const auto rebased = rebase_caption_to_range(test_case.caption, 10.0, 20.0);
        ASSERT_EQ(rebased.has_value(), test_case.expected.has_value());
        if (rebased) {
            EXPECT_EQ(rebased->dump(), test_case.expected->dump());
        }
    }
}

// A clip lasts out minus in seconds from its position at, so 4, 1, 9 covers 4 to 12 s on the
// timeline.
Json clip(const char* id, double at, double in, double out) {
    return Json{{"id", id}, {"assetId", "v"}, {"at", at}, {"in", in}, {"out", out}, {"enabled", true}};
}

TEST(TrimTimeline, KeepsTheOverlappingPiecesOfClipsAndCaptions) {
    const Json timeline = {{"width", 1920u},
                           {"fps", 30u},
                           {"tracks", Json::array()},
                           {"clips", Json::array({clip("before", 0, 0, 4.97), clip("across", 4, 1, 9),
                                                  clip("inside", 8, 0, 1), clip("after", 12.97, 0, 3)})},
                           {"captions", Json::array({Json{{"start", 0u}, {"end", 1u}},
                                                     Json{{"start", 6u}, {"end", 7u}}})}};
    // Cutting "across" at 5 s removes its first second, so in moves from 1 to 2 while out stays 9.
    // "after" reaches only 0.03 s into the range, less than a frame at 30 fps, and is left out.
    const Json trimmed = MUST(trim_timeline_to_range(timeline, 5.0, 13.0));
    const Json expected_clips = Json::array({clip("across", 0, 2, 9), clip("inside", 3, 0, 1)});
    EXPECT_EQ(trimmed["clips"].dump(), expected_clips.dump());
    EXPECT_EQ(trimmed["captions"].dump(), R"([{"start":1.0,"end":2.0}])");
    EXPECT_EQ(trimmed["width"], timeline["width"]);
    // Trimming keeps the order of the keys as well as the fields it does not change.
    EXPECT_EQ(trimmed.begin().key(), "width");
}

TEST(TrimTimeline, RefusesClipsWithoutTimes) {
    Json timeline = {{"clips", Json::array({Json{{"at", 0u}, {"out", 1u}}})}};
    auto result = trim_timeline_to_range(timeline, 0, 1);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "无效数值 in");
    // A missing clip list is refused too, not treated as an empty timeline.
    timeline.erase("clips");
    result = trim_timeline_to_range(timeline, 0, 1);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "缺少数组 clips");
}

}  // namespace
}  // namespace vantrel::media
