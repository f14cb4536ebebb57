#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "base/json.h"
#include "store/data_directory.h"
#include "tests/support/child_processes.h"
#include "tests/support/poll_until.h"
#include "tests/support/spawned_program.h"
#include "tests/support/store/job_records.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::size_t hidden_outputs(const fs::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".vantrel-")) ++count;
    return count;
}

// However the program ends, no FFmpeg of its export outlives it, and the
// hidden file FFmpeg wrote is gone once the job has been listed.
class ProgramEnd : public ::testing::Test {
protected:
    void SetUp() override {
        MUST(store::ensure_data_directory());
        fs::create_directories(out_);
        const fs::path folder = write_project(home_, document_);
        document_ = with_two_clips(document_, folder, 1.0);
        document_["timeline"]["clips"][1]["out"] = 600u;  // ten minutes of still picture
        write_project(home_, document_);
    }

    std::string export_arguments() const {
        return R"({"projectId":")" + std::string(kProjectId) + R"(","outputPath":")" + output_.string() + "\"}";
    }
    // FFmpeg, and the program that arms its parent-death signal, name the
    // hidden output on their command line.
    std::vector<pid_t> exporting() const { return processes_mentioning((out_ / ".vantrel-").string()); }

    void expect_nothing_left_once_listed() {
        EXPECT_TRUE(poll_until([&] { return exporting().empty(); }, 1s)) << "an FFmpeg of the run is still alive";
        const Finished listed = run_program({"job", "list"});
        EXPECT_EQ(listed.status, 0) << listed.err;
        EXPECT_EQ(hidden_outputs(out_), 0u);
        EXPECT_FALSE(fs::exists(output_));
    }

    TempHome home_;
    Json document_ = empty_document();
    fs::path out_ = home_.root() / "out";
    fs::path output_ = out_ / "film.mp4";
};

TEST_F(ProgramEnd, InterruptedOrKilledExportLeavesNoFfmpegAndNoHiddenFile) {
    for (const int number : {SIGINT, SIGKILL}) {
        SpawnedProgram run({"tool", "start_export", export_arguments()});
        ASSERT_TRUE(poll_until([&] { return !exporting().empty(); }, 60s)) << "FFmpeg never started";
        // Until FFmpeg has begun its file, there is nothing to leave.
        ASSERT_TRUE(poll_until([&] { return hidden_outputs(out_) > 0; }, 30s));
        run.signal(number);
        const Finished finished = run.finish(false);
        EXPECT_EQ(finished.status, number == SIGINT ? 0 : 128 + SIGKILL) << finished.err;
        expect_nothing_left_once_listed();
    }
}

TEST_F(ProgramEnd, TimedOutWaitStopsTheExportBeforeTheProgramEnds) {
    const Finished finished =
        run_program({"export", "start", "--project", kProjectId, "--output", output_.string(), "--timeout", "0"});
    EXPECT_EQ(finished.status, 4) << finished.err;
    expect_nothing_left_once_listed();
}

// The job's process died; its record says "running" for ever.
TEST_F(ProgramEnd, LegacyWaitForADeadJobEndsWithTheInterruption) {
    const Json job = write_job_record(Json{{"kind", "export"}, {"status", "running"}, {"progress", 0u},
                                           {"pid", 999999999u}, {"createdAt", "2025-01-01T00:00:00.000Z"}});
    SpawnedProgram run({"tool", "get_export", to_compact_json(Json{{"jobId", job["id"]}})});
    // Only a safety net: a loaded machine starts the program slowly.
    const bool ended = poll_until([&] { return !process_running(run.pid()); }, 60s);
    if (!ended) run.signal(SIGKILL);
    const Finished finished = run.finish();
    ASSERT_TRUE(ended) << "the wait never ended";
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.err, "{\"error\":\"\\\"上次任务被中断，请重试\\\"\"}\n");
}

}  // namespace
}  // namespace vantrel::testing
