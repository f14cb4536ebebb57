/*
 * Checks how windows subscribe to a project's agent stream: agent_subscribe sends a first message,
 * a replay or a snapshot, and a forwarder then passes on live events as they are appended. The
 * tests append through the stream registry and read back what a recording channel received, using
 * cursors to prove order and completeness. Others follow the end of a subscription, by
 * replacement, unsubscribing, a closed window or a refusing channel, and see the forwarder's end
 * in the release of its channel. Subscriptions are listed for the whole process, so counts are
 * taken per window label.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent/agent_stream_registry.h"
#include "agent/agent_subscription_registry.h"
#include "agent/agent_subscriptions.h"
#include "base/json_fields.h"
#include "base/uuid.h"
#include "store/data_directory.h"
#include "store/project_document.h"
#include "tests/support/agent/stream_subscriber_doubles.h"
#include "tests/support/child_lock.h"
#include "tests/support/poll_until.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::agent {
namespace {

namespace fs = std::filesystem;
using testing::RecordingStreamChannel;
using testing::TestSubscriberWindow;

Json reply_event() { return Json{{"requestId", "r1"}, {"stage", "reply"}, {"delta", "."}}; }

// Keeps the order of the messages and removes no duplicates, so comparing with range also catches
// events that are swapped or repeated.
std::vector<std::uint64_t> cursors_of(const Json& events) {
    std::vector<std::uint64_t> cursors;
    for (const Json& event : events) cursors.push_back(event["cursor"]);
    return cursors;
}

// Both ends are included: range(11, 15) is 11, 12, 13, 14, 15. A first above last gives an empty
// list.
std::vector<std::uint64_t> range(std::uint64_t first, std::uint64_t last) {
    std::vector<std::uint64_t> values;
    for (std::uint64_t value = first; value <= last; ++value) values.push_back(value);
    return values;
}

// The comparison adds 1 for a matching label and 0 otherwise. Subscriptions of other windows are
// in the same list and must not count.
std::size_t subscriptions_of(const std::string& window_label) {
    std::size_t count = 0;
    for (const SubscriptionSummary& summary : list_agent_subscriptions()) count += summary.window_label == window_label;
    return count;
}

class Subscriptions : public ::testing::Test {
protected:
    fs::path ui_stream() const { return project.folder / ".vantrel" / "agent" / "ui-stream"; }

    void append(const std::string& project_id, int count) {
        for (int i = 0; i < count; ++i)
            MUST(with_agent_stream(project_id, [](AgentStreamStore& store) {
                return append_agent_stream_event(store, "agent", reply_event());
            }));
    }
    void append(int count) { append(project.id, count); }

    // Five events left by an earlier owner, then ten of this one: the store
    // stands at 15 and replays after any cursor from 6 on.
    void prepare_store_at_15() {
        {
            // Opened directly, not through the registry, and destroyed at the end of this block.
            // The ten appends that follow therefore reach a second opening of the same folder,
            // which starts after cursor 5.
            auto earlier = MUST(open_agent_stream(ui_stream()));
            for (int i = 0; i < 5; ++i) MUST(append_agent_stream_event(*earlier, "agent", reply_event()));
        }
        append(10);
    }

    // Waits for the asynchronous subscribe to finish, so a caller may look at the channel straight
    // away. A null window stands for the fixture's "main" one and an empty project id for the
    // fixture's project.
    Result<Json> subscribe(const std::shared_ptr<RecordingStreamChannel>& channel,
                           std::optional<std::uint64_t> after_cursor = std::nullopt,
                           std::shared_ptr<TestSubscriberWindow> from = nullptr, std::string project_id = {}) {
        return block_on(agent_subscribe({.window = from ? from : window,
                                         .project_id = project_id.empty() ? project.id : project_id,
                                         .after_cursor = after_cursor,
                                         .channel = channel}));
    }

    std::string subscribed(const std::shared_ptr<RecordingStreamChannel>& channel,
                           std::optional<std::uint64_t> after_cursor = std::nullopt) {
        const Json answer = MUST(subscribe(channel, after_cursor));
        return answer["subscriptionId"];
    }

    testing::TempHome home;
    testing::TestProject project = testing::write_test_project(Json::array());
    std::shared_ptr<TestSubscriberWindow> window = std::make_shared<TestSubscriberWindow>("main");
};

TEST_F(Subscriptions, TheFirstAnswerFollowsTheCursorAndLiveEventsFollowIt) {
    prepare_store_at_15();
    // The test reads replayed for a "replay" answer only, and resync for a "snapshot" answer only.
    struct Case {
        std::optional<std::uint64_t> after;
        const char* type;
        std::vector<std::uint64_t> replayed;
        bool resync;
    };
    // With the store at 15 and this opening begun after 5, a cursor of 10 yields events 11 to 15.
    // A cursor of 15 is up to date and still yields a replay, an empty one. 6 is the oldest cursor
    // that is replayed; 5 already gets a snapshot.
    const std::vector<Case> cases = {
        {10, "replay", range(11, 15), false},
        {15, "replay", {}, false},
        {std::nullopt, "snapshot", {}, false},
        {6, "replay", range(7, 15), false},
        {5, "snapshot", {}, true},   // older than this opening
        {99, "snapshot", {}, true},  // beyond the store
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after ? std::to_string(*c.after) : "none");
        auto channel = std::make_shared<RecordingStreamChannel>();
        const Json answer = MUST(subscribe(channel, c.after));
        // Comparing the whole text also fails on an additional field or a changed field order.
        EXPECT_EQ(to_compact_json(answer),
                  R"({"subscriptionId":")" + answer["subscriptionId"].get<std::string>() + R"(","schemaVersion":1})");
        // Read without waiting: the first message has to be in the channel by the time subscribe
        // returns.
        const std::vector<Json> sent = channel->messages();
        ASSERT_FALSE(sent.empty());
        const Json& first = sent.front();
        EXPECT_EQ(first["schemaVersion"], 1);
        EXPECT_EQ(first["type"], c.type) << first;
        EXPECT_EQ(first["cursor"], 15u);
        if (std::string(c.type) == "replay") {
            EXPECT_EQ(cursors_of(first["events"]), c.replayed);
        } else {
            // Resync is set where a cursor was given but could not be served. A subscriber that
            // gave none lost nothing, so its snapshot says false.
            EXPECT_EQ(first["resyncRequired"], c.resync);
            EXPECT_EQ(first["snapshot"]["cursor"], 15u);
        }
    }
    // The last subscription goes on with what is appended next.
    auto channel = std::make_shared<RecordingStreamChannel>();
    subscribed(channel, 10);
    append(2);
    ASSERT_TRUE(channel->wait_for_cursor(17));
    const std::vector<Json> sent = channel->messages();
    // One replay with events 11 to 15, then 16 and 17 as a message each.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(cursors_of(Json(std::vector<Json>(sent.begin() + 1, sent.end()))), range(16, 17));
    EXPECT_EQ(sent[1]["type"], "agent");
    EXPECT_EQ(sent[1]["payload"], reply_event());
}

TEST_F(Subscriptions, NoEventIsLostOrDoubledWhileAnotherThreadAppendsDuringTheSubscribe) {
    prepare_store_at_15();
    auto channel = std::make_shared<RecordingStreamChannel>();
    constexpr std::uint64_t last = 115;  // fewer than the broadcaster's room: no lag
    // Started before the subscribe, so its 100 events fall partly before and partly after the
    // first message, at a point that differs from run to run. The checks must hold wherever that
    // point lies.
    std::thread appender([&] { append(static_cast<int>(last - 15)); });
    subscribed(channel, 10);
    appender.join();
    ASSERT_TRUE(channel->wait_for_cursor(last));

    const std::vector<Json> sent = channel->messages();
    ASSERT_EQ(sent.front()["type"], "replay");
    std::vector<std::uint64_t> seen = cursors_of(sent.front()["events"]);
    // A replay's cursor is that of its last event. The list cannot be empty here, since 11 to 15
    // were stored before the thread began.
    EXPECT_EQ(sent.front()["cursor"], seen.back());
    for (std::size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i]["type"], "agent");
        seen.push_back(sent[i]["cursor"]);
    }
    // Replay and live events together must form one unbroken run from 11 to 115. A gap would be a
    // lost event, a repeated cursor one delivered by both ways.
    EXPECT_EQ(seen, range(11, last));
}

// Held while it sends event 1, the subscriber misses what falls out of the
// broadcaster's 128 places.
TEST_F(Subscriptions, ASubscriberThatLagsGetsOneResyncSnapshotAndDropsWhatItCovers) {
    // The two sides of the limit: 128 waiting events just fit, 129 push one out.
    for (const int behind : {128, 129}) {
        SCOPED_TRACE(behind);
        // A new project for each round, so cursors start from 0 again.
        const testing::TestProject lagging = testing::write_test_project(Json::array());
        auto channel = std::make_shared<RecordingStreamChannel>();
        MUST(subscribe(channel, std::nullopt, nullptr, lagging.id));
        channel->hold();
        append(lagging.id, 1);
        // Event 1 must have reached the blocked send before more are appended. Otherwise it could
        // still take one of the 128 places and shift the limit by one.
        ASSERT_TRUE(channel->wait_until_held_send());
        append(lagging.id, behind);
        channel->release();
        // Event behind + 1 is the last one appended while held, or the
        // resync snapshot's cursor.
        ASSERT_TRUE(channel->wait_for_cursor(behind + 1));
        // Appended only after the wait above. Any sooner, the resync snapshot could already cover
        // this event, which would then be dropped instead of arriving as a live one.
        const std::uint64_t after = behind + 2;
        append(lagging.id, 1);
        ASSERT_TRUE(channel->wait_for_cursor(after));

        const std::vector<Json> sent = channel->messages();
        std::vector<std::string> types;
        std::vector<std::uint64_t> cursors;
        for (const Json& message : sent) {
            types.push_back(message["type"]);
            cursors.push_back(message["cursor"]);
        }
        if (behind == 128) {
            // 131 messages: the first snapshot, event 1, the 128 events that waited and the last
            // one. The snapshot's cursor is 0, so the comparison starts at the second message and
            // expects 1 to 130.
            EXPECT_EQ(sent.size(), 131u);
            EXPECT_EQ(std::vector<std::uint64_t>(cursors.begin() + 1, cursors.end()), range(1, after));
        } else {
            // Events 2 to 130 were appended while the send was held, and event 2 fell out. The
            // snapshot taken at 130 covers 3 to 130 as well, so these are not sent, and event 131
            // follows it.
            EXPECT_EQ(types, (std::vector<std::string>{"snapshot", "agent", "snapshot", "agent"}));
            EXPECT_EQ(cursors, (std::vector<std::uint64_t>{0, 1, after - 1, after}));
            EXPECT_EQ(sent[2]["resyncRequired"], true);
            EXPECT_EQ(sent[2]["snapshot"]["cursor"], after - 1);
        }
    }
}

TEST_F(Subscriptions, AWindowHoldsAtMostSixteenProjects) {
    std::vector<testing::TestProject> projects;
    // One more than the limit: projects 0 to 15 fill the window and project 16 is the one refused.
    for (int i = 0; i < 17; ++i) projects.push_back(testing::write_test_project(Json::array()));
    for (int i = 0; i < 16; ++i) MUST(subscribe(std::make_shared<RecordingStreamChannel>(), std::nullopt, nullptr, projects[i].id));

    auto refused_channel = std::make_shared<RecordingStreamChannel>();
    const auto refused = subscribe(refused_channel, std::nullopt, nullptr, projects[16].id);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), kTooManySubscriptionsMessage);
    // A refusal must come before anything is sent, so that the caller never sees a snapshot of a
    // subscription it did not get.
    EXPECT_TRUE(refused_channel->messages().empty());
    EXPECT_EQ(subscriptions_of("main"), 16u);
    // Subscribing again to one of them replaces it; another window has room.
    MUST(subscribe(std::make_shared<RecordingStreamChannel>(), std::nullopt, nullptr, projects[3].id));
    EXPECT_EQ(subscriptions_of("main"), 16u);
    MUST(subscribe(std::make_shared<RecordingStreamChannel>(), std::nullopt,
                   std::make_shared<TestSubscriberWindow>("other"), projects[16].id));
    EXPECT_EQ(subscriptions_of("other"), 1u);
}

TEST_F(Subscriptions, ASecondSubscriptionOfTheWindowToTheProjectEndsTheFirstForwarder) {
    auto first = std::make_shared<RecordingStreamChannel>();
    const std::string first_id = subscribed(first);
    // Watches the channel without owning it: once the test drops its own reference, what keeps it
    // alive is the forwarder.
    std::weak_ptr<RecordingStreamChannel> first_alive = first;
    auto second = std::make_shared<RecordingStreamChannel>();
    const std::string second_id = subscribed(second);
    // The first forwarder let go of its channel as it ended.
    auto first_messages = first->messages();
    // Must come before the poll, since the test's own reference would keep the weak pointer from
    // expiring. The messages were copied first because the channel is gone afterwards.
    first.reset();
    EXPECT_TRUE(testing::poll_until([&] { return first_alive.expired(); }));
    const auto records = list_agent_subscriptions();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, second_id);
    EXPECT_NE(first_id, second_id);
    // Just the snapshot that answered the first subscribe; being replaced sends no farewell
    // message.
    EXPECT_EQ(first_messages.size(), 1u);
    append(1);
    EXPECT_TRUE(second->wait_for_cursor(1));
}

TEST_F(Subscriptions, ASubscriptionEndsByItselfWhenItsWindowClosesOrItsChannelRefuses) {
    // Each round uses a window label of its own, so the count at its end cannot include the other
    // round's subscription.
    for (const bool close_window : {true, false}) {
        SCOPED_TRACE(close_window ? "window closed" : "channel refuses");
        auto channel = std::make_shared<RecordingStreamChannel>();
        auto from = std::make_shared<TestSubscriberWindow>(close_window ? "closing" : "refusing");
        MUST(subscribe(channel, std::nullopt, from));
        ASSERT_EQ(subscriptions_of(from->label()), 1u);
        std::weak_ptr<RecordingStreamChannel> alive = channel;
        if (close_window) {
            from->close();  // noticed at the next tick
        } else {
            // A refusal shows when something is sent, so this round appends an event. The closed
            // window needs none.
            channel->refuse();
            append(1);
        }
        channel.reset();
        EXPECT_TRUE(testing::poll_until([&] { return alive.expired(); }, std::chrono::seconds(5)));
        // The entry has to leave the list as well, with no agent_unsubscribe call; it is checked
        // once the channel has been released.
        EXPECT_EQ(subscriptions_of(from->label()), 0u);
    }
}

TEST_F(Subscriptions, OnlyTheSubscribingWindowMayUnsubscribe) {
    auto channel = std::make_shared<RecordingStreamChannel>();
    const std::string id = subscribed(channel);
    // An id nobody holds is accepted as already unsubscribed, unlike an existing id that belongs
    // to another window.
    MUST(agent_unsubscribe("main", new_uuid_v4()));

    const auto foreign = agent_unsubscribe("other", id);
    ASSERT_FALSE(foreign.ok());
    EXPECT_EQ(foreign.error().message(), kForeignSubscriptionMessage);
    // The refused call must leave the subscription working, so an event still has to arrive.
    append(1);
    EXPECT_TRUE(channel->wait_for_cursor(1));

    std::weak_ptr<RecordingStreamChannel> alive = channel;
    channel.reset();
    MUST(agent_unsubscribe("main", id));
    // The entry is gone when agent_unsubscribe returns, so no polling is needed here. The
    // forwarder may take a little longer to end and let go of the channel.
    EXPECT_EQ(subscriptions_of("main"), 0u);
    EXPECT_TRUE(testing::poll_until([&] { return alive.expired(); }));
    MUST(agent_unsubscribe("main", id));  // twice is no error
}

TEST_F(Subscriptions, AFailingPeriodicJobSyncIsSentAsAStreamErrorAndTheSubscriptionGoesOn) {
    auto channel = std::make_shared<RecordingStreamChannel>();
    subscribed(channel);
    // A file where the jobs folder was, swapped in at once (a tick would
    // make the folder again in between): every job listing fails.
    const fs::path jobs = store::resolve_data_directory() / "jobs";
    // RENAME_EXCHANGE needs both names to exist and to lie on one file system, hence a real file
    // inside the temporary home.
    const fs::path file = home.root() / "not-a-folder";
    testing::write_text(file, "");
    ASSERT_EQ(::renameat2(AT_FDCWD, jobs.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE), 0);
    // Nothing is appended while the folder is swapped out, so the error can only come from the
    // periodic sync.
    ASSERT_TRUE(channel->wait_for([](const std::vector<Json>& sent) {
        return std::any_of(sent.begin(), sent.end(), [](const Json& m) { return m["type"] == "stream_error"; });
    }));
    // The same exchange a second time puts the folder back, so that the event below is appended
    // under normal conditions.
    ASSERT_EQ(::renameat2(AT_FDCWD, jobs.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE), 0);
    append(1);
    EXPECT_TRUE(channel->wait_for_cursor(1));
    EXPECT_EQ(subscriptions_of("main"), 1u);
    // Several ticks may fail before the folder is back, so the number of errors is left open and
    // each one found is checked.
    for (const Json& message : channel->messages()) {
        if (message["type"] != "stream_error") continue;
        // rfind with position 0 matches at the start only, which makes this a prefix test. The
        // message text after the prefix depends on the system error and just has to be non-empty.
        EXPECT_EQ(to_compact_json(message).rfind(R"({"schemaVersion":1,"type":"stream_error","message":")", 0), 0u);
        EXPECT_FALSE(message["message"].get<std::string>().empty());
    }
}

TEST_F(Subscriptions, AFailedSubscribeRegistersNothing) {
    const std::string missing = new_uuid_v4();
    // Taken from the store itself, so the test shows that subscribe passes the store's error on
    // unchanged without repeating its wording.
    const std::string missing_text = store::read_project_document(missing).error().message();
    auto refusing = std::make_shared<RecordingStreamChannel>();
    refusing->refuse();
    const testing::TestProject owned = testing::write_test_project(Json::array());
    const fs::path owned_stream = owned.folder / ".vantrel" / "agent" / "ui-stream";
    fs::create_directories(owned_stream);
    testing::LockHeldByOtherProcess owner(owned_stream / "owner.lock");

    // The cases fail at successive stages: the project cannot be read, its store cannot be opened,
    // and the store opens but the first message cannot be sent. The last one matters most, as the
    // subscribe has got furthest by then.
    const struct {
        const char* name;
        std::string project_id;
        std::shared_ptr<RecordingStreamChannel> channel;
        std::string message;
    } cases[] = {
        {"missing project", missing, std::make_shared<RecordingStreamChannel>(), missing_text},
        {"store owned elsewhere", owned.id, std::make_shared<RecordingStreamChannel>(), std::string(kOwnerBusyMessage)},
        {"first send refused", project.id, refusing, "channel closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = subscribe(c.channel, std::nullopt, nullptr, c.project_id);
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().message(), c.message);
        EXPECT_TRUE(list_agent_subscriptions().empty());
    }
}

}  // namespace
}  // namespace vantrel::agent
