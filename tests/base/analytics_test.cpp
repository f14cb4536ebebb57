/*
 * Tests the path of an analytics event from recording through feature trackers to the upload
 * batch. Recording relies on process-wide state: one channel, an on/off switch and an epoch that
 * outdates earlier work. RecordedAnalytics stands at the receiving end and collects what was sent,
 * so tests create it before recording and turn the switch back on after turning it off. The batch
 * tests need none of this and work on plain JSON queues.
 */
#include <gtest/gtest.h>

#include "base/analytics.h"
#include "base/analytics_upload_batch.h"
#include "base/time.h"
#include "tests/support/json_keys.h"
#include "tests/support/recorded_analytics.h"

namespace vantrel {
namespace {

using testing::RecordedAnalytics;

TEST(AnalyticsRecording, NothingWithoutAChannel) {
    // As in a command-line or MCP process: recording is a no-op, a
    // tracker still works.
    record_analytics_event(analytics_epoch(), "project_created", Json::object());
    clear_analytics_queue();
    FeatureUsage usage = track_feature_started("import");
    track_feature_outcome(usage, Result<int>(1));

    // Created only now, to show that the calls above were dropped and not held back for a later
    // channel.
    RecordedAnalytics analytics;
    EXPECT_TRUE(analytics.messages().empty());
}

TEST(AnalyticsRecording, AnEventCarriesItsEpochIdNameTimeAndParams) {
    RecordedAnalytics analytics;
    // Clock readings on both sides of the call bracket the timestamp, so the test needs no fixed
    // time.
    const std::int64_t before = unix_time_micros();
    record_analytics_event(analytics_epoch(), "project_created", Json{{"a", 1u}});
    const std::int64_t after = unix_time_micros();
    const std::vector<Json> events = analytics.events();
    ASSERT_EQ(events.size(), 1u);
    const Json& event = events[0];
    // Compares names in order, so a member added, dropped or moved fails here.
    EXPECT_EQ(testing::member_names(event),
              (std::vector<std::string>{"epoch", "event_id", "name", "timestamp_micros", "params"}));
    EXPECT_EQ(event["epoch"], analytics_epoch());
    EXPECT_EQ(event["event_id"].get<std::string>().size(), 36u);
    // The form of a random UUID: 36 characters in groups of 8, 4, 4, 4 and 12. Index 14 opens the
    // third group, after 8 + 1 + 4 + 1 characters, and holds the version digit.
    EXPECT_EQ(event["event_id"].get<std::string>()[14], '4');
    EXPECT_EQ(event["name"], "project_created");
    EXPECT_GE(event["timestamp_micros"].get<std::int64_t>(), before);
    EXPECT_LE(event["timestamp_micros"].get<std::int64_t>(), after);
    EXPECT_EQ(event["params"], (Json{{"a", 1u}}));
}

TEST(AnalyticsRecording, StaleEpochsAndTheSwitchOffDropEvents) {
    RecordedAnalytics analytics;
    // Kept from before the raise, so that the first event below carries an outdated epoch.
    const std::uint64_t epoch = analytics_epoch();
    raise_analytics_epoch();
    record_analytics_event(epoch, "stale", Json::object());
    set_analytics_enabled(false);
    record_analytics_event(analytics_epoch(), "switched_off", Json::object());
    // The clear goes out whatever the switch says.
    clear_analytics_queue();
    // Raise, switch-off and clear together move the epoch by two, for instance from 7 to 9.
    EXPECT_EQ(analytics_epoch(), epoch + 2);
    // The epoch is read again for the next event; with the saved one it would be dropped even with
    // the switch on.
    set_analytics_enabled(true);
    record_analytics_event(analytics_epoch(), "kept", Json::object());
    // Of three events and one clear, two messages arrive, the clear first.
    ASSERT_EQ(analytics.messages().size(), 2u);
    EXPECT_EQ(analytics.messages()[0], (Json{{"control", "clear"}}));
    EXPECT_EQ(analytics.messages()[1]["name"], "kept");
}

TEST(AnalyticsRecording, OnlyTheFirstChannelIsKept) {
    RecordedAnalytics analytics;
    auto [other_sender, other_receiver] = make_unbounded_channel<Json>();
    // The refusal is reported by the return value, and the event recorded next still reaches the
    // first channel.
    EXPECT_FALSE(set_analytics_sender(std::move(other_sender)));
    record_analytics_event(analytics_epoch(), "project_created", Json::object());
    EXPECT_EQ(analytics.events().size(), 1u);
    EXPECT_FALSE(other_receiver.try_receive());
}

TEST(FeatureTracking, TheOutcomeFollowsTheOuterMessageOnly) {
    // The wrapped errors have a cancellation as their cause but a failure as their outer message,
    // and count as failed. Only the text a user would see first decides between cancelled and
    // failed.
    const struct {
        const char* name;
        Result<int> outcome;
        const char* status;
    } cases[] = {
        {"a value", 7, "success"},
        {"a stopped turn", Error("本轮已停止，请查看停止原因"), "cancelled"},
        {"a cancelled tool request", Error("工具请求已取消；已完成的操作保留"), "cancelled"},
        {"another error", Error("导入失败"), "failed"},
        {"a cancellation only inside", Error("请求已取消").wrap("导入失败"), "failed"},
        {"a stop only inside", Error("已停止").wrap("导入失败"), "failed"},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so that the counts below start from zero.
        RecordedAnalytics analytics;
        {
            // The tracker is destroyed at the end of this block, before the events are read. A
            // destructor that reported again after a recorded outcome would make three events
            // instead of two.
            FeatureUsage usage = track_feature_started("assistant");
            track_feature_outcome(usage, c.outcome);
        }
        const std::vector<Json> params = analytics.params_of("feature_used");
        ASSERT_EQ(params.size(), 2u) << c.name;
        EXPECT_EQ(params[0], (Json{{"feature", "assistant"}, {"status", "started"}})) << c.name;
        EXPECT_EQ(testing::member_names(params[1]), (std::vector<std::string>{"feature", "status", "duration_ms"}))
            << c.name;
        EXPECT_EQ(params[1]["status"], c.status) << c.name;
        // The value depends on real time, so only its type is checked.
        EXPECT_TRUE(params[1]["duration_ms"].is_number_unsigned()) << c.name;
    }
}

// A tracker destroyed without an outcome reports a failure with its duration. A dismissed one
// reports a cancellation without a duration, and a later finish() adds nothing.
TEST(FeatureTracking, AnAbandonedTrackerFailsOnceAndADismissedOneHasNoDuration) {
    RecordedAnalytics analytics;
    { FeatureUsage abandoned = track_feature_started("import"); }
    {
        FeatureUsage moved_from = track_feature_started("cover_export");
        // Moving hands over the duty to report: moved_from is destroyed in this block too and must
        // stay silent, or there would be more than four events.
        FeatureUsage dismissed = std::move(moved_from);
        dismissed.finish_dismissed();
        dismissed.finish(nullptr);
    }
    const std::vector<Json> params = analytics.params_of("feature_used");
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[1]["feature"], "import");
    EXPECT_EQ(params[1]["status"], "failed");
    EXPECT_TRUE(params[1].contains("duration_ms"));
    // Comparing the whole object proves that duration_ms is absent.
    EXPECT_EQ(params[3], (Json{{"feature", "cover_export"}, {"status", "cancelled"}}));
}

TEST(FeatureTracking, SwitchedOffOrClearedTrackersRecordNoOutcome) {
    RecordedAnalytics analytics;
    set_analytics_enabled(false);
    {
        FeatureUsage usage = track_feature_started("silence");
        // Still switched off at this point, so neither the start nor the outcome is recorded.
        track_feature_outcome(usage, Result<int>(1));
    }
    set_analytics_enabled(true);
    EXPECT_TRUE(analytics.events().empty());

    // Begun before the queue was cleared: the start is recorded, no outcome,
    // although the switch is on when it ends.
    {
        FeatureUsage usage = track_feature_started("silence");
        // The tracker belongs to the time before the clear, so its outcome is dropped; sent
        // anyway, it would be an end without a start in the emptied queue.
        clear_analytics_queue();
        track_feature_outcome(usage, Result<int>(1));
    }
    const std::vector<Json> params = analytics.params_of("feature_used");
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0]["status"], "started");
}

