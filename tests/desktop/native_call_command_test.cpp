/*
 * Runs the native call command around a fake dispatch, so that argument checks, analytics and
 * error passing are seen apart from the real operations. The helper run hands over the raw command
 * arguments and blocks until the coroutine ends. The command takes operation and args out, refuses
 * the call without dispatching if either is unusable, and otherwise returns what the dispatch
 * answered. For operations with a tracked feature it also records a started event and one final
 * event.
 */
#include <gtest/gtest.h>

#include "base/runtime.h"
#include "desktop/native_call_command.h"
#include "tests/support/recorded_analytics.h"

namespace vantrel::desktop {
namespace {

// A dispatch that answers `answer` and counts its calls.
struct FakeDispatch {
    Result<Json> answer = Json(nullptr);
    int calls = 0;

    // The returned function keeps a pointer to this object, so the fake must outlive the call. The
    // helper run meets that by blocking until the task is done.
    NativeDispatch function() {
        return [this](std::string, Json) -> Task<Result<Json>> {
            ++calls;
            co_return answer;
        };
    }
};

Result<Json> run(const Json& command_args, FakeDispatch& fake) {
    return block_on(run_native_call(command_args, fake.function()));
}

// An array has no keys and so reads as arguments without an operation. The zero call count shows
// that nothing was dispatched.
TEST(NativeCallCommand, ArgumentExtractionFailsBeforeAnyDispatch) {
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {R"({"operation": "refresh"})", "command native_call: missing required key args"},
        {R"({"args": {}})", "command native_call: missing required key operation"},
        {R"({"operation": 3, "args": {}})", "command native_call: key operation must be a string"},
        {R"({"operation": null, "args": {}})", "command native_call: key operation must be a string"},
        {R"([])", "command native_call: missing required key operation"},
    };
    for (const auto& c : cases) {
        FakeDispatch fake;
        const Result<Json> result = run(MUST(parse_json(c.args)), fake);
        ASSERT_FALSE(result.ok()) << c.args;
        EXPECT_EQ(result.error().message(), c.message) << c.args;
        EXPECT_EQ(fake.calls, 0) << c.args;
    }
}

// The args key must be present but may hold null or an array; judging its shape is left to the
// dispatch.
TEST(NativeCallCommand, ArgsOfAnyValueReachTheDispatch) {
    for (const char* args : {R"({"operation": "refresh", "args": null})", R"({"operation": "x", "args": [1]})"}) {
        FakeDispatch fake;
        fake.answer = Json{{"done", true}};
        EXPECT_EQ(to_compact_json(MUST(run(MUST(parse_json(args)), fake))), R"({"done":true})") << args;
        EXPECT_EQ(fake.calls, 1);
    }
}

TEST(NativeCallCommand, FeatureTableNamesFourOperations) {
    EXPECT_EQ(tracked_feature("silence"), "silence");
    EXPECT_EQ(tracked_feature("exportCover"), "cover_export");
    EXPECT_EQ(tracked_feature("exportCoverGroup"), "cover_export");
    EXPECT_EQ(tracked_feature("highlightCaptions"), "caption_highlight");
    EXPECT_EQ(tracked_feature("exportVideo"), std::nullopt);
    EXPECT_EQ(tracked_feature("ExportCover"), std::nullopt);
}

// A null answer from a tracked operation counts as cancelled, and its final event has no duration.
// An error with the cancel message also counts as cancelled but keeps its duration; the silence
// error counts as failed.
TEST(NativeCallCommand, TrackedOperationsRecordTheirOutcome) {
    const struct {
        const char* operation;
        Result<Json> answer;
        std::vector<std::string> statuses;
        bool final_duration;
    } cases[] = {
        {"exportCover", Json(nullptr), {"started", "cancelled"}, false},
        {"exportCoverGroup", Json{{"files", 2}}, {"started", "success"}, true},
        {"silence", Error("无法分析静音").wrap("静音检测失败"), {"started", "failed"}, true},
        {"highlightCaptions", Error("请求已取消"), {"started", "cancelled"}, true},
        {"exportVideo", Json(nullptr), {}, false},
        {"refresh", Error("x"), {}, false},
    };
    for (const auto& c : cases) {
        testing::RecordedAnalytics analytics;
        FakeDispatch fake;
        fake.answer = c.answer;
        (void)run(Json{{"operation", c.operation}, {"args", Json::object()}}, fake);
        const std::vector<Json> recorded = analytics.params_of("feature_used");
        ASSERT_EQ(recorded.size(), c.statuses.size()) << c.operation;
        for (std::size_t i = 0; i < recorded.size(); ++i) {
            // Untracked operations record nothing, so this loop does not run for them and the
            // empty optional is not read.
            EXPECT_EQ(recorded[i]["feature"], *tracked_feature(c.operation)) << c.operation;
            EXPECT_EQ(recorded[i]["status"], c.statuses[i]) << c.operation;
        }
        // Calling front and back below needs at least one element.
        if (recorded.empty()) continue;
        EXPECT_FALSE(recorded.front().contains("duration_ms")) << c.operation;
        EXPECT_EQ(recorded.back().contains("duration_ms"), c.final_duration) << c.operation;
        if (c.final_duration) {
            EXPECT_TRUE(recorded.back()["duration_ms"].is_number_unsigned()) << c.operation;
        }
    }
}

TEST(NativeCallCommand, TheErrorComesBackWhole) {
    FakeDispatch fake;
    fake.answer = Error("inner").wrap("outer");
    const Result<Json> result = run(Json{{"operation", "refresh"}, {"args", Json::object()}}, fake);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "outer");
    // The wrapped error keeps its inner error as cause, so the chain is not flattened to its
    // message.
    ASSERT_NE(result.error().cause(), nullptr);
}

}  // namespace
}  // namespace vantrel::desktop
