/*
 * Follows an event through append_agent_stream_event: a line in events.jsonl, a change to the
 * state in memory, an entry in the recent events and a message to receivers. The line and the
 * memory must agree, so a failed write or flush has to leave them as they were, with the cursor
 * free for the next event. After enough events or bytes the state moves to snapshot.json and the
 * log is emptied. Several tests reopen the folder to see what a later owner would read.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>

#include "agent/agent_stream_store.h"
#include "agent/stream_log_file.h"
#include "base/files.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::agent {
namespace {
namespace fs = std::filesystem;
using testing::read_text;

Json agent_payload(const char* stage, const char* request = "r1") {
    return Json{{"requestId", request}, {"stage", stage}};
}

// Counts the log's flushes, and fails the ones it is told to.
class FlushCounter {
public:
    FlushCounter() {
        // The hook takes the place of the real flush, so it has to call sync_file itself. It holds
        // this object's address, which is why the destructor must take it off again.
        set_stream_log_flush_hook([this](int fd) -> Result<void> {
            ++count;
            if (fail_next) {
                // Fails one flush and then works again, so a test can append successfully right
                // after the failure.
                fail_next = false;
                return Error("flush failed");
            }
            return sync_file(fd);
        });
    }
    ~FlushCounter() { set_stream_log_flush_hook({}); }
    int count = 0;
    bool fail_next = false;
};

class StreamAppending : public ::testing::Test {
protected:
    std::unique_ptr<AgentStreamStore> open() { return MUST(open_agent_stream(folder)); }
    std::size_t log_size() const { return fs::file_size(folder / "events.jsonl"); }
    // Reads the file and not the store's memory, so it shows what the last compaction wrote.
    Json snapshot() const { return MUST(read_json_file(folder / "snapshot.json")); }

    testing::TempDir dir;
    fs::path folder = dir.path() / "ui-stream";
};

TEST_F(StreamAppending, WritesTheEventAsOneCompactLineAndHandsItToReceivers) {
    auto store = open();
    auto receiver = store->broadcaster.subscribe();
    const Json event = MUST(append_agent_stream_event(*store, "agent", agent_payload("running")));
    const std::string line = R"({"schemaVersion":1,"cursor":1,"type":"agent","payload":{"requestId":"r1","stage":"running"}})";
    EXPECT_EQ(to_compact_json(event), line);
    EXPECT_EQ(read_text(folder / "events.jsonl"), line + "\n");
    // The log's size counts the newline, while the size kept with a recent event below does not.
    EXPECT_EQ(store->log_bytes, line.size() + 1);
    EXPECT_EQ(store->pending_events, 1u);
    ASSERT_EQ(store->recent_events.size(), 1u);
    EXPECT_EQ(store->recent_events[0].bytes, line.size());
    EXPECT_EQ(store->state.runs.size(), 1u);
    const auto received = receiver.try_receive();
    ASSERT_TRUE(std::holds_alternative<Json>(received));
    EXPECT_EQ(to_compact_json(std::get<Json>(received)), line);
}

TEST_F(StreamAppending, The256thAppendSinceACompactionCompactsAndReceiversGoOn) {
    auto store = open();
    auto receiver = store->broadcaster.subscribe();
    for (int i = 1; i <= 255; ++i) MUST(append_agent_stream_event(*store, "note", Json::object()));
    EXPECT_EQ(store->pending_events, 255u);
    // The opening wrote this snapshot at cursor 0; 255 appends have not touched it.
    EXPECT_EQ(snapshot()["cursor"], 0u);
    EXPECT_GT(log_size(), 0u);
    MUST(append_agent_stream_event(*store, "note", Json::object()));
    EXPECT_EQ(store->pending_events, 0u);
    EXPECT_EQ(store->log_bytes, 0u);
    EXPECT_TRUE(store->recent_events.empty());
    EXPECT_EQ(log_size(), 0u);
    EXPECT_EQ(snapshot()["cursor"], 256u);
    MUST(append_agent_stream_event(*store, "note", Json::object()));
    // 257 sent to a receiver with room for 128: it lagged, then reads on.
    EXPECT_TRUE(std::holds_alternative<BroadcastLagged>(receiver.try_receive()));
    // Reading goes on until the receiver has nothing left. Ending at 257 shows that the compaction
    // neither closed the channel nor restarted the cursors.
    std::uint64_t last = 0;
    for (auto r = receiver.try_receive(); std::holds_alternative<Json>(r); r = receiver.try_receive()) {
        last = std::get<Json>(r)["cursor"].get<std::uint64_t>();
    }
    EXPECT_EQ(last, 257u);
}

TEST_F(StreamAppending, ALogOf8MiBCompacts) {
    auto store = open();
    // The text alone is as long as the log may grow, so a single event with its JSON around it
    // passes the limit.
    const Json big = {{"text", std::string(kMaxLogBytes, 'x')}};
    MUST(append_agent_stream_event(*store, "note", big));
    EXPECT_EQ(store->pending_events, 0u);
    EXPECT_EQ(log_size(), 0u);
    EXPECT_EQ(snapshot()["cursor"], 1u);
}

TEST_F(StreamAppending, OnlyTheEndOfARequestIsFlushed) {
    auto store = open();
    const FlushCounter flushes;
    // The last two cases differ in one key: "error" under status is not flushed, under stage it
    // is. The stage decides, whatever the event's type.
    const struct {
        std::string type;
        Json payload;
        int flushed;
    } cases[] = {
        {"agent", agent_payload("starting"), 0}, {"agent", agent_payload("reply"), 0},
        {"agent", agent_payload("thought"), 0},  {"agent", agent_payload("complete"), 1},
        {"agent", agent_payload("cancelled"), 1}, {"agent", agent_payload("error"), 1},
        {"job", Json{{"id", "j"}, {"status", "error"}}, 0}, {"job", Json{{"id", "j"}, {"stage", "error"}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_compact_json(c.payload));
        const int before = flushes.count;
        MUST(append_agent_stream_event(*store, c.type, c.payload));
        EXPECT_EQ(flushes.count - before, c.flushed);
    }
}

TEST_F(StreamAppending, AFailedFlushTakesTheLineBackSoTheNextEventGetsItsCursor) {
    auto store = open();
    FlushCounter flushes;
    MUST(append_agent_stream_event(*store, "agent", agent_payload("reply")));
    // Subscribed after the first event, so it must still be empty when the second one fails.
    auto receiver = store->broadcaster.subscribe();
    const std::size_t before = log_size();
    // Set only now because "reply" is not flushed; the "complete" below is the first append to
    // reach the hook.
    flushes.fail_next = true;
    const auto failed = append_agent_stream_event(*store, "agent", agent_payload("complete"));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "flush failed");
    EXPECT_EQ(log_size(), before);
    EXPECT_EQ(store->state.cursor, 1u);
    // Still running: the failed "complete" must not reach the state, or memory would be ahead of
    // the log.
    EXPECT_EQ(store->state.runs[0]["status"], "running");
    EXPECT_EQ(store->recent_events.size(), 1u);
    EXPECT_EQ(store->pending_events, 1u);
    EXPECT_TRUE(std::holds_alternative<BroadcastEmpty>(receiver.try_receive()));

    EXPECT_EQ(MUST(append_agent_stream_event(*store, "agent", agent_payload("error")))["cursor"], 2u);
    // The old store has to go first. Assigning open() directly would try to open the folder while
    // this store still holds its lock.
    store.reset();
    store = open();
    EXPECT_EQ(store->state.cursor, 2u);
    EXPECT_EQ(store->state.runs[0]["status"], "error");
}

// A file size limit makes the kernel write part of the line and refuse the rest.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write return an error instead.
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        // The hard limit stays as it was, since an unprivileged process could not raise it again
        // in the destructor.
        const rlimit limit{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
};

TEST_F(StreamAppending, AShortWriteLeavesNoPartOfTheLine) {
    auto store = open();
    MUST(append_agent_stream_event(*store, "agent", agent_payload("reply")));
    const std::size_t before = log_size();
    {
        // Leaves room for 10 more bytes, far less than the line. The limit covers the whole
        // process, so it is lifted before the next append.
        const FileSizeLimit limit(before + 10);
        const auto failed = append_agent_stream_event(*store, "agent", agent_payload("running"));
        ASSERT_FALSE(failed.ok());
    }
    EXPECT_EQ(log_size(), before);
    EXPECT_EQ(store->state.cursor, 1u);
    EXPECT_EQ(store->log_bytes, before);
    MUST(append_agent_stream_event(*store, "agent", agent_payload("complete")));
    store.reset();
    store = open();
    // If the 10 bytes had stayed, the next line would be joined to them, the replay would stop
    // there and the cursor would be 1.
    EXPECT_EQ(store->state.cursor, 2u);
    EXPECT_EQ(store->state.runs[0]["status"], "complete");
}

TEST(RecentEvents, KeepAtMost256EventsAnd8MiBDroppingTheOldest) {
    testing::TempDir dir;
    auto store = MUST(open_agent_stream(dir.path() / "ui-stream"));
    // Calls the recording step directly, so no compaction clears the list. Of 300 events the first
    // 44 are dropped and 45 becomes the oldest.
    for (std::uint64_t cursor = 1; cursor <= 300; ++cursor) record_recent_event(*store, Json{{"cursor", cursor}});
    ASSERT_EQ(store->recent_events.size(), 256u);
    EXPECT_EQ(store->recent_events.front().event["cursor"], 45u);

    const Json big = {{"text", std::string(3'000'000, 'x')}};
    // Each is 3,000,011 bytes with its JSON. Two make 6,000,022 and fit in 8,388,608; three make
    // 9,000,033 and do not.
    const std::size_t big_bytes = to_compact_json(big).size();
    for (int i = 0; i < 3; ++i) record_recent_event(*store, big);
    // Three big ones exceed 8 MiB with anything before them: two stay.
    EXPECT_EQ(store->recent_events.size(), 2u);
    EXPECT_EQ(store->recent_bytes, 2 * big_bytes);
}

}  // namespace
}  // namespace vantrel::agent
