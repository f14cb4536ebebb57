/*
 * Checks that a wait on the job record watch ends as soon as a record is saved, and otherwise
 * lasts its limit. The watch is opened before the save in both saving cases, because a change
 * counts from that moment on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/files.h"
#include "base/runtime.h"
#include "media/job_record_watch.h"
#include "media/local_jobs.h"
#include "tests/support/temp_home.h"

namespace vantrel::media {
namespace {
using namespace std::chrono_literals;

// Far beyond any wait here: reaching it means the write went unseen.
constexpr auto kNever = std::chrono::hours(1);

Json record(const char* id) { return Json{{"id", id}, {"status", "running"}}; }

TEST(JobRecordWatch, LearnsOfARecordWrittenByAnotherThread) {
    const testing::TempHome home;
    auto watch = MUST(JobRecordWatch::open());
    std::thread writer([] { MUST(save_job_and_notify(record("0b7c6f3e-1d2a-4c5b-8e9f-a0b1c2d3e4f5"))); });
    // The writer is already running, so its save may land before or during the wait; either must
    // end it.
    const auto start = std::chrono::steady_clock::now();
    block_on(watch.changed_or_after(kNever));
    writer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kNever);
}

TEST(JobRecordWatch, AWriteBeforeTheWaitIsNotMissed) {
    const testing::TempHome home;
    auto watch = MUST(JobRecordWatch::open());
    // The save is complete before anything waits, so the watch itself has to remember it for the
    // first wait to use up.
    MUST(save_job_and_notify(record("0b7c6f3e-1d2a-4c5b-8e9f-a0b1c2d3e4f5")));
    block_on(watch.changed_or_after(kNever));
    // Seen once: the next wait lasts its limit.
    const auto start = std::chrono::steady_clock::now();
    block_on(watch.changed_or_after(20ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

TEST(JobRecordWatch, WithoutAWatchOnlyTheLimitEndsTheWait) {
    const auto start = std::chrono::steady_clock::now();
    block_on(JobRecordWatch::none().changed_or_after(20ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

}  // namespace
}  // namespace vantrel::media
