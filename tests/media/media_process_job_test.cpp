/*
 * Exercises running an external program as a media job, from parsing FFmpeg progress lines to the
 * record the job leaves on disk. The fixture gives a test a temporary home with a stored project,
 * and its helpers run a job in the same order throughout: start_local_job creates the record,
 * run_media_process_job drives the child, and finish_local_job writes the result. Cancellation
 * reaches a running job through a marker file or through stop_local_jobs, and those tests then
 * look at the error, the marker and the child itself. Real ffmpeg, node and shell scripts serve as
 * children, so most waits depend on actual processes and real time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "base/env.h"
#include "base/executable_path.h"
#include "base/files.h"
#include "base/process.h"
#include "base/runtime.h"
#include "media/local_jobs.h"
#include "media/media_process_job.h"
#include "media/running_jobs.h"
#include "store/data_directory.h"
#include "tests/support/child_processes.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/poll_until.h"
#include "tests/support/scoped_env.h"
#include "tests/support/shell_script.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;
using namespace testing;

// Microseconds are divided by the duration in seconds: 2500000 is 2.5 s, and 2.5 / 5.0 gives 0.5.
// 9 s of 5 s would be 1.8 and is held at 0.99, while a negative time is raised to 0.0. With a zero
// duration, 1 µs still ends at the 0.99 cap, but 0 over 0 has no value and comes out as null.
TEST(ProgressLine, OutTimeAgainstTheDuration) {
    const struct {
        std::string line;
        double duration;
        std::optional<std::string> expected;  // compact JSON, or not a progress line
    } cases[] = {
        {"out_time_us=2500000", 5.0, "0.5"},
        {"out_time_us=9000000", 5.0, "0.99"},
        {"out_time_us=-1", 5.0, "0.0"},
        {"out_time_us=N/A", 5.0, std::nullopt},
        {"out_time_us=", 5.0, std::nullopt},
        {"out_time_us=12 ", 5.0, std::nullopt},
        {"out_time_ms=2500000", 5.0, std::nullopt},
        {"out_time_us=1", 0.0, "0.99"},
        {"out_time_us=0", 0.0, "null"},
    };
    for (const auto& c : cases) {
        const auto progress = progress_of_line(c.line, c.duration);
        // Comparing the JSON text rather than the number tells "0.0" from "0" and lets null be
        // checked in the same way.
        EXPECT_EQ(progress ? std::optional(to_compact_json(*progress)) : std::nullopt, c.expected) << c.line;
    }
}

// The data directory must exist before the project document is written, and the project must be
// stored before a test starts a job for it. home_ is declared first, so it is destroyed after
// events_.
class MediaProcessJob : public ::testing::Test {
protected:
    void SetUp() override {
        MUST(store::ensure_data_directory());
        write_project(home_, current_project_document());
    }

    fs::path marker(const Json& job) { return home_.data_dir() / "jobs" / (job["id"].get<std::string>() + ".cancel"); }
    Json stored(const Json& job) { return MUST(read_json_file(MUST(job_file_path(job["id"].get<std::string>())))); }

    // The child the job registered, once it has.
    pid_t registered_pid(const Json& job) {
        // Gives the pid only once the registry holds the job, which means a later cancel hits a
        // child that is really running. After five seconds it records a failure and returns -1;
        // ADD_FAILURE does not end the test, so the caller goes on.
        pid_t pid = -1;
        const bool seen = poll_until(
            [&] {
                // The lock is taken afresh on each poll and dropped when the lambda returns, so
                // the job's own task can get in to register between polls.
                auto guard = lock_local_jobs();
                auto found = guard.entries().find(job["id"].get<std::string>());
                if (found != guard.entries().end()) pid = found->second;
                return found != guard.entries().end();
            },
            std::chrono::seconds(5));
        if (!seen) ADD_FAILURE() << "the job never registered its child";
        return pid;
    }

    static bool registered(const Json& job) {
        auto guard = lock_local_jobs();
        return guard.entries().contains(job["id"].get<std::string>());
    }

    // Runs the job as the program's own task would: execute, then finish.
    static TaskHandle<Result<void>> spawn_job(std::vector<std::string> args, std::string program, Json& job,
                                              double duration) {
        // The lambda captures nothing and takes its strings by value, because a coroutine keeps
        // its parameters in its frame but not the lambda's captures. The job is the exception: it
        // is a reference, so the caller's Json must stay alive until the handle has been waited
        // for.
        auto run = [](std::vector<std::string> a, std::string p, Json& j, double d) -> Task<Result<void>> {
            auto outcome = co_await run_media_process_job(std::move(a), p, j, d);
            // Finishing comes before the return, so once wait() gives the outcome, the stored
            // record and the registry can be checked without polling.
            finish_local_job(j, outcome);
            co_return outcome;
        };
        return spawn_task(run(std::move(args), std::move(program), job, duration));
    }

    // Real time, so that it runs far longer than the test.
    TaskHandle<Result<void>> spawn_real_time_export(Json& job) {
        // The -re flag makes ffmpeg read its 60 second source at playback speed; without it the
        // tiny video could be done before a cancel arrives.
        const std::string output = (home_.root() / "out.mp4").string();
        return spawn_job({"-v", "error", "-re", "-f", "lavfi", "-i", "testsrc=duration=60:size=160x120:rate=25",
                          "-progress", "pipe:1", "-y", output},
                         "ffmpeg", job, 60.0);
    }

    TempHome home_;
    FrontendEventLog events_;
};

TEST_F(MediaProcessJob, RealFfmpegReportsProgressIntoTheRecord) {
    Json job = MUST(start_local_job(kProjectId, "export", "out.mp4"));
    const std::string output = (home_.root() / "out.mp4").string();
    auto handle = spawn_job({"-v", "error", "-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=25",
                             "-progress", "pipe:1", "-y", output},
                            "ffmpeg", job, 2.0);
    MUST(handle.wait());
    const std::vector<Json> progress_events = events_.payloads("job-progress");
    // Start, at least one progress line, finish.
    ASSERT_GE(progress_events.size(), 3u);
    // The last event belongs to the finish, so the one before it carries the last progress line;
    // with three events that is index 1.
    const Json& last_progress = progress_events[progress_events.size() - 2]["progress"];
    EXPECT_TRUE(last_progress.is_number_float());
    EXPECT_GT(last_progress.get<double>(), 0.5);
    EXPECT_LE(last_progress.get<double>(), 0.99);
    EXPECT_EQ(stored(job)["status"], "done");
    EXPECT_FALSE(registered(job));
}

// Writes the cancel marker from a separate process, as a command-line run
// or another window would.
TEST(JobCancelHelper, CancelFromThisProcess) {
    // In an ordinary run of the suite the variable is absent and this test skips itself; only the
    // child process started by the cancel test below sets it.
    const auto job_id = env_var("VANTREL_TEST_CANCEL_JOB");
    if (!job_id) GTEST_SKIP() << "only runs as the second process of a cancel test";
    MUST(request_job_cancel(*job_id));
}

TEST_F(MediaProcessJob, CancelMarkerFromAnotherProcessStopsFfmpeg) {
    Json job = MUST(start_local_job(kProjectId, "export", "out.mp4"));
    auto handle = spawn_real_time_export(job);
    // Waiting for the registration first makes sure the marker is written while ffmpeg is running,
    // not before the start, which is a separate case further down.
    const pid_t child = registered_pid(job);
    // Starts this same test binary again, filtered down to the helper test, with the job id passed
    // in the environment. The marker file is then the only link between the canceller and the job.
    ProcessSpec other{.program = *current_executable_path(),
                      .args = {"--gtest_filter=JobCancelHelper.CancelFromThisProcess"},
                      .environment = {{"VANTREL_TEST_CANCEL_JOB", job["id"].get<std::string>()}}};
    const auto helper = MUST(block_on(run_process(other)));
    // GoogleTest reports failures on standard output, so that text is shown if the helper fails.
    ASSERT_TRUE(helper.status.success()) << helper.stdout_bytes;

    auto outcome = handle.wait();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), "任务已取消");
    const Json written = stored(job);
    EXPECT_EQ(written["status"], "cancelled");
    EXPECT_EQ(written["error"], "任务已取消");
    // The job removes its marker when it ends, so a cancelled run leaves nothing behind in the
    // jobs folder.
    EXPECT_FALSE(fs::exists(marker(job)));
    EXPECT_TRUE(reaped_and_gone(child));
    EXPECT_FALSE(registered(job));
}

// The shut-down path: marker and SIGTERM together. FFmpeg ends at once, long
// before the marker's next poll, and the job still counts as cancelled.
TEST_F(MediaProcessJob, StopLocalJobsEndsTheJobCancelled) {
    Json job = MUST(start_local_job(kProjectId, "export", "out.mp4"));
    auto handle = spawn_real_time_export(job);
    const pid_t child = registered_pid(job);
    stop_local_jobs();
    auto outcome = handle.wait();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), "任务已取消");
    EXPECT_EQ(stored(job)["status"], "cancelled");
    EXPECT_FALSE(fs::exists(marker(job)));
    EXPECT_TRUE(reaped_and_gone(child));
}

TEST_F(MediaProcessJob, NodeThatIgnoresSigtermIsKilledAfterFourSeconds) {
    Json job = MUST(start_local_job(kProjectId, "graphics", "frames"));
    // The script writes this file only after its SIGTERM handler is in place. Cancelling earlier
    // could hit node while the signal still has its default effect, and the child would end at
    // once instead of having to be killed.
    const fs::path ready = home_.root() / "ready";
    // The empty handler swallows SIGTERM, and the interval keeps node's event loop alive. With -e,
    // process.argv[1] is the first argument after the script, here the path of the ready file.
    const std::string script = "process.on('SIGTERM', () => {});"
                               "require('fs').writeFileSync(process.argv[1], 'x');"
                               "setInterval(() => {}, 1000);";
    auto handle = spawn_job({"-e", script, ready.string()}, "node", job, 1.0);
    const pid_t child = registered_pid(job);
    ASSERT_TRUE(poll_until([&] { return fs::exists(ready); }, std::chrono::seconds(10)));
    // Taken before the request, so the measured span covers the whole grace period plus any delay
    // in noticing the marker. That is why only a lower bound of four seconds is checked.
    const auto cancelled_at = std::chrono::steady_clock::now();
    MUST(request_job_cancel(job["id"].get<std::string>()));
    auto outcome = handle.wait();
    EXPECT_GE(std::chrono::steady_clock::now() - cancelled_at, std::chrono::seconds(4));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), "任务已取消");
    EXPECT_TRUE(reaped_and_gone(child));
    EXPECT_FALSE(fs::exists(marker(job)));
}

TEST_F(MediaProcessJob, MarkerPresentBeforeTheStartStopsTheChildAtOnce) {
    Json job = MUST(start_local_job(kProjectId, "export", "out.mp4"));
    // An empty file is enough: the marker's presence is the signal, not its content.
    write_text(marker(job), "");
    // The null muxer throws the frames away, so no output file is involved.
    auto handle = spawn_job({"-v", "error", "-re", "-f", "lavfi", "-i", "testsrc=duration=60", "-f", "null", "-"},
                            "ffmpeg", job, 60.0);
    auto outcome = handle.wait();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), "任务已取消");
    EXPECT_FALSE(fs::exists(marker(job)));
}

TEST_F(MediaProcessJob, FailingRunQuotesTheLastCharactersOfStandardError) {
    Json job = MUST(start_local_job(kProjectId, "export", "out.mp4"));
    // 1000 "a" then 3000 "é": only the accented letters remain.
    const fs::path program = write_script(
        home_.root() / "fakejob",
        "head -c 1000 /dev/zero | tr '\\0' a >&2; i=0; while [ $i -lt 3000 ]; do printf 'é' >&2; i=$((i+1)); done; exit 1");
    // The variable points the program name "fakejob" at the script. It has to stay set while the
    // job runs, so it lives until the end of the test.
    ScopedEnv variable("VANTREL_FAKEJOB", program.string());
    auto outcome = spawn_job({}, "fakejob", job, 1.0).wait();
    ASSERT_FALSE(outcome.ok());
    // The message opens with the name the job was given, not with the path of the script behind
    // it.
    std::string expected = "fakejob: ";
    for (int i = 0; i < 3000; ++i) expected += "é";
    EXPECT_EQ(outcome.error().message(), expected);
    EXPECT_EQ(stored(job)["status"], "error");
}

TEST_F(MediaProcessJob, ChildSearchPathLeadsWithFfmpegsFolder) {
    Json job = MUST(start_local_job(kProjectId, "export", "out.mp4"));
    const fs::path tools = home_.root() / "tools";
    fs::create_directories(tools);
    const fs::path ffmpeg = write_script(tools / "ffmpeg", "exit 0");
    const fs::path seen = home_.root() / "path.txt";
    // printf without a newline writes the PATH exactly as the child sees it, so the file can be
    // compared as a whole.
    const fs::path program = write_script(home_.root() / "fakejob", "printf '%s' \"$PATH\" > '" + seen.string() + "'");
    ScopedEnv with_ffmpeg("VANTREL_FFMPEG", ffmpeg.string());
    ScopedEnv with_program("VANTREL_FAKEJOB", program.string());
    // A fixed PATH makes the expected value exact: the folder of the configured ffmpeg goes in
    // front and the old entries follow unchanged.
    ScopedEnv path("PATH", "/usr/bin:/bin");
    MUST(spawn_job({}, "fakejob", job, 1.0).wait());
    EXPECT_EQ(read_text(seen), tools.string() + ":/usr/bin:/bin");
}

TEST_F(MediaProcessJob, MissingProgramIsReportedBeforeAnythingStarts) {
    Json job = MUST(start_local_job(kProjectId, "export", "out.mp4"));
    ScopedEnv path("PATH", std::nullopt);
    auto outcome = spawn_job({}, "vantrel-missing", job, 1.0).wait();
    ASSERT_FALSE(outcome.ok());
    // The failure comes back through the same task result as a failed run, and its text names the
    // program so that the user knows which executable to choose in the settings.
    EXPECT_EQ(outcome.error().message(), "未找到 vantrel-missing，请在设置中选择可执行文件");
}

}  // namespace
}  // namespace vantrel::media
