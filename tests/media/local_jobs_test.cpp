/*
 * Follows a local job from start through finish, cancel or stop, and checks what is left in its
 * record file, its cancel marker and the frontend event log. Each case runs in a temporary home
 * that holds one stored project, since a job can't start without one. Records of other processes
 * are written directly, because reading or listing them also settles jobs whose process is gone.
 * Finishing takes the record that starting returned, and cancelling goes by its id.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "base/analytics.h"
#include "base/files.h"
#include "base/process.h"
#include "base/runtime.h"
#include "media/local_jobs.h"
#include "media/running_jobs.h"
#include "store/data_directory.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/recorded_analytics.h"
#include "tests/support/scoped_env.h"
#include "tests/support/store/job_records.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;
using namespace testing;

// Keeps the iteration order, so that a caller can check where a key stands and not just that it
// exists.
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// A pid that named a process which has ended and been reaped.
std::int64_t ended_pid() {
    // The shell expands $$ to its own pid. The number is followed by echo's newline, where stoll
    // stops reading.
    const auto output = MUST(block_on(run_process(ProcessSpec{.program = "/bin/sh", .args = {"-c", "echo $$"}})));
    return std::stoll(output.stdout_bytes);
}

class LocalJobs : public ::testing::Test {
protected:
    // The data directory has to exist before the project is written into it. Without the project,
    // every start_local_job call for kProjectId would fail.
    void SetUp() override {
        MUST(store::ensure_data_directory());
        write_project(home_, current_project_document());
    }

    // Reads the file again instead of trusting the value in memory, so it shows what another
    // process would find.
    Json stored(const Json& job) { return MUST(read_json_file(MUST(job_file_path(job["id"].get<std::string>())))); }

    // A record as another process would have left it.
    static Json write_record(const std::string& id, Json members) {
        // The caller's members are applied last, so a given "done" replaces the default "running".
        // A record gets no pid or createdAt unless the caller passes one.
        Json job = {{"id", id}, {"kind", "export"}, {"status", "running"}};
        for (auto& [key, value] : members.items()) job[key] = value;
        return write_job_record(std::move(job));
    }

    // Declared first and so destroyed last: the variable is restored and the event log closed
    // while the temporary home still exists.
    TempHome home_;
    // Clears the variable for the whole case. A value inherited from the shell that runs the tests
    // could otherwise add a requestId to the records.
    ScopedEnv request_id_{"VANTREL_AGENT_REQUEST_ID", std::nullopt};
    FrontendEventLog events_;
};

TEST_F(LocalJobs, StartWritesTheRecordInItsKeyOrderAndAnnouncesIt) {
    const Json job = MUST(start_local_job(kProjectId, "export", "/out/x.mp4"));
    // The exact list also proves that no requestId is written when the variable is unset.
    EXPECT_EQ(keys_of(job), (std::vector<std::string>{"analyticsEpoch", "id", "projectId", "projectRevision",
                                                     "renderRevision", "kind", "output", "status", "progress", "pid",
                                                     "createdAt"}));
    EXPECT_TRUE(json_values_equal(stored(job), job));
    EXPECT_EQ(job["status"], "running");
    EXPECT_TRUE(job["progress"].is_number_unsigned());
    EXPECT_EQ(job["pid"].get<std::uint64_t>(), static_cast<std::uint64_t>(::getpid()));
    EXPECT_EQ(job["projectRevision"], 1u);
    const std::vector<FrontendEvent> events = events_.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "job-progress");
    // The event carries the whole record, so a listener gets the same values as the file holds.
    EXPECT_TRUE(json_values_equal(events[0].value(), job));
}

TEST_F(LocalJobs, StartFailsForAMissingProjectAndWritesNothing) {
    EXPECT_FALSE(start_local_job("11111111-2222-4333-8444-555555555555", "export", "/x.mp4").ok());
    // A missing folder and an empty one both count as nothing written. The existence check comes
    // first because is_empty throws for a path that does not exist.
    EXPECT_FALSE(fs::exists(home_.data_dir() / "jobs") && !fs::is_empty(home_.data_dir() / "jobs"));
}

TEST_F(LocalJobs, RequestIdComesFromTheActiveRequestFileOrTheVariable) {
    const fs::path workspace = home_.data_dir() / "agent-workspaces" / kProjectId;
    fs::create_directories(workspace);
    struct Case {
        std::optional<std::string> variable;
        std::optional<std::string> file;
        std::optional<std::string> expected;
    };
    // The variable decides whether there is an id at all: unset or blank, it gives none, even
    // beside a filled file. Once it is set, the file wins and its text is trimmed. A blank file
    // yields no id instead of falling back to "req-var"; only a missing file does that.
    const std::vector<Case> cases = {
        {std::nullopt, "req-file", std::nullopt},
        {"req-var", "  req-file\n", "req-file"},
        {"req-var", std::nullopt, "req-var"},
        {" \t", std::nullopt, std::nullopt},
        {"req-var", " \n", std::nullopt},
    };
    for (const Case& c : cases) {
        ScopedEnv variable("VANTREL_AGENT_REQUEST_ID", c.variable);
        // Cases share the workspace. Left in place, the file of the second case would give the
        // third "req-file" where "req-var" is expected.
        fs::remove(workspace / "active-request-id");
        if (c.file) write_text(workspace / "active-request-id", *c.file);
        const Json job = MUST(start_local_job(kProjectId, "transcribe", "x"));
        const std::string* request_id = json_string_member(job, "requestId");
        EXPECT_EQ(request_id ? std::optional(*request_id) : std::nullopt, c.expected)
            << c.variable.value_or("<unset>") << " / " << c.file.value_or("<none>");
        if (request_id) {
            // The optional key is appended after the fixed ones, so their order is the same with
            // and without it.
            EXPECT_EQ(keys_of(job).back(), "requestId");
        }
    }
}

TEST_F(LocalJobs, FinishDecidesTheStatusFromTheMessage) {
    // No error means done. Both cancelled messages contain 取消, once at the end and once inside a
    // longer sentence; the ffmpeg message does not and becomes an error.
    const struct {
        std::optional<std::string> error;
        std::string status;
    } cases[] = {
        {std::nullopt, "done"},
        {"任务已取消", "cancelled"},
        {"导出已被用户取消了", "cancelled"},
        {"ffmpeg: broken", "error"},
    };
    for (const auto& c : cases) {
        Json job = MUST(start_local_job(kProjectId, "export", "x"));
        // Added after the start, so the stored file has it only if finishing saves what the caller
        // put into the record meanwhile.
        job["message"] = "kept";
        if (c.error) {
            // Wrapping puts the case's text outermost. That text alone must decide the status and
            // be stored; "inner" must not show up in the record.
            const Error error = Error("inner").wrap(*c.error);
            finish_local_job(job, &error);
        } else {
            finish_local_job(job, nullptr);
        }
        const Json written = stored(job);
        EXPECT_EQ(written["status"], c.status);
        EXPECT_EQ(written["message"], "kept");
        if (c.error) {
            EXPECT_EQ(written["error"], *c.error);
        } else {
            EXPECT_TRUE(json_values_equal(written["progress"], Json(1u)));
            EXPECT_FALSE(written.contains("error"));
        }
    }
}

TEST_F(LocalJobs, FinishReportsTheDurationCappedAndNeverNegative) {
    RecordedAnalytics analytics;
    // A start in the future would give a negative span and is reported as 0, as is a time that
    // can't be parsed. The start in 2001 is cut to 259200000 ms, which is 3 days of 86400000 ms.
    const struct {
        std::string created_at;
        std::uint64_t duration;
    } cases[] = {{"2999-01-01T00:00:00.000Z", 0u}, {"2001-01-01T00:00:00.000Z", 259200000u}, {"not a time", 0u}};
    for (const auto& c : cases) {
        Json job = MUST(start_local_job(kProjectId, "export", "x"));
        job["createdAt"] = c.created_at;
        // Drops whatever starting the job may have queued, so the one event counted below comes
        // from finishing it.
        analytics.clear();
        finish_local_job(job, nullptr);
        const std::vector<Json> queued = analytics.events();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0]["name"], "export_completed");
        EXPECT_EQ(to_compact_json(queued[0]["params"]),
                  to_compact_json(Json{{"feature", "export"}, {"status", "success"}, {"duration_ms", c.duration}}));
    }
    // A job begun under an earlier statistics preference reports nothing.
    Json job = MUST(start_local_job(kProjectId, "export", "x"));
    // The record took its analyticsEpoch when it started. Raising the epoch now leaves that value
    // behind the current one.
    raise_analytics_epoch();
    analytics.clear();
    finish_local_job(job, nullptr);
    EXPECT_TRUE(analytics.events().empty());
}

TEST_F(LocalJobs, ListingMarksRunningJobsWhoseCreatorIsGone) {
    // Only a positive integer pid of a live process keeps a job running. Zero and negative numbers
    // address process groups in kill(), so they must not pass for a living process. The fourth row
    // has the right number as a floating-point value, which is refused for its type.
    const struct {
        const char* id;
        Json pid;
        bool alive;
    } cases[] = {
        {"00000000-0000-4000-8000-000000000001", Json(static_cast<std::uint64_t>(::getpid())), true},
        {"00000000-0000-4000-8000-000000000002", Json(0u), false},
        {"00000000-0000-4000-8000-000000000003", Json(-5), false},
        {"00000000-0000-4000-8000-000000000004", Json(static_cast<double>(::getpid())), false},
        {"00000000-0000-4000-8000-000000000005", Json(nullptr), false},
        {"00000000-0000-4000-8000-000000000006", json_integer(ended_pid()), false},
    };
    for (const auto& c : cases) {
        Json members = {{"createdAt", "2024-01-01T00:00:00.000Z"}};
        // A null in the table stands for a record without any pid member.
        if (!c.pid.is_null()) members["pid"] = c.pid;
        write_record(c.id, members);
    }
    const Json jobs = MUST(load_jobs());
    ASSERT_EQ(jobs.size(), std::size(cases));
    for (const auto& c : cases) {
        // Read from disk, because listing has to store the new status and not merely return it.
        const Json written = MUST(read_json_file(home_.data_dir() / "jobs" / (std::string(c.id) + ".json")));
        EXPECT_EQ(written["status"], c.alive ? "running" : "error") << c.id;
        if (!c.alive) {
            EXPECT_EQ(written["error"], "上次任务被中断，请重试") << c.id;
        }
    }
    // Settling dead jobs while listing is silent: no job-progress event goes out for the five
    // changed records.
    EXPECT_TRUE(events_.events().empty());
}

// A job found dead can never remove its own hidden output: whoever finds it
// does, but only the one file of the job's own name.
TEST_F(LocalJobs, AJobFoundDeadLosesItsTemporaryOutputAndNothingElse) {
    const fs::path out = home_.root() / "out";
    fs::create_directories(out);
    const std::int64_t dead = ended_pid();
    // A file is removed only if its job is dead and its name is .vantrel- plus that job's own id
    // and an extension. The fourth row carries the id of job 11 while belonging to job 14, so it
    // stays. The last one leads out of the folder and must not be followed.
    const struct {
        const char* id;
        const char* recorded;  // file name in `out`
        bool alive;
        bool removed;
    } cases[] = {
        {"00000000-0000-4000-8000-000000000011", ".vantrel-00000000-0000-4000-8000-000000000011.mp4", false, true},
        {"00000000-0000-4000-8000-000000000012", ".vantrel-00000000-0000-4000-8000-000000000012.mp4", true, false},
        {"00000000-0000-4000-8000-000000000013", "film.mp4", false, false},  // the target itself
        {"00000000-0000-4000-8000-000000000014", ".vantrel-00000000-0000-4000-8000-000000000011.mp4x", false, false},
        {"00000000-0000-4000-8000-000000000015", "../project.json", false, false},
    };
    for (const auto& c : cases) {
        write_text(out / c.recorded, "partial");
        const Json pid = c.alive ? Json(static_cast<std::uint64_t>(::getpid())) : json_integer(dead);
        write_record(c.id, {{"pid", pid}, {"output", (out / "film.mp4").string()},
                            {"temporaryOutput", (out / c.recorded).string()}});
    }
    // The last row has already written to this path through "..", so this merely replaces the
    // content. The file must survive the listing either way.
    write_text(home_.root() / "project.json", "{}");
    MUST(load_jobs());
    for (const auto& c : cases) EXPECT_EQ(fs::exists(out / c.recorded), !c.removed) << c.id;
    EXPECT_TRUE(fs::exists(home_.root() / "project.json"));
}

// The legacy job wait reads one record at a time; a dead job must end it.
TEST_F(LocalJobs, ReadingOneRecordMarksADeadJobAsTheListingDoes) {
    const std::string id = "00000000-0000-4000-8000-000000000021";
    const fs::path temporary = home_.root() / (".vantrel-" + id + ".mp4");
    write_text(temporary, "partial");
    write_record(id, {{"pid", json_integer(ended_pid())}, {"temporaryOutput", temporary.string()}});
    const Json read = MUST(read_job_record(id));
    EXPECT_EQ(read["status"], "error");
    EXPECT_EQ(read["error"], "上次任务被中断，请重试");
    // The returned value and the file must agree, or the next reader would find the job running
    // again.
    EXPECT_EQ(stored(read)["status"], "error");
    EXPECT_FALSE(fs::exists(temporary));

    const std::string live = "00000000-0000-4000-8000-000000000022";
    write_record(live, {{"pid", static_cast<std::uint64_t>(::getpid())}});
    EXPECT_EQ(MUST(read_job_record(live))["status"], "running");
    // An id that is really a path is refused as invalid, not reported as a missing record.
    EXPECT_EQ(read_job_record("../x").error().message(), "无效的项目或任务 ID");
}

TEST_F(LocalJobs, ListingIsNewestFirstAndSkipsMarkersAndBrokenFiles) {
    const std::string older = "00000000-0000-4000-8000-00000000000a";
    const std::string newer = "00000000-0000-4000-8000-00000000000b";
    const std::string undated = "00000000-0000-4000-8000-00000000000c";
    // The ids sort as a, b, c while the expected order is b, a, c, so sorting by file name would
    // not pass. A record without a date goes last. The status "done" keeps these records, which
    // have no pid, from being marked as interrupted.
    write_record(undated, {{"status", "done"}});
    write_record(older, {{"status", "done"}, {"createdAt", "2024-01-01T00:00:00.000Z"}});
    write_record(newer, {{"status", "done"}, {"createdAt", "2024-05-01T00:00:00.000Z"}});
    write_text(home_.data_dir() / "jobs" / (older + ".cancel"), "");
    // Unreadable JSON must not make the whole listing fail: of the five files in the folder, the
    // three records remain.
    write_text(home_.data_dir() / "jobs" / "broken.json", "{");
    const Json jobs = MUST(load_jobs());
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0]["id"], newer);
    EXPECT_EQ(jobs[1]["id"], older);
    EXPECT_EQ(jobs[2]["id"], undated);
}

TEST_F(LocalJobs, CancelLeavesAMarkerOnlyForARunningJob) {
    const Json running = MUST(start_local_job(kProjectId, "export", "x"));
    const std::string id = running["id"];
    MUST(request_job_cancel(id));
    EXPECT_EQ(read_text(home_.data_dir() / "jobs" / (id + ".cancel")), "");

    Json finished = MUST(start_local_job(kProjectId, "export", "x"));
    finish_local_job(finished, nullptr);
    // The job's record already says it is done, so there is nobody left to act on a marker, and
    // none may be left behind.
    auto refused = request_job_cancel(finished["id"].get<std::string>());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "任务已结束");
    EXPECT_FALSE(fs::exists(home_.data_dir() / "jobs" / (finished["id"].get<std::string>() + ".cancel")));

    EXPECT_EQ(request_job_cancel("../../etc").error().message(), "无效的项目或任务 ID");
    // This id is well formed but has no record, which must fail as well.
    EXPECT_FALSE(request_job_cancel("00000000-0000-4000-8000-0000000000ff").ok());
}

TEST_F(LocalJobs, SavingNeedsATextId) {
    // A number does not count as an id, and the message is that of a missing field. The refusal
    // comes without an event.
    auto refused = save_job_and_notify(Json{{"id", 3u}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "缺少字段 id");
    EXPECT_TRUE(events_.events().empty());
}

TEST_F(LocalJobs, StopCancelsEveryRegisteredJobAndSignalsItsChild) {
    const Json job = MUST(start_local_job(kProjectId, "export", "x"));
    const std::string id = job["id"];
    // Sleeps far longer than the case should take, so an early end by SIGTERM can only come from
    // stopping the jobs.
    auto child = MUST(ChildProcess::spawn(new_runtime_strand(), ProcessSpec{.program = "/bin/sleep", .args = {"30"}}));
    {
        // record_job_pid takes the guard, so the lock has to be held for the call. The block
        // releases it before the jobs are stopped.
        auto guard = lock_local_jobs();
        record_job_pid(guard, id, *child.pid());
    }
    // Registers the job as running in this process for as long as the entry lives, so it must
    // still be in scope when the jobs are stopped.
    RunningJobEntry entry(id);
    stop_local_jobs();
    EXPECT_TRUE(fs::exists(home_.data_dir() / "jobs" / (id + ".cancel")));
    // The lambda is a temporary that lives until the end of this full expression. block_on
    // finishes within it, so the coroutine's reference to child stays valid.
    const ExitStatus status = MUST(block_on([&]() -> Task<Result<ExitStatus>> { co_return co_await child.wait(); }()));
    EXPECT_EQ(status.signal, SIGTERM);
}

}  // namespace
}  // namespace vantrel::media
