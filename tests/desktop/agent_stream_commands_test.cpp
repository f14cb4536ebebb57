/*
 * Drives the desktop harness through subscribing to and unsubscribing from project streams, and
 * checks who holds a subscription and what it receives. A command's answer comes back from the
 * call itself, while stream messages arrive as separate output lines tagged with a channel number.
 * The tests therefore pair each subscribe with a channel of its own and later search the output
 * for that number. Writing a job record is what makes a subscribed stream send something after its
 * snapshot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/desktop/desktop_harness.h"
#include "tests/support/store/job_records.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

// The channel travels as text but is reported back as a number: channel 2 is sent as
// "__CHANNEL__:2" and its messages carry the id 2.
Json subscribe_command(const std::string& project_id, int channel, const std::string& window = "main") {
    return Json{{"command", "agent_subscribe"},
                {"args", {{"projectId", project_id}, {"onEvent", "__CHANNEL__:" + std::to_string(channel)}}},
                {"window", window}};
}

Json unsubscribe_command(const std::string& id, const std::string& window = "main") {
    return Json{{"command", "agent_unsubscribe"}, {"args", {{"subscriptionId", id}}}, {"window", window}};
}

// The record goes straight into the store and no command announces it, so a message about it shows
// that the stream noticed the change itself.
Json finished_job(const std::string& project_id) {
    return write_job_record(Json{{"projectId", project_id},
                                 {"kind", "export"},
                                 {"status", "done"},
                                 {"createdAt", "2026-01-01T00:00:00.000Z"}});
}

// The stream message on `channel` that `wanted` accepts, sent or to come.
Json channel_message(DesktopHarness& harness, int channel, const std::function<bool(const Json&)>& wanted) {
    // Lines without a channel are common here, and a const Json must not be indexed by a missing
    // key, so the contains check has to come first.
    const Json line = harness.first([&](const Json& seen) {
        return seen.contains("channel") && seen["channel"]["id"] == channel && wanted(seen["channel"]["message"]);
    });
    // When nothing matched, the null is passed on, and the caller's comparison fails on it.
    return line.is_null() ? line : line["channel"]["message"];
}

Json job_message(DesktopHarness& harness, int channel, const Json& job) {
    return channel_message(harness, channel, [&](const Json& message) {
        return message["type"] == "job" && message["payload"]["id"] == job["id"];
    });
}

// Keeps the order of arrival and drops nothing from the channel, so comparing the whole result
// also proves that no extra message came.
std::vector<Json> channel_messages(const std::vector<Json>& lines, int channel) {
    std::vector<Json> messages;
    for (const Json& value : tagged_values(lines, "channel"))
        if (value["id"] == channel) messages.push_back(value["message"]);
    return messages;
}

class AgentStreamCommands : public ::testing::Test {
protected:
    Json inspect_subscriptions() { return harness.call(Json{{"inspect", "agentSubscriptions"}})["ok"]; }

    // Order matters: the home has to exist before the project is written and the harness starts,
    // and destruction runs in reverse.
    TempHome home;
    TestProject project = write_test_project(Json::array());
    DesktopHarness harness;
};

TEST_F(AgentStreamCommands, SubscribingAgainToOneProjectLeavesOneSubscriptionAndStopsTheFirst) {
    const Json first = harness.call(subscribe_command(project.id, 1));
    ASSERT_TRUE(first.contains("ok")) << first;
    EXPECT_EQ(first["ok"]["schemaVersion"], 1);
    const Json snapshot = channel_message(harness, 1, [](const Json& m) { return m["type"] == "snapshot"; });
    EXPECT_EQ(snapshot["cursor"], 0u);
    EXPECT_EQ(snapshot["resyncRequired"], false);

    const Json second = harness.call(subscribe_command(project.id, 2));
    ASSERT_TRUE(second.contains("ok")) << second;
    const Json records = inspect_subscriptions();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (Json{{"id", second["ok"]["subscriptionId"]}, {"window", "main"}, {"projectId", project.id}}));

    // Written after the second subscribe, so only channel 2 may report it; its cursor follows the
    // snapshot's 0.
    const Json job = finished_job(project.id);
    EXPECT_EQ(job_message(harness, 2, job)["cursor"], 1u);
    int status = -1;
    const std::vector<Json> lines = harness.finish(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(channel_messages(lines, 1), std::vector<Json>{snapshot});
}

TEST_F(AgentStreamCommands, ASeventeenthProjectOfTheWindowIsRefused) {
    // Each round needs a new project, because subscribing again to the same one would replace its
    // entry and the count would stay at 1.
    for (int channel = 1; channel <= 16; ++channel) {
        const TestProject other = write_test_project(Json::array());
        ASSERT_TRUE(harness.call(subscribe_command(other.id, channel)).contains("ok"));
    }
    EXPECT_EQ(harness.call(subscribe_command(project.id, 17))["error"], "此窗口订阅过多，请先取消旧订阅");
    EXPECT_EQ(inspect_subscriptions().size(), 16u);
}

TEST_F(AgentStreamCommands, OnlyTheSubscribingWindowUnsubscribes) {
    const std::string id = harness.call(subscribe_command(project.id, 1))["ok"]["subscriptionId"];
    // An unknown id is answered with a null result, not an error. The 2 is the harness's own count
    // of requests, the subscribe being 1.
    EXPECT_EQ(harness.call(unsubscribe_command("no-such-subscription")), (Json{{"id", 2}, {"ok", nullptr}}));
    EXPECT_EQ(harness.call(unsubscribe_command(id, "settings"))["error"], "订阅不属于此窗口");
    // It keeps delivering.
    EXPECT_EQ(job_message(harness, 1, finished_job(project.id))["cursor"], 1u);

    // An unknown id gets this same null, so the empty list below is what shows the removal.
    EXPECT_EQ(harness.call(unsubscribe_command(id))["ok"], nullptr);
    EXPECT_TRUE(inspect_subscriptions().empty());
}

TEST_F(AgentStreamCommands, AFailedSubscribeIsTheCommandsRejection) {
    // The first send fails: no page of that window listens.
    EXPECT_EQ(harness.call(subscribe_command(project.id, 1, "settings"))["error"], "订阅通道已关闭");
    EXPECT_TRUE(inspect_subscriptions().empty());
}

}  // namespace
}  // namespace vantrel::testing
