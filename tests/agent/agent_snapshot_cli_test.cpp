// `vantrel agent snapshot <project> [cursor]` as a user runs it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/json.h"
#include "store/agent_workspace.h"
#include "tests/support/child_lock.h"
#include "tests/support/imported_clip.h"
#include "tests/support/media_files.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_home.h"

namespace vantrel::agent {
namespace {

// Each test runs the real program against its own home, so a project starts with no conversation
// and nothing carries over between tests.
class AgentSnapshotCommand : public ::testing::Test {
protected:
    testing::Finished snapshot(const std::vector<std::string>& more = {}) {
        std::vector<std::string> words = {"agent", "snapshot", project};
        words.insert(words.end(), more.begin(), more.end());
        return testing::run_program(words);
    }

    // Must stay above project: members are built in the order they are declared, and the clip is
    // made under home.root().
    testing::TempHome home;
    std::string project = testing::import_clip(testing::make_video_clip(home.root() / "talk.mp4"));
};

TEST_F(AgentSnapshotCommand, PrintsTheConversationWithTheProjectsJobs) {
    const testing::Finished fresh = snapshot();
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.out, R"({"schemaVersion":1,"type":"snapshot","cursor":0,"resyncRequired":false,)"
                         R"("snapshot":{"cursor":0,"runs":[],"jobs":{},"permissions":{}}})"
                         "\n");

    const std::string output = (home.root() / "cut.mp4").string();
    const testing::Finished exported = testing::run_program(
        {"tool", "start_export", to_compact_json(Json{{"projectId", project}, {"outputPath", output}})});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string job = MUST(parse_json(exported.out))["id"];
    // Asking twice shows that reading does not advance the store: if a snapshot recorded the
    // finished job again, the second round would answer cursor 2.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const testing::Finished shown = snapshot();
        ASSERT_EQ(shown.status, 0) << shown.err;
        const Json answer = MUST(parse_json(shown.out));
        EXPECT_EQ(answer["cursor"], 1u);
        EXPECT_EQ(answer["snapshot"]["jobs"][job]["status"], "done");
    }
}

TEST_F(AgentSnapshotCommand, ChecksItsWordsAndTheStoresOwner) {
    // A leading plus is accepted and read as 0. That equals the store's cursor, so the answer is
    // an empty replay where the same command without a cursor prints a snapshot.
    const testing::Finished signed_cursor = snapshot({"+0"});
    EXPECT_EQ(signed_cursor.status, 0) << signed_cursor.err;
    // A fresh store's own cursor: nothing to replay.
    EXPECT_EQ(signed_cursor.out, "{\"schemaVersion\":1,\"type\":\"replay\",\"cursor\":0,\"events\":[]}\n");
    const testing::Finished negative = snapshot({"-1"});
    EXPECT_EQ(negative.status, 1);
    EXPECT_EQ(negative.err, "{\"error\":\"无效数字: -1\"}\n");
    const testing::Finished bare = testing::run_program({"agent", "snapshot"});
    EXPECT_EQ(bare.err, "{\"error\":\"需要项目 ID\"}\n");

    const std::filesystem::path stream = MUST(store::agent_workspace_dir(project)) / "ui-stream";
    // The commands above may have made this folder already; create_directories accepts that, and
    // the lock file needs the folder to exist.
    std::filesystem::create_directories(stream);
    // Held until the test ends, so the program started next finds the store owned and must exit
    // with 1 instead of reading it.
    testing::LockHeldByOtherProcess owner(stream / "owner.lock");
    const testing::Finished busy = snapshot();
    EXPECT_EQ(busy.status, 1);
    EXPECT_EQ(busy.err, "{\"error\":\"另一个 Vantrel 进程正在管理此项目对话\"}\n");
}

}  // namespace
}  // namespace vantrel::agent
