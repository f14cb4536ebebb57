/*
 * Events go through one process-wide sink, which the tests install, feed and clear again; names
 * that fail the check are dropped without reaching it.
 */
#include <gtest/gtest.h>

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
    // The sink refers to the local seen, so it must be removed before the test returns.
    set_frontend_event_sink(nullptr);
    // Two of five names pass: the space, the dot and the empty name are refused.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "project-changed");
    EXPECT_EQ(seen[0].second, R"({"projectId":"a b"})");
    EXPECT_EQ(seen[1].first, "agent:事件/1_x");
}

}  // namespace
}  // namespace vantrel
