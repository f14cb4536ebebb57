/*
 * Checks how apply_timeline_operations edits the clips of a timeline in place and which message it
 * gives when it refuses. Further down, make_absolute_path is checked for joining text to the
 * working directory without resolving it. Parsed JSON goes in, and results are compared as compact
 * text or as exact messages, so key order and wording both count.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "cli/cli_values.h"
#include "cli/timeline_operations.h"

namespace vantrel::cli {
namespace {

Json timeline_with_clip() {
    return Json::parse(R"({"tracks":[],"clips":[{"id":"c1","at":0.0,"muted":false},{"id":"c2","at":4.0}]})");
}

TEST(TimelineOperations, LaterOperationsSeeEarlierOnes) {
    Json timeline = timeline_with_clip();
    const Json operations = Json::parse(R"([
        {"op":"add","clip":{"id":"c3","at":1.0}},
        {"op":"update","clipId":"c3","patch":{"at":2.5,"label":"new"}},
        {"op":"remove","clipId":"c1"}])");
    // The second operation patches c3, which exists only because the first one added it, moving it
    // from 1.0 to 2.5. The patched key keeps its place, the new label goes last, and removing c1
    // leaves c2 in front.
    ASSERT_TRUE(apply_timeline_operations(timeline, operations).ok());
    EXPECT_EQ(to_compact_json(timeline["clips"]),
              R"([{"id":"c2","at":4.0},{"id":"c3","at":2.5,"label":"new"}])");
}

TEST(TimelineOperations, RefusesWithTheFirstFault) {
    struct Case {
        const char* operations;
        const char* message;
    };
    const Case cases[] = {
        {"[]", "Expected 1..1000 timeline operations"},
        {R"([{"clip":{}}])", "Each operation requires op: add, update or remove"},
        {R"([{"op":"add"}])", "add requires clip"},
        {R"([{"op":"remove"}])", "缺少字段 clipId"},
        {R"([{"op":"remove","clipId":"nope"}])", "Clip does not exist"},
        {R"([{"op":"update","clipId":"c1"}])", "update requires patch"},
        {R"([{"op":"update","clipId":"c1","patch":{"at":1.0,"muted":true}}])", "Cannot patch clip field muted"},
        {R"([{"op":"move","clipId":"c1"}])", "Unknown timeline operation"},
    };
    for (const auto& c : cases) {
        Json timeline = timeline_with_clip();
        auto applied = apply_timeline_operations(timeline, Json::parse(c.operations));
        ASSERT_FALSE(applied.ok()) << c.operations;
        EXPECT_EQ(applied.error().message(), c.message);
    }
    // These 1001 operations are unknown ones as well, so getting the count message shows that the
    // length is checked before an operation is looked at.
    Json operations = Json::array();
    for (int i = 0; i < 1001; ++i) operations.push_back(Json::parse(R"({"op":"unknown"})"));
    Json timeline = timeline_with_clip();
    EXPECT_EQ(apply_timeline_operations(timeline, operations).error().message(),
              "Expected 1..1000 timeline operations");
    // An add does not create the clips array: a timeline without one is refused.
    Json without_clips = Json::object();
    EXPECT_EQ(apply_timeline_operations(without_clips, Json::parse(R"([{"op":"add","clip":{}}])")).error().message(),
              "Timeline clips are missing");
}

TEST(MakeAbsolutePath, JoinsRelativeTextToTheWorkingDirectoryUnresolved) {
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    const std::string cwd(buffer);
    EXPECT_EQ(make_absolute_path("/abs/x.png")->string(), "/abs/x.png");
    EXPECT_EQ(make_absolute_path("out.png")->string(), cwd + "/out.png");
    EXPECT_EQ(make_absolute_path("../x")->string(), cwd + "/../x");
}

}  // namespace
}  // namespace vantrel::cli
