/*
 * Checks how the command line waits for a job: it takes the first response, prints a line to
 * standard error when the status changes, asks for the status again while the job is pending, and
 * ends with the final record or an error. Job records are real files in a temporary data
 * directory, written by the test in place of the process that would run the job. The tests compare
 * both the outcome and the exact lines printed, since the two are produced along the same path.
 * The last test runs a job inside this process on a file system that is full.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "base/files.h"
#include "base/runtime.h"
#include "base/uuid.h"
#include "cli/job_waiting.h"
#include "media/local_jobs.h"
#include "store/data_directory.h"
#include "tests/support/small_file_system.h"
#include "tests/support/store/job_records.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/stream_capture.h"
#include "tests/support/temp_home.h"

namespace vantrel::cli {
namespace {
namespace fs = std::filesystem;

class JobWaiting : public ::testing::Test {
protected:
    // The data directory has to exist before a test writes a job record into it. The temporary
    // home is a member, so it is already in place at this point.
    void SetUp() override { MUST(store::ensure_data_directory()); }

    // A job record as the process running the job writes it.
    static Json write_record(Json record) { return testing::write_job_record(std::move(record)); }

    // Blocks the test until the wait has ended. Without a limit there is no time-out to fall back
    // on, so such a test must make sure that the job reaches an end.
    static Result<Json> wait(Json response, std::string kind, std::optional<std::string> project = std::nullopt,
                             std::optional<double> limit = std::nullopt) {
        return block_on(wait_for_job(std::move(response), std::move(kind), std::move(project), limit));
    }

    // Builds the exact line expected on standard error. progress is inserted as raw JSON, so a
    // missing value is passed as "null" and a number as "0.25", without quotes.
    static std::string line(const std::string& id, const std::string& status, const std::string& progress) {
        return "{\"jobId\":\"" + id + "\",\"status\":\"" + status + "\",\"progress\":" + progress + "}\n";
    }

    testing::TempHome home_;
    // Catches what is written to the file descriptor itself from the start of the test, so lines
    // printed during the wait can be compared as a whole.
    testing::StreamCapture stderr_{STDERR_FILENO};
};

// Covers the answers that need no polling. done, completed and succeeded return the response,
// while error, failed and cancelled turn it into a failure that quotes the "error" value as JSON:
// text keeps its quotes, an object is compact and a missing value reads null. When "id" is not a
// string, "jobId" is used, as in the case with id 7 and jobId j4.
TEST_F(JobWaiting, FirstResponsesThatEndTheWaitWithoutAQuery) {
    struct Case {
        Json response;
        const char* kind;
        const char* message;  // nullptr: the response is returned
        // Empty when no line is expected. An unknown status such as "paused" is printed before it
        // is refused, but a status that is missing or not a string is refused without a line.
        const char* printed;
    };
    // The ids name no record, so any status query would fail.
    const Case cases[] = {
        {{{"id", "j1"}, {"status", "done"}, {"progress", 1u}}, "local", nullptr,
         "{\"jobId\":\"j1\",\"status\":\"done\",\"progress\":1}\n"},
        {{{"id", "j2"}, {"status", "completed"}}, "stock", nullptr,
         "{\"jobId\":\"j2\",\"status\":\"completed\",\"progress\":null}\n"},
        {{{"id", "j3"}, {"status", "succeeded"}}, "generation", nullptr,
         "{\"jobId\":\"j3\",\"status\":\"succeeded\",\"progress\":null}\n"},
        {{{"id", 7u}, {"jobId", "j4"}, {"status", "done"}}, "local", nullptr,
         "{\"jobId\":\"j4\",\"status\":\"done\",\"progress\":null}\n"},
        {{{"id", "j5"}, {"status", "error"}, {"error", "上次任务被中断，请重试"}}, "local",
         "Job j5 error: \"上次任务被中断，请重试\"", "{\"jobId\":\"j5\",\"status\":\"error\",\"progress\":null}\n"},
        {{{"id", "j6"}, {"status", "failed"}, {"error", {{"code", 3u}}}}, "generation",
         "Job j6 failed: {\"code\":3}", "{\"jobId\":\"j6\",\"status\":\"failed\",\"progress\":null}\n"},
        {{{"id", "j7"}, {"status", "cancelled"}}, "local", "Job j7 cancelled: null",
         "{\"jobId\":\"j7\",\"status\":\"cancelled\",\"progress\":null}\n"},
        {{{"id", "j8"}}, "local", "Unrecognized job status for j8: ", ""},
        {{{"id", "j9"}, {"status", "paused"}}, "local", "Unrecognized job status for j9: paused",
         "{\"jobId\":\"j9\",\"status\":\"paused\",\"progress\":null}\n"},
        {{{"id", "j10"}, {"status", 3u}}, "local", "Unrecognized job status for j10: ", ""},
        {{{"id", 1u}, {"status", "done"}}, "local", "Job response has no id", ""},
        {Json::array({"j11"}), "local", "Job response has no id", ""},
        {"j12", "local", "Job response has no id", ""},
    };
    for (const Case& c : cases) {
        // A capture per case keeps the lines of one response from running into the next
        // comparison.
        testing::StreamCapture capture(STDERR_FILENO);
        const Result<Json> outcome = wait(c.response, c.kind);
        EXPECT_EQ(capture.take(), c.printed) << c.response.dump();
        if (!c.message) {
            ASSERT_TRUE(outcome.ok()) << outcome.error().message();
            // The caller gets the response unchanged, including fields the wait itself does not
            // use.
            EXPECT_EQ(*outcome, c.response);
        } else {
            ASSERT_FALSE(outcome.ok()) << c.response.dump();
            EXPECT_EQ(outcome.error().message(), c.message);
        }
    }
}

TEST_F(JobWaiting, ZeroLimitTimesOutAtOnceAndAsksALocalJobToStop) {
    const Json job = write_record({{"kind", "export"}, {"status", "running"}, {"progress", 0u}});
    const std::string id = job["id"];
    // With a limit of 0 the running job gets no time at all, yet its first status is still printed
    // before the time-out.
    const Result<Json> outcome = wait(job, "local", std::nullopt, 0.0);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), "Timed out waiting for job " + id + "; local cancellation requested");
    // The request to stop is a marker file for the job's id. The wait does not check that the job
    // has really stopped, and the message says only "requested".
    EXPECT_TRUE(fs::exists(media::job_cancel_marker_path(id)));
    EXPECT_EQ(stderr_.take(), line(id, "running", "0"));
}

TEST_F(JobWaiting, TimeOutIgnoresACancelThatCannotBeDelivered) {
    struct Case {
        const char* kind;
        const char* ending;
    };
    // The kind picks the ending of the message. A stock job is treated like a local one, while a
    // generation job runs remotely and goes on, so the user is pointed to the command that queries
    // it.
    const Case cases[] = {
        {"stock", "; local cancellation requested"},
        {"local", "; local cancellation requested"},
        {"generation", "; remote job continues; query generation job"},
    };
    for (const Case& c : cases) {
        // No record with this id exists: the cancel request fails quietly.
        const std::string id = new_uuid_v4();
        // A project is passed because a pending generation job without one ends with a different
        // failure.
        const Result<Json> outcome = wait({{"id", id}, {"status", "queued"}}, c.kind, "p", 0.0);
        ASSERT_FALSE(outcome.ok()) << c.kind;
        EXPECT_EQ(outcome.error().message(), "Timed out waiting for job " + id + c.ending);
        EXPECT_FALSE(fs::exists(media::job_cancel_marker_path(id)));
    }
}

TEST_F(JobWaiting, GenerationWithoutProjectCanOnlyBeWaitedForWhenAlreadyFinal) {
    // Fails before any query, so the missing status tool is never reached.
    const Result<Json> pending = wait({{"id", "g1"}, {"status", "submitted"}}, "generation");
    ASSERT_FALSE(pending.ok());
    EXPECT_EQ(pending.error().message(), "Generation job requires --project");
    EXPECT_TRUE(wait({{"id", "g2"}, {"status", "done"}}, "generation").ok());
    // The status line comes before the demand for a project, so even the refused job g1 has its
    // line.
    EXPECT_EQ(stderr_.take(), line("g1", "submitted", "null") + line("g2", "done", "null"));
}

TEST_F(JobWaiting, LocalJobThatFinishesPrintsOneLinePerStatusAndReturnsTheFinalRecord) {
    Json job = write_record({{"kind", "export"}, {"status", "running"}, {"progress", 0.25}});
    const std::string id = job["id"];
    // Plays the process that runs the job and rewrites the record while the main thread is polling
    // it.
    std::thread finisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        Json done = job;
        done["status"] = "done";
        done["progress"] = 1u;
        write_record(done);
    });
    const Result<Json> outcome = wait(job, "local");
    // Joined before the first assertion on purpose. A failing ASSERT returns from the test, and
    // destroying a thread that was not joined would terminate the program.
    finisher.join();
    ASSERT_TRUE(outcome.ok()) << outcome.error().message();
    EXPECT_EQ((*outcome)["status"], "done");
    EXPECT_EQ((*outcome)["progress"], 1u);
    // The polls in between saw "running" again and printed nothing.
    EXPECT_EQ(stderr_.take(), line(id, "running", "0.25") + line(id, "done", "1"));
}

TEST_F(JobWaiting, PolledRecordThatFailsEndsTheWaitWithItsError) {
    const Json job = write_record({{"kind", "transcribe"}, {"status", "error"}, {"error", "识别失败"}});
    const std::string id = job["id"];
    // The response still says "queued" while the record on disk already says "error", so the
    // outcome can only come from a poll. Two lines are printed, one for each source.
    const Result<Json> outcome = wait({{"id", id}, {"status", "queued"}}, "local");
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), "Job " + id + " error: \"识别失败\"");
    EXPECT_EQ(stderr_.take(), line(id, "queued", "null") + line(id, "error", "null"));
}

TEST_F(JobWaiting, FailedStatusQueryEndsTheWaitWithItsFailure) {
    // The record belongs to project "owner", which makes the query for another project fail
    // although the job exists.
    const Json job = write_record({{"kind", "export"}, {"status", "running"}, {"projectId", "owner"}});
    // Scoped to another project, the dispatcher refuses the query.
    const Result<Json> scoped = wait(job, "local", "someone-else");
    ASSERT_FALSE(scoped.ok());
    // The message says that the job does not belong to the current project.
    EXPECT_EQ(scoped.error().message(), "任务不属于当前项目");
    // A record that vanished fails with the read error.
    const Result<Json> missing = wait({{"id", new_uuid_v4()}, {"status", "running"}}, "local");
    ASSERT_FALSE(missing.ok());
    // Only the presence of a message is checked, as its wording comes from the failed read.
    EXPECT_FALSE(missing.error().message().empty());
}

TEST_F(JobWaiting, AJobOfThisProcessWhoseFinalRecordFindsNoRoomStillEndsTheWait) {
    std::string why;
    // Puts a file system of 1 MiB (1 << 20 bytes) over the data directory, so filling it affects
    // nothing else. Where mounting is not possible, the test is skipped with the reason.
    const auto disk = testing::SmallFileSystem::mount(home_.data_dir(), 1 << 20, why);
    if (!disk) GTEST_SKIP() << why;
    // Needed a second time because the mount covers what SetUp created.
    MUST(store::ensure_data_directory());
    testing::write_project(home_, testing::current_project_document());
    // Room for the record, none for what it reserves or how it ends.
    disk->fill(4096);
    Json job = MUST(media::start_local_job(testing::kProjectId, "export", "/out/x.mp4"));
    // Takes the room that was left, so from here on the final state cannot be stored and has to
    // reach the waiting side in another way.
    disk->fill();
    const std::string id = job["id"];
    // The thread works on its own copy of the record, taken before the original is handed to the
    // wait. The delay gives the wait time to see the job running first.
    std::thread finisher([job]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Error cause("No space left on device");
        media::finish_local_job(job, &cause);
    });
    const Result<Json> outcome = wait(job, "local");
    finisher.join();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), "Job " + id + " error: \"No space left on device\"");
    EXPECT_EQ(stderr_.take(), line(id, "running", "0") + line(id, "error", "0"));
    disk->make_room();
    // Loading the jobs once there is room again writes the final state that was held back, so the
    // file no longer says "running".
    MUST(media::load_jobs());
    EXPECT_EQ(MUST(read_json_file(MUST(media::job_file_path(id))))["status"], "error") << "written once there is room";
}

}  // namespace
}  // namespace vantrel::cli
