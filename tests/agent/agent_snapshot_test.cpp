/*
 * Checks how snapshot_or_replay chooses between sending the events after a cursor and sending the
 * whole state. The tests fill a store through append_events, then ask it with cursors on both
 * sides of each limit. A replay needs a cursor that belongs to the current opening, is not beyond
 * the store, and whose following events are still in memory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "agent/agent_snapshot.h"
#include "agent/agent_stream_store.h"
#include "tests/support/temp_home.h"

namespace vantrel::agent {
namespace {

// The events share one request, so they fold into a single run however many are appended.
void append_events(AgentStreamStore& store, int count) {
    for (int i = 0; i < count; ++i) MUST(append_agent_stream_event(store, "agent", Json{{"requestId", "r1"}, {"stage", "reply"}}));
}

std::vector<std::uint64_t> replayed_cursors(const Json& answer) {
    std::vector<std::uint64_t> cursors;
    for (const Json& event : answer["events"]) cursors.push_back(event["cursor"]);
    return cursors;
}

TEST(AgentSnapshot, AReplayServesOnlyCursorsThisOpeningStillHolds) {
    testing::TempDir dir;
    const auto folder = dir.path() / "ui-stream";
    // The temporary store is destroyed at the end of this statement, which frees the owner lock;
    // the opening below would otherwise be refused.
    append_events(*MUST(open_agent_stream(folder)), 3);
    // Reopened at cursor 3: cursors from 4 on are this opening's.
    auto store = MUST(open_agent_stream(folder));
    append_events(*store, 12);
    ASSERT_EQ(store->state.cursor, 15u);

    struct Case {
        std::optional<std::uint64_t> after;
        const char* type;
        std::vector<std::uint64_t> replayed;
        bool resync;
    };
    // Cursor 4 is the lowest that replays. Cursor 3 is refused although events 4 to 15 are in
    // memory, because it was handed out before the reopening. No cursor at all gets a snapshot
    // without a resync, as that caller has nothing to lose.
    const std::vector<Case> cases = {
        {std::nullopt, "snapshot", {}, false},
        {10, "replay", {11, 12, 13, 14, 15}, false},
        {15, "replay", {}, false},
        {4, "replay", {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, false},
        {3, "snapshot", {}, true},   // before this opening
        {0, "snapshot", {}, true},
        {16, "snapshot", {}, true},  // beyond the store
        {UINT64_MAX, "snapshot", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after ? std::to_string(*c.after) : "none");
        const Json answer = snapshot_or_replay(*store, c.after);
        EXPECT_EQ(answer["schemaVersion"], 1);
        EXPECT_EQ(answer["type"], c.type);
        EXPECT_EQ(answer["cursor"], 15u);
        if (std::string(c.type) == "replay") {
            EXPECT_EQ(replayed_cursors(answer), c.replayed);
        } else {
            EXPECT_EQ(answer["resyncRequired"], c.resync);
            EXPECT_EQ(answer["snapshot"]["cursor"], 15u);
            EXPECT_EQ(answer["snapshot"]["runs"].size(), 1u);
        }
    }
}

TEST(AgentSnapshot, CursorsOlderThanTheRecentEventsGetASnapshot) {
    testing::TempDir dir;
    auto store = MUST(open_agent_stream(dir.path() / "ui-stream"));
    // With a limit of 256 this appends 276 events. The 256th compacts and clears the recent ones,
    // leaving 257 to 276, so event 11 is gone.
    append_events(*store, static_cast<int>(kMaxRecentEvents) + 20);
    const Json old = snapshot_or_replay(*store, 10);
    EXPECT_EQ(old["type"], "snapshot");
    EXPECT_EQ(old["resyncRequired"], true);
    const std::uint64_t last = store->state.cursor;
    EXPECT_EQ(replayed_cursors(snapshot_or_replay(*store, last - 2)), (std::vector<std::uint64_t>{last - 1, last}));
}

}  // namespace
}  // namespace vantrel::agent
