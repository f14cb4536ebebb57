/*
 * Exercises the per-project agent stream store through the calls shared by the whole process, on a
 * real project in a temporary home. Events go in through the fixture's append, and the tests then
 * look at the cursor, the run lookup and the files on disk. They pin down that one opening serves
 * several callers, that a lock held by another process turns callers away, and which of two
 * folders the store lives in.
 */
#include <gtest/gtest.h>

#include <string>

#include "agent/agent_run_lookup.h"
#include "agent/agent_stream_registry.h"
#include "agent/stream_job_sync.h"
#include "base/uuid.h"
#include "tests/support/child_lock.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::agent {
namespace {
namespace fs = std::filesystem;

class StreamAccess : public ::testing::Test {
protected:
    fs::path ui_stream() const { return project.folder / ".vantrel" / "agent" / "ui-stream"; }
    Result<Json> append(const Json& payload) {
        return with_agent_stream(project.id, [&](AgentStreamStore& store) {
            return append_agent_stream_event(store, "agent", payload);
        });
    }

    // Declared before project, so the temporary home exists when the project is written and
    // outlives it.
    testing::TempHome home;
    testing::TestProject project = testing::write_test_project(Json::array());
};

TEST_F(StreamAccess, EveryCallerOfTheProcessSharesTheOneOpenStore) {
    MUST(append({{"requestId", "r1"}, {"stage", "reply"}, {"delta", "Hello"}}));
    MUST(append({{"requestId", "r1"}, {"stage", "complete"}}));
    // The store stays open: the second event went to the log of the first opening.
    const Json cursor = MUST(with_agent_stream(project.id, [](AgentStreamStore& store) -> Result<Json> {
        // Two appends to an empty store, one cursor step each, give 2.
        return Json(store.state.cursor);
    }));
    EXPECT_EQ(cursor, 2u);
    EXPECT_TRUE(fs::exists(ui_stream() / "events.jsonl"));

    const auto found = MUST(find_agent_run(project.id, "r1"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ((*found)["text"], "Hello");
    EXPECT_EQ((*found)["status"], "complete");
    // 128 characters is the longest id accepted: it is looked up and finds nothing, which is a
    // success without a value. Empty and 129 are errors.
    EXPECT_FALSE(MUST(find_agent_run(project.id, std::string(128, 'x'))).has_value());
    for (const std::string& bad : {std::string(), std::string(129, 'x')}) {
        const auto refused = find_agent_run(project.id, bad);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().message(), "无效 requestId");
    }
}

TEST_F(StreamAccess, AnotherOwnerFailsEveryOperationAtOnceUntilItReleases) {
    fs::create_directories(ui_stream());
    testing::LockHeldByOtherProcess owner(ui_stream() / "owner.lock");
    // The ASSERT returns from this lambda only, so a failed expectation does not stop the test at
    // that call.
    const auto expect_busy = [](const auto& outcome) {
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().message(), kOwnerBusyMessage);
    };
    expect_busy(append({{"requestId", "r1"}}));
    expect_busy(find_agent_run(project.id, "r1"));
    expect_busy(sync_project_jobs_to_stream(project.id));
    EXPECT_FALSE(fs::exists(ui_stream() / "snapshot.json"));  // the owner's files are not touched
    owner.release();
    // Cursor 1 shows that the append refused earlier used up no number.
    EXPECT_EQ(MUST(append({{"requestId", "r1"}}))["cursor"], 1u);
}

TEST_F(StreamAccess, AMissingProjectFailsWithTheStoreErrorAndOpensNothing) {
    const std::string missing = new_uuid_v4();
    const auto outcome = find_agent_run(missing, "r1");
    ASSERT_FALSE(outcome.ok());
    EXPECT_FALSE(fs::exists(home.data_dir() / "agent-workspaces" / missing));
    EXPECT_FALSE(fs::exists(ui_stream()));
    EXPECT_FALSE(find_agent_run("not-a-uuid", "r1").ok());
}

TEST_F(StreamAccess, AnEarlierWorkspaceInTheDataDirectoryHoldsTheStore) {
    // The folder has to exist before the first access, which is when the store's place is chosen.
    const fs::path earlier = home.data_dir() / "agent-workspaces" / project.id;
    fs::create_directories(earlier);
    MUST(append({{"requestId", "r1"}}));
    EXPECT_TRUE(fs::exists(earlier / "ui-stream" / "snapshot.json"));
    EXPECT_FALSE(fs::exists(ui_stream()));
}

}  // namespace
}  // namespace vantrel::agent
