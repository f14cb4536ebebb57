/*
 * Checks how the clips on a timeline are split into runs of frames, where a run shows one filling
 * clip alone or is drawn on a canvas, with or without a filling clip as its base. The table test
 * copies the planned runs into a local struct that GoogleTest can compare and print, so a failed
 * case shows both plans in full. A second test pins how a time in seconds becomes a frame number.
 */
#include <gtest/gtest.h>

#include <vector>

#include "media/export_picture_runs.h"

namespace vantrel::media {
namespace {

// The range is half-open, [first, end). Both clip fields are indexes into the case's clip list;
// base_clip is set only in cases where only_clip is empty.
struct Expected {
    std::uint64_t first;
    std::uint64_t end;
    std::optional<std::size_t> only_clip;
    std::optional<std::size_t> base_clip = std::nullopt;
};

std::vector<Expected> plan_of(const std::vector<ClipFrames>& clips, std::uint64_t frames) {
    std::vector<Expected> plan;
    for (const PictureRun& run : plan_picture_runs(clips, frames)) plan.push_back({run.first, run.end, run.only_clip, run.base_clip});
    return plan;
}

// EXPECT_EQ compares whole vectors, which find this operator through the namespace of Expected, so
// it has to stay beside the struct. PrintTo is found the same way.
bool operator==(const Expected& a, const Expected& b) {
    return a.first == b.first && a.end == b.end && a.only_clip == b.only_clip && a.base_clip == b.base_clip;
}

void PrintTo(const Expected& run, std::ostream* out) {
    *out << "[" << run.first << "," << run.end << ")" << (run.only_clip ? " clip " + std::to_string(*run.only_clip) : " canvas");
    if (run.base_clip) *out << " on clip " << *run.base_clip;
}

TEST(PictureRuns, StretchesByWhatShowsThere) {
    constexpr auto canvas = std::nullopt;
    // Later clips in the list lie above earlier ones. A one-frame stretch does not stand alone
    // unless it is the whole timeline: with clips at [0,60) and [61,150), frame 60 joins the
    // stretch before it, and [0,61) becomes canvas because clip 0 no longer covers all of it.
    struct Case {
        const char* name;
        std::vector<ClipFrames> clips;
        std::uint64_t frames;
        std::vector<Expected> runs;
    } cases[] = {
        {"one filling clip", {{0, 150, true}}, 150, {{0, 150, 0}}},
        {"clips back to back", {{0, 60, true}, {60, 150, true}}, 150, {{0, 60, 0}, {60, 150, 1}}},
        {"a gap is canvas", {{0, 60, true}, {75, 150, true}}, 150, {{0, 60, 0}, {60, 75, canvas}, {75, 150, 1}}},
        {"a clip that does not fill is canvas", {{0, 60, true}, {60, 150, false}}, 150, {{0, 60, 0}, {60, 150, canvas}}},
        {"an upper filling clip hides the one under it",
         {{0, 100, true}, {40, 60, true}},
         100,
         {{0, 40, 0}, {40, 60, 1}, {60, 100, 0}}},
        {"a picture over a filling clip is drawn on that clip",
         {{0, 100, true}, {40, 60, false}},
         100,
         {{0, 40, 0}, {40, 60, canvas, 0}, {60, 100, 0}}},
        {"a filling clip over a picture hides it", {{40, 60, false}, {0, 100, true}}, 100, {{0, 100, 1}}},
        {"pictures over the top filling clip are drawn on it",
         {{0, 100, true}, {0, 100, true}, {20, 50, false}, {30, 80, false}},
         100,
         {{0, 20, 1}, {20, 80, canvas, 1}, {80, 100, 1}}},
        {"two clips that do not fill are canvas",
         {{0, 100, false}, {40, 60, false}},
         100,
         {{0, 100, canvas}}},
        {"the canvas past the last clip", {{0, 60, true}}, 100, {{0, 60, 0}, {60, 100, canvas}}},
        {"nothing visual is one canvas", {}, 100, {{0, 100, canvas}}},
        {"a one-frame gap joins the stretch before it",
         {{0, 60, true}, {61, 150, true}},
         150,
         {{0, 61, canvas}, {61, 150, 1}}},
        {"a one-frame first stretch joins the next", {{0, 1, true}, {1, 150, true}}, 150, {{0, 150, canvas}}},
        {"a one-frame picture joins the stretch before it on the clip under both",
         {{0, 150, true}, {60, 61, false}},
         150,
         {{0, 61, canvas, 0}, {61, 150, 0}}},
        {"a one-frame timeline", {{0, 1, true}}, 1, {{0, 1, 0}}},
        {"a clip beyond the end is cut", {{0, 200, true}}, 150, {{0, 150, 0}}},
    };
    for (const Case& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        EXPECT_EQ(plan_of(test_case.clips, test_case.frames), test_case.runs);
    }
}

TEST(PictureRuns, FirstFrameAtATimeIsTheCanvasFrameNotBeforeIt) {
    EXPECT_EQ(first_frame_at(0, 30), 0u);
    EXPECT_EQ(first_frame_at(1, 30), 30u);
    // A time between two frames goes to the later one: 1.0625 s at 30 fps is 31.875, giving 32,
    // and 1.5 s at 25 fps is 37.5, giving 38. Negative times give frame 0.
    EXPECT_EQ(first_frame_at(1.0625, 30), 32u);
    EXPECT_EQ(first_frame_at(1.5, 25), 38u);
    EXPECT_EQ(first_frame_at(0.1, 30), 3u);
    EXPECT_EQ(first_frame_at(10, 29.97), 300u);
    EXPECT_EQ(first_frame_at(-1, 30), 0u);
}

}  // namespace
}  // namespace vantrel::media
