/*
 * Runs the real command line and the desktop harness as child processes, then judges analytics by
 * the queue file in the data directory and by the request bodies the test cloud received.
 */
#include <gtest/gtest.h>

#include "base/files.h"
#include "net/test_seams.h"
#include "tests/support/online/cloud_test_ground.h"
#include "tests/support/poll_until.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Analytics as the whole programs record it: the command line never, the
// desktop through its worker.

TEST(AnalyticsEndToEnd, TheCommandLineRecordsNothing) {
    TempHome home;
    const Finished finished = run_program({"tool", "create_project", R"({"name":"x"})"});
    // Checked first, because a command that failed early would leave no analytics files either.
    ASSERT_EQ(finished.status, 0) << finished.err;
    EXPECT_FALSE(fs::exists(home.data_dir() / "analytics-queue.json"));
    EXPECT_FALSE(fs::exists(home.data_dir() / "analytics-identity.json"));
}

// The answer to request `id` of the desktop harness; lines before it are skipped.
Json harness_answer(SpawnedProgram& harness, std::uint64_t id) {
    // Requests carry no id; the harness numbers them from 1 in the order sent. Skipped lines are
    // lost, so answers must be asked for in that order.
    while (const std::optional<std::string> line = harness.read_line()) {
        Json parsed = MUST(parse_json(*line));
        if (parsed.contains("id") && parsed["id"] == id) return parsed;
    }
    ADD_FAILURE() << "the harness ended first";
    // A null holds no "ok", so the caller's assertion stops the test as well.
    return nullptr;
}

// A queue that is absent or unreadable counts as not yet holding the event, which lets the caller
// poll.
bool queue_names(const fs::path& file, const std::string& name) {
    const Result<Json> queue = read_json_file(file);
    if (!queue.ok() || !queue->is_array()) return false;
    for (const Json& event : *queue)
        if (event.value("name", "") == name) return true;
    return false;
}

TEST(AnalyticsEndToEnd, ACreatedProjectReachesTheCloudAtTheNextTick) {
    if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
    CloudTestGround ground;
    SpawnedProgram harness({}, kDesktopHarnessProgram);
    harness.send(R"({"operation":"createProject","args":{"name":"x"}})");
    ASSERT_TRUE(harness_answer(harness, 1).contains("ok"));
    // The command's answer does not promise that the event is already in the file, and a tick sent
    // too early could upload without it.
    ASSERT_TRUE(poll_until([&] { return queue_names(ground.home.data_dir() / "analytics-queue.json", "project_created"); }));

    harness.send(R"({"analyticsTick":true})");
    ASSERT_TRUE(harness_answer(harness, 2).contains("ok"));
    // Names are gathered across all bodies, so the order of events is checked but not how they
    // were split into uploads.
    std::vector<std::string> uploaded;
    for (const Json& body : ground.cloud.bodies())
        for (const Json& event : body.value("events", Json::array())) uploaded.push_back(event["name"]);
    EXPECT_EQ(uploaded, (std::vector<std::string>{"desktop_first_open", "desktop_open", "project_created"}));
    // Read once without polling: by the time the tick is answered, the queue must already be
    // emptied, and the file stays as an empty array.
    EXPECT_EQ(MUST(read_json_file(ground.home.data_dir() / "analytics-queue.json")), Json::array());
    harness.finish();
}

}  // namespace
}  // namespace vantrel::testing
