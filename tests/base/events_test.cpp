#include <gtest/gtest.h>

#include "base/analytics.h"
#include "base/frontend_events.h"

namespace vantrel {
namespace {

TEST(FrontendEvents, WithoutSinkNothingHappens) {
    set_frontend_event_sink(nullptr);
    emit_frontend_event("project-changed", Json{{"projectId", "x"}});
}

TEST(FrontendEvents, DeliversCompactPayloadForValidNames) {
    std::vector<std::pair<std::string, std::string>> seen;
    set_frontend_event_sink([&](std::string_view name, std::string_view payload) {
        seen.emplace_back(std::string(name), std::string(payload));
    });
    emit_frontend_event("project-changed", Json{{"projectId", "a b"}});
    emit_frontend_event("job progress", Json::object());
    emit_frontend_event("job.progress", Json::object());
    emit_frontend_event("", Json::object());
    emit_frontend_event("agent:事件/1_x", Json::array());
    set_frontend_event_sink(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "project-changed");
    EXPECT_EQ(seen[0].second, R"({"projectId":"a b"})");
    EXPECT_EQ(seen[1].first, "agent:事件/1_x");
}

TEST(Analytics, DropsWithoutWorkerAndQueuesCurrentEpochOnly) {
    record_analytics_event(analytics_epoch(), "ignored", Json::object());
    std::vector<Json> queued;
    set_analytics_worker({[] { return true; }, [&](Json event) { queued.push_back(std::move(event)); }});
    const auto epoch = analytics_epoch();
    record_analytics_event(epoch, "project_created", Json::object());
    raise_analytics_epoch();
    record_analytics_event(epoch, "stale", Json::object());
    {
        FeatureUsage usage = track_feature_started("import");
        Result<int> cancelled = Error("导入已取消");
        track_feature_outcome(usage, cancelled);
    }
    { FeatureUsage abandoned = track_feature_started("import"); }
    set_analytics_worker({});
    ASSERT_EQ(queued.size(), 5u);
    EXPECT_EQ(queued[0]["name"], "project_created");
    EXPECT_EQ(queued[0]["event_id"].get<std::string>().size(), 36u);
    EXPECT_EQ(queued[1]["params"]["status"], "started");
    EXPECT_EQ(queued[2]["params"]["status"], "cancelled");
    EXPECT_EQ(queued[4]["params"]["status"], "failed");
    EXPECT_TRUE(queued[4]["params"]["duration_ms"].is_number_unsigned());
}

TEST(Analytics, ADismissedFeatureIsCancelledWithoutDurationAndOnlyOnce) {
    std::vector<Json> queued;
    set_analytics_worker({[] { return true; }, [&](Json event) { queued.push_back(std::move(event)); }});
    {
        FeatureUsage usage = track_feature_started("cover_export");
        usage.finish_dismissed();
        usage.finish(nullptr);
    }
    set_analytics_worker({});
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[1]["params"], (Json{{"feature", "cover_export"}, {"status", "cancelled"}}));
}

}  // namespace
}  // namespace vantrel
