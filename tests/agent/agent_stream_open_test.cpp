/*
 * Checks what open_agent_stream makes of the files it finds. An opening takes the owner lock,
 * clears temporary snapshots, loads snapshot.json, applies the log's later events, ends what was
 * left running, then writes a new snapshot and empties the log. The tests write those files by
 * hand in the state a stopped program could leave, open the store and compare both memory and
 * disk. A store must be destroyed before its folder can be opened again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "agent/agent_stream_store.h"
#include "base/files.h"
#include "base/locks.h"
#include "base/uuid.h"
#include "tests/support/child_lock.h"
#include "tests/support/killed_child.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::agent {
namespace {
namespace fs = std::filesystem;
using testing::read_text;
using testing::write_text;

// The extra text goes inside the payload right after the id, so it must bring its own leading
// comma. It is not checked, which lets a test build broken lines.
std::string job_line(std::uint64_t cursor, const std::string& extra = "") {
    return R"({"schemaVersion":1,"cursor":)" + std::to_string(cursor) + R"(,"type":"job","payload":{"id":"job-)" +
           std::to_string(cursor) + "\"" + extra + "}}";
}

fs::perms permissions_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

class StreamOpening : public ::testing::Test {
protected:
    std::unique_ptr<AgentStreamStore> open() { return MUST(open_agent_stream(folder)); }
    Json snapshot() const { return MUST(read_json_file(folder / "snapshot.json")); }

    testing::TempDir dir;
    // Neither of the two levels exists yet, so the first opening has to create the parent as well.
    fs::path folder = dir.path() / "agent" / "ui-stream";
};

TEST_F(StreamOpening, FirstUseMakesAPrivateFolderAndStartsAtCursorZero) {
    auto store = open();
    EXPECT_EQ(permissions_of(folder), fs::perms::owner_all);
    EXPECT_EQ(permissions_of(folder / "owner.lock"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(permissions_of(folder / "events.jsonl"), fs::perms::owner_read | fs::perms::owner_write);
    // A fresh store can replay from cursor 0. One that opens with earlier events starts its floor
    // one past its cursor, such as 46 after 45.
    EXPECT_EQ(store->replay_floor, 0u);
    EXPECT_EQ(to_compact_json(snapshot()), R"({"cursor":0,"runs":[],"jobs":{},"permissions":{}})");
    EXPECT_EQ(MUST(append_agent_stream_event(*store, "job", {{"id", "j"}}))["cursor"], 1u);
}

TEST_F(StreamOpening, AnExistingOpenFolderBecomesPrivate) {
    fs::create_directories(folder);
    // Set explicitly because the mode that create_directories gives depends on the umask.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    auto store = open();
    EXPECT_EQ(permissions_of(folder), fs::perms::owner_all);
}

TEST_F(StreamOpening, ReplaysOnlyTheEventsAfterTheSnapshotAndCompacts) {
    fs::create_directories(folder);
    // Has no runs or permissions: those fields may be absent, while a missing cursor is an error.
    write_text(folder / "snapshot.json", R"({"cursor":40,"jobs":{"job-40":{"id":"job-40","v":"snapshot"}}})");
    std::string log;
    // The log overlaps the snapshot, as it would if a program stopped after writing the snapshot
    // but before emptying the log. Events 38 to 40 are skipped and 41 to 45 applied; "v" tells
    // which source a job came from.
    for (std::uint64_t cursor = 38; cursor <= 45; ++cursor) log += job_line(cursor, R"(,"v":"log")") + "\n";
    write_text(folder / "events.jsonl", log);
    auto store = open();
    EXPECT_EQ(store->state.cursor, 45u);
    EXPECT_EQ(store->replay_floor, 46u);
    EXPECT_EQ(store->state.jobs.size(), 6u);  // 40 from the snapshot, 41 to 45 from the log
    EXPECT_EQ(store->state.jobs.at("job-40")["v"], "snapshot");
    EXPECT_FALSE(store->state.jobs.contains("job-39"));
    EXPECT_TRUE(store->recent_events.empty());
    EXPECT_EQ(read_text(folder / "events.jsonl"), "");
    EXPECT_EQ(snapshot()["cursor"], 45u);
    EXPECT_EQ(snapshot()["jobs"].size(), 6u);
}

TEST_F(StreamOpening, ADamagedLineEndsTheReplayAndTheOpeningSucceeds) {
    const std::string torn_character = "\xE4\xB8";  // the first two bytes of "中"
    // The first two break the JSON itself. The third has its quotes and braces in place and is
    // wrong only in its bytes, so checking the structure alone would let it through.
    const struct {
        const char* name;
        std::string last_line;
    } cases[] = {
        {"cut in the middle", job_line(3).substr(0, 30)},
        {"cut inside a character", job_line(3, R"(,"title":")" + torn_character)},
        {"cut inside a character at the end of a complete value", R"({"schemaVersion":1,"cursor":3,"type":"job","payload":{"id":")" + torn_character + R"("}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        // A line ending in "\r\n" reads like one ending in "\n".
        write_text(folder / "events.jsonl", job_line(1) + "\r\n" + job_line(2) + "\n" + c.last_line + "\n" + job_line(4) + "\n");
        auto store = open();
        EXPECT_EQ(store->state.cursor, 2u);
        EXPECT_EQ(store->state.jobs.size(), 2u);
        EXPECT_EQ(snapshot()["cursor"], 2u);
    }
}

TEST_F(StreamOpening, ARunLeftRunningIsInterruptedWithItsUnfinishedToolsAndPermissionsGo) {
    fs::create_directories(folder);
    // Run r1 has ended, so its pending tool stays untouched. Run r2 was running, so its two
    // unfinished tools change and the completed one does not. The entry that is not an object is
    // dropped and the unknown key is no error.
    write_text(folder / "snapshot.json", R"({"cursor":7,"runs":[)"
                                         R"({"requestId":"r1","status":"complete","tools":{"t":{"status":"pending"}}},)"
                                         R"({"requestId":"r2","status":"running","tools":{"a":{"status":"pending"},)"
                                         R"("b":{"status":"in_progress"},"c":{"status":"completed"}}},"not a run"],)"
                                         R"("permissions":{"p1":{"token":"p1","requestId":"r2"}},"extra":1})");
    auto store = open();
    ASSERT_EQ(store->state.runs.size(), 2u);
    EXPECT_EQ(to_compact_json(store->state.runs[0]["tools"]), R"({"t":{"status":"pending"}})");
    EXPECT_EQ(store->state.runs[1]["status"], "interrupted");
    EXPECT_EQ(to_compact_json(store->state.runs[1]["tools"]),
              R"({"a":{"status":"interrupted"},"b":{"status":"interrupted"},"c":{"status":"completed"}})");
    EXPECT_TRUE(store->state.permissions.empty());
    EXPECT_EQ(snapshot()["permissions"], Json::object());
}

TEST_F(StreamOpening, AnUndecodableSnapshotFailsTheOpeningAndStaysAsItWas) {
    // Where the message is null, just the failure is checked. Those cases are a repeated key and a
    // text cut short.
    const struct {
        const char* snapshot;
        const char* message;
    } cases[] = {
        {R"({"cursor":1,"cursor":2})", nullptr},
        {R"({"runs":[]})", "missing field `cursor`"},
        {R"({"cursor":-1})", "invalid type for cursor: expected u64"},
        {R"({"cursor":1,"jobs":[]})", "invalid type for jobs: expected a map"},
        {R"({"cursor":1,"runs":{}})", "invalid type for runs: expected a sequence"},
        {R"({"cursor":1)", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.snapshot);
        fs::create_directories(folder);
        write_text(folder / "snapshot.json", c.snapshot);
        auto opened = open_agent_stream(folder);
        ASSERT_FALSE(opened.ok());
        if (c.message != nullptr) {
            EXPECT_EQ(opened.error().message(), c.message);
        }
        // A failed opening must not compact, since that would replace the user's conversation with
        // an empty one.
        EXPECT_EQ(read_text(folder / "snapshot.json"), c.snapshot);
        // The failed opening closed the owner lock again.
        EXPECT_TRUE(MUST(FileLock::try_acquire(folder / "owner.lock")).has_value());
    }
}

TEST_F(StreamOpening, ASecondOpeningInTheSameProcessIsRefusedWhileTheFirstLives) {
    {
        auto store = open();
        // The lock has to belong to the opening and not to the process: a classic fcntl record
        // lock would let this second attempt in.
        auto second = open_agent_stream(folder);
        ASSERT_FALSE(second.ok());
        EXPECT_EQ(second.error().message(), kOwnerBusyMessage);
    }
    EXPECT_TRUE(open_agent_stream(folder).ok());
}

std::vector<std::string> names_in(const fs::path& folder) {
    // Sorted because a directory is listed in no fixed order.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A compaction killed before its rename leaves its temporary snapshot; the
// next owner removes such files, and only such files.
TEST_F(StreamOpening, TheOwnerRemovesTemporarySnapshotsLeftByAKilledWrite) {
    const std::string stray = "snapshot." + new_uuid_v4() + ".tmp";
    std::string upper = new_uuid_v4();
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::vector<std::string> kept{
        "snapshot." + upper + ".tmp",          // not the form this program writes
        "snapshot.not-a-uuid.tmp",             //
        "events." + new_uuid_v4() + ".tmp",    // not the snapshot's
        "snapshot." + new_uuid_v4() + ".json",  //
        "notes.tmp",
    };
    fs::create_directories(folder);
    // Cut off in the middle as a killed write would leave it; it is to be removed, not read.
    write_text(folder / stray, R"({"cursor":)");
    for (const std::string& name : kept) write_text(folder / name, "x");
    fs::create_directory(folder / ("snapshot." + new_uuid_v4() + ".tmp"));  // a folder is not a write's

    {
        // While another process owns the store, nothing is touched.
        testing::LockHeldByOtherProcess other(folder / "owner.lock");
        auto refused = open_agent_stream(folder);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().message(), kOwnerBusyMessage);
        // Removing strays before holding the lock could delete the snapshot another owner is just
        // writing.
        EXPECT_TRUE(fs::exists(folder / stray));
    }
    auto store = open();
    EXPECT_FALSE(fs::exists(folder / stray));
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
    // Five kept files and four others make 9. The count also covers the folder with a matching
    // name, which the loop above does not look at.
    EXPECT_EQ(names_in(folder).size(), kept.size() + 4) << "the kept, the folder, the lock, the snapshot, the log";
}

TEST_F(StreamOpening, NoTemporarySnapshotOutlivesAWriterKilledAtAnyMoment) {
    // Creates the store's files once and closes it, so that each child starts from an existing
    // store and finds the lock free.
    open().reset();
    for (int round = 0; round < 30; ++round) {
        // Filled by prepare in the child, so it stays null here and this process does not hold the
        // lock when it opens the store below.
        std::unique_ptr<AgentStreamStore> writer;  // the child's
        const auto prepare = [&] {
            auto opened = open_agent_stream(folder);
            if (opened.ok()) writer = std::move(*opened);
            return opened.ok();
        };
        // The last argument grows from 0 to 580000 over the 30 rounds, so that the kill falls at
        // different points of a compaction.
        ASSERT_TRUE(testing::kill_child_mid_loop(prepare, [&] { return compact_agent_stream(*writer).ok(); },
                                                 round * 20000))
            << "the writer failed on its own";
        // The killed child's lock is gone with its process, so this opening succeeds and clears
        // what the child left behind.
        auto store = open();
        for (const std::string& name : names_in(folder))
            EXPECT_FALSE(name.ends_with(".tmp")) << name << " in round " << round;
    }
}

}  // namespace
}  // namespace vantrel::agent
