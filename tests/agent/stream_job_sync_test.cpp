/*
 * Checks how job records on disk are copied into a project's agent stream and announced to the
 * frontend. Each test writes records, runs the synchronisation and compares the emitted events,
 * then runs it again to show that unchanged records add nothing. The stream store remembers what
 * it has already seen, so the outcome depends on its earlier events as well as on the records. The
 * stream cursor gives a second count of what was appended.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "agent/agent_stream_registry.h"
#include "agent/stream_job_sync.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/store/job_records.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::agent {
namespace {

// Takes n as seconds after midnight, so a larger n is a newer job: 300 gives 00:05:00 and 301
// gives 00:05:01. It must stay below 86400 to remain a valid time.
std::string created_at(int n) {
    char text[64];
    std::snprintf(text, sizeof text, "2026-01-01T%02d:%02d:%02d.000Z", n / 3600, n / 60 % 60, n % 60);
    return text;
}

Json job(const std::string& project_id, int n, const char* status = "done") {
    // The last group is padded to 12 digits, so job 45 ends in 000000000045 and each n has its own
    // id.
    return Json{{"id", "00000000-0000-4000-8000-" + std::string(12 - std::to_string(n).size(), '0') + std::to_string(n)},
                {"projectId", project_id},
                {"kind", "export"},
                {"status", status},
                {"createdAt", created_at(n)}};
}

std::vector<Json> stored_job_events(const std::string& project_id) {
    return MUST(with_agent_stream(project_id, [](AgentStreamStore& store) -> Result<std::vector<Json>> {
        std::vector<Json> events;
        for (const RecentEvent& recent : store.recent_events) events.push_back(recent.event);
        return events;
    }));
}

// A second synchronisation appends nothing, also while a job runs beside the
// 256 finished records kept.
TEST(StreamJobSync, AppendsTheNewestFinishedJobsAndTheFinalRecordOfOneSeenRunning) {
    const testing::TempHome home;
    const auto project = testing::write_test_project(Json::array());
    const auto other = testing::write_test_project(Json::array());
    for (int n = 1; n <= 300; ++n) testing::write_job_record(job(project.id, n));
    // Newer than the other jobs but in another project, so it would show up in the counts below if
    // projects were mixed.
    testing::write_job_record(job(other.id, 400));
    // A job still running, with a live process, while 300 are finished.
    Json running = job(project.id, 301, "running");
    // The test's own pid names a process that is sure to be alive for the whole test.
    running["pid"] = static_cast<std::uint64_t>(::getpid());
    testing::write_job_record(running);
    // The store saw the oldest job while it ran.
    MUST(with_agent_stream(project.id, [&](AgentStreamStore& store) {
        return append_agent_stream_event(store, "job", job(project.id, 1, "running"));
    }));
    const std::uint64_t start = MUST(with_agent_stream(project.id, [](AgentStreamStore& store) -> Result<std::uint64_t> {
        // Counted from an empty log: the synchronisation's events are what follows.
        MUST(compact_agent_stream(store));
        return store.state.cursor;
    }));

    // Created after the setup, so that only events of the synchronisation are counted.
    testing::FrontendEventLog events;
    MUST(sync_project_jobs_to_stream(project.id));
    const auto progress = events.payloads("job-progress");
    // One running job, the 256 newest finished ones (300 down to 45) and job 1, which is older
    // than those but was last seen running. Jobs 2 to 44 are finished too, yet are left out
    // because the stream never saw them.
    ASSERT_EQ(progress.size(), 258u);
    EXPECT_EQ(progress.front()["id"], running["id"]);
    EXPECT_EQ(progress[1]["id"], job(project.id, 300)["id"]);
    EXPECT_EQ(progress[256]["id"], job(project.id, 45)["id"]);
    EXPECT_EQ(progress.back()["id"], job(project.id, 1)["id"]);
    EXPECT_EQ(progress.back()["status"], "done");
    const auto changed = events.payload_texts("project-changed");
    // One for each finished job appended, 256 plus job 1; the running job causes none.
    ASSERT_EQ(changed.size(), 257u);
    EXPECT_EQ(changed.front(), R"({"projectId":")" + project.id + R"("})");
    // One compaction on the way: the events after it are the recent ones.
    const std::uint64_t end = MUST(with_agent_stream(project.id, [](AgentStreamStore& store) -> Result<std::uint64_t> {
        return store.state.cursor;
    }));
    // The cursor rises by one per event and is not reset by the compaction, so the difference
    // equals the number of events.
    EXPECT_EQ(end - start, 258u);
    EXPECT_EQ(stored_job_events(project.id).back()["payload"]["id"], job(project.id, 1)["id"]);

    events.clear();
    MUST(sync_project_jobs_to_stream(project.id));
    EXPECT_TRUE(events.events().empty());
    // An unchanged cursor shows that nothing was stored either, which the empty event log alone
    // would not prove.
    EXPECT_EQ(MUST(with_agent_stream(project.id, [](AgentStreamStore& store) -> Result<std::uint64_t> {
                  return store.state.cursor;
              })),
              end);
}

TEST(StreamJobSync, ARunningJobIsAppendedAgainOnlyWhenItsRecordChanges) {
    const testing::TempHome home;
    const auto project = testing::write_test_project(Json::array());
    Json running = job(project.id, 1, "running");
    running["pid"] = static_cast<std::uint64_t>(::getpid());
    running["progress"] = 0.25;
    testing::write_job_record(running);
    const testing::FrontendEventLog events;
    MUST(sync_project_jobs_to_stream(project.id));
    // The record is the same as at the previous call, so this call must add no second 0.25 to the
    // list below.
    MUST(sync_project_jobs_to_stream(project.id));
    running["progress"] = 0.5;
    testing::write_job_record(running);
    MUST(sync_project_jobs_to_stream(project.id));
    EXPECT_EQ(events.job_progress(), (std::vector<double>{0.25, 0.5}));
    EXPECT_TRUE(events.payloads("project-changed").empty());  // nothing finished
}

}  // namespace
}  // namespace vantrel::agent