TEST(FeatureTracking, DurationsAreWholeMillisecondsUpTo72Hours) {
    using namespace std::chrono;
    // Parts of a millisecond are cut off, not rounded: 1,999,999 ns gives 1. The cap is 72 x 3600
    // x 1000 = 259,200,000, which the largest possible duration must reach without overflow, and
    // negative durations give 0.
    const struct {
        nanoseconds elapsed;
        std::uint64_t reported;
    } cases[] = {
        {nanoseconds(0), 0u},
        {nanoseconds(1'999'999), 1u},
        {milliseconds(1500), 1500u},
        {hours(72), 259'200'000u},
        {hours(80), 259'200'000u},
        {nanoseconds::max(), 259'200'000u},
        {nanoseconds(-5'000'000), 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(reported_duration_ms(c.elapsed), c.reported) << c.elapsed.count();
    EXPECT_EQ(reported_duration_ms(std::int64_t{-1}), 0u);
}

// Builds a queue row: the event's members plus session, version and owner. Session and version are
// taken as Json so that a test can choose the number type, 100u or 100.0.
Json queued(const char* id, Json session, Json version) {
    Json event{{"epoch", 0u}, {"event_id", id}, {"name", "n"}, {"timestamp_micros", 5u}, {"params", Json::object()}};
    event["session_id"] = std::move(session);
    event["app_version"] = std::move(version);
    event["owner"] = "";
    return event;
}

// Drains one batch and returns its ids in order, then asks once more to make sure that an
// exhausted cursor does not start again.
std::vector<std::string> batch_ids(const std::vector<Json>& queue, std::size_t limit) {
    UploadBatchCursor cursor = start_upload_batch(queue, limit);
    std::vector<std::string> ids;
    while (std::optional<Json> event = next_upload_event(cursor)) ids.push_back(event->value("event_id", ""));
    EXPECT_FALSE(next_upload_event(cursor)) << "stays exhausted";
    return ids;
}

TEST(UploadBatch, TheOldestRunOfOneSessionAndVersionUpToTheLimit) {
    std::vector<Json> queue;
    for (const char* id : {"a", "b", "c"}) queue.push_back(queued(id, 100u, "0.10.15"));
    queue.push_back(queued("d", 200u, "0.10.15"));
    // Same session and version as the first three, but behind "d": a batch is an unbroken run from
    // the front, so "e" has to wait for a later one.
    queue.push_back(queued("e", 100u, "0.10.15"));
    EXPECT_EQ(batch_ids(queue, 10), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(batch_ids(queue, 2), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(batch_ids({}, 10), std::vector<std::string>{});

    // 100 and 100.0 are different JSON values; so are two versions.
    queue = {queued("a", 100u, "0.10.15"), queued("b", 100.0, "0.10.15")};
    EXPECT_EQ(batch_ids(queue, 10), std::vector<std::string>{"a"});
    queue = {queued("a", 100u, "0.10.15"), queued("b", 100u, "0.10.16")};
    EXPECT_EQ(batch_ids(queue, 10), std::vector<std::string>{"a"});

    // Twelve rows that could all go together, so the limit alone ends the batch at ten.
    std::vector<Json> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(queued("x", 1u, "v"));
    EXPECT_EQ(batch_ids(twelve, 10).size(), 10u);
}

TEST(UploadBatch, EachEventGoesAsItsFourMembersWithMissingOnesAsNull) {
    Json event = queued("a", 1u, "v");
    event.erase("params");
    const std::vector<Json> queue{event};
    UploadBatchCursor cursor = start_upload_batch(queue, 10);
    const std::optional<Json> upload = next_upload_event(cursor);
    ASSERT_TRUE(upload);
    // Comparing text fixes the order of the members too. Epoch, session, version and owner stay
    // out of the upload, and the erased params member appears as null instead of being left out.
    EXPECT_EQ(to_compact_json(*upload), R"({"event_id":"a","name":"n","timestamp_micros":5,"params":null})");
}

}  // namespace
}  // namespace vantrel
