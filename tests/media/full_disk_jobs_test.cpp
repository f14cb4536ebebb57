// Jobs whose data directory fills while they run, on a real tmpfs: a job
// still ends with its cause, and no record file is left torn or empty.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "base/files.h"
#include "base/process.h"
#include "base/runtime.h"
#include "media/job_record_reserve.h"
#include "media/local_jobs.h"
#include "store/data_directory.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/scoped_env.h"
#include "tests/support/small_file_system.h"
#include "tests/support/store/job_records.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;
using namespace testing;

constexpr const char* kCause = "ffmpeg: av_interleaved_write_frame(): No space left on device";

// Mounts a small file system over the data directory, so a test can use up its space without
// touching the real disk.
class FullDiskJobs : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // The mount has to come before the directory and project are written, or they would land
        // on the disk underneath. Its size is 1 MiB.
        disk_ = SmallFileSystem::mount(home_.data_dir(), 1 << 20, why);
        // Skipping in SetUp keeps the test body from running, so the tests may use disk_ without a
        // null check.
        if (!disk_) GTEST_SKIP() << why;
        MUST(store::ensure_data_directory());
        write_project(home_, current_project_document());
    }

    // Reads the job's file directly, so it shows what is stored even while the process holds a
    // newer record in memory.
    static Json on_disk(const Json& job) {
        return MUST(read_json_file(MUST(job_file_path(job["id"].get<std::string>()))));
    }
    static void finish_with_cause(Json& job) {
        const Error cause(kCause);
        finish_local_job(job, &cause);
    }
    static bool reserve_exists(const Json& job) {
        return fs::exists(job_record_reserve_path(job["id"].get<std::string>()));
    }
    static Json listed(const Json& job) {
        for (const Json& record : MUST(load_jobs()))
            if (record["id"] == job["id"]) return record;
        return Json();
    }

    // Members are destroyed in reverse order, so disk_ goes before home_, whose data directory it
    // is mounted on.
    TempHome home_;
    ScopedEnv request_id_{"VANTREL_AGENT_REQUEST_ID", std::nullopt};
    std::unique_ptr<SmallFileSystem> disk_;
    FrontendEventLog events_;
};

TEST_F(FullDiskJobs, TheRoomReservedAtTheStartHoldsTheFinalRecord) {
    Json job = MUST(start_local_job(kProjectId, "export", "/out/x.mp4"));
    ASSERT_TRUE(reserve_exists(job));
    disk_->fill();
    // Shows that a new file cannot be written now, so the final record below can only fit by using
    // the reserved room.
    ASSERT_FALSE(write_json_atomically(home_.data_dir() / "probe.json", Json::object()).ok()) << "the disk is full";

    finish_with_cause(job);
    const Json stored = on_disk(job);
    EXPECT_EQ(stored["status"], "error");
    EXPECT_EQ(stored["error"], kCause);
    EXPECT_FALSE(reserve_exists(job)) << "given back";
    EXPECT_EQ(events_.payloads("job-progress").back(), stored);
}

TEST_F(FullDiskJobs, AFinalRecordWithoutRoomIsHeldAnnouncedAndWrittenOnceThereIsRoom) {
    // Room for the record but not for its reserve.
    disk_->fill(4096);
    // A job still starts when there is no room for its reserve; it just runs without one.
    Json job = MUST(start_local_job(kProjectId, "export", "/out/x.mp4"));
    ASSERT_FALSE(reserve_exists(job));
    disk_->fill();

    finish_with_cause(job);
    EXPECT_EQ(on_disk(job)["status"], "running") << "the previous file stays whole";
    const Json announced = events_.payloads("job-progress").back();
    EXPECT_EQ(announced["status"], "error");
    EXPECT_EQ(announced["error"], kCause);
    // Every reader in this process sees how the job ended.
    const std::string id = job["id"];
    EXPECT_EQ(MUST(current_job_record(id)), announced);
    EXPECT_EQ(MUST(read_job_record(id)), announced);
    EXPECT_EQ(listed(job), announced);
    // The file still says "running", so refusing the cancel shows that the held record is
    // consulted. No marker may be left for a job that has ended.
    const Result<void> cancel = request_job_cancel(id);
    ASSERT_FALSE(cancel.ok());
    EXPECT_EQ(cancel.error().message(), "任务已结束");
    EXPECT_FALSE(fs::exists(job_cancel_marker_path(id)));

    disk_->make_room();
    // The listing comes first because this read is what stores the held record; on_disk by itself
    // would not.
    EXPECT_EQ(listed(job), announced);
    EXPECT_EQ(on_disk(job), announced) << "written at the first read with room";
}

TEST_F(FullDiskJobs, ADeadJobsReserveMakesRoomForItsInterruptedRecord) {
    // The shell prints its own process id and has exited by the time run_process returns, which
    // gives the id of a dead process.
    const auto output = MUST(block_on(run_process(ProcessSpec{.program = "/bin/sh", .args = {"-c", "echo $$"}})));
    const Json job = write_job_record(
        {{"kind", "export"}, {"status", "running"}, {"pid", std::stoll(output.stdout_bytes)}});
    // The reserve has to be taken before the disk is filled.
    reserve_room_for_job_record(job["id"].get<std::string>());
    ASSERT_TRUE(reserve_exists(job));
    disk_->fill();

    // Listing finds the dead process, marks the job as interrupted and stores that, so it must
    // come before the file is read.
    EXPECT_EQ(listed(job)["error"], "上次任务被中断，请重试");
    EXPECT_EQ(on_disk(job)["status"], "error");
    EXPECT_FALSE(reserve_exists(job));
}

}  // namespace
}  // namespace vantrel::media
