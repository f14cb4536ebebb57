/*
 * Drives start_export, get_export and cancel_export through a whole job. start_export answers at
 * once with a running record, the export goes on in the background, and the tests poll get_export
 * until the status changes. The last test covers targets that are refused before a job record is
 * made.
 */
#include <gtest/gtest.h>

#include "store/data_directory.h"
#include "tests/support/media_files.h"
#include "tests/support/poll_until.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/single_source_project.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {
namespace fs = std::filesystem;
using namespace testing;

class ExportTools : public ::testing::Test {
protected:
    void SetUp() override { MUST(store::ensure_data_directory()); }

    // The job record once it has left "running".
    Json finished(const std::string& job_id) {
        Json job;
        // Each poll overwrites job, so after the 60 second limit the caller still gets the last
        // record read, and the failure message shows it.
        const bool ended = poll_until(
            [&] {
                job = MUST(call_tool("get_export", Json{{"jobId", job_id}}));
                return job["status"] != "running";
            },
            std::chrono::seconds(60));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(ended) << to_compact_json(job);
        return job;
    }

    // Counts the entries of the jobs folder. The iterator throws if the folder is missing, so the
    // folder has to exist even when no job was ever started.
    std::size_t job_count() {
        const fs::path jobs = store::resolve_data_directory() / "jobs";
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(jobs), fs::directory_iterator()));
    }

    TempHome home;
};

TEST_F(ExportTools, ExportsTheTimelineAsABackgroundJob) {
    const fs::path file = make_video_clip(home.root() / "clip.mkv", tone_clip(2));
    const std::string project = single_source_project(imported_clip_asset(file, 2.0));
    const fs::path output = home.root() / "out.mp4";

    const Json job = MUST(call_tool("start_export", Json{{"projectId", project}, {"outputPath", output.string()}}));
    EXPECT_EQ(job["kind"], "export");
    EXPECT_EQ(job["status"], "running");
    // Compared as text, so the way the number is written counts as well as its value.
    EXPECT_EQ(to_compact_json(job["progress"]), "0");
    EXPECT_EQ(job["output"], output.string());
    EXPECT_EQ(job["projectId"], project);

    const Json done = finished(job["id"].get<std::string>());
    EXPECT_EQ(done["status"], "done") << to_compact_json(done);
    EXPECT_TRUE(fs::is_regular_file(output));
}

TEST_F(ExportTools, CancelStopsARunningExport) {
    const fs::path input = make_stalling_input(home.root() / "stalled.mkv");
    const std::string project = single_source_project(imported_clip_asset(input, 2.0));
    const fs::path output = home.root() / "never.mp4";

    const Json job = MUST(call_tool("start_export", Json{{"projectId", project}, {"outputPath", output.string()}}));
    const std::string id = job["id"].get<std::string>();
    // The answer merely acknowledges the request. The job reaches "cancelled" later, which is why
    // the test polls for it.
    EXPECT_EQ(to_compact_json(MUST(call_tool("cancel_export", Json{{"jobId", id}}))), R"({"cancelRequested":true})");
    EXPECT_EQ(finished(id)["status"], "cancelled");
    EXPECT_FALSE(fs::exists(output));
}

// Each row passes the checks before the one it names. The extension must be lower-case .mp4 and
// the path absolute. The source clip exists on disk too, yet it gets the asset message, so that
// check runs before the one for existing files. The "/./" spelling of the same path is caught as
// well, so the paths are not compared as plain strings.
TEST_F(ExportTools, RefusedTargetsLeaveNoJob) {
    // An MP4 source, so that only the asset check can refuse its path.
    VideoClip mp4 = tone_clip(1);
    mp4.audio_codec = "aac";
    const fs::path file = make_video_clip(home.root() / "clip.mp4", mp4);
    const std::string project = single_source_project(imported_clip_asset(file, 1.0));
    vantrel::testing::write_text(home.root() / "taken.mp4", "x");
    struct Case {
        Json arguments;
        const char* error;
    } cases[] = {
        // The output path is read before the project.
        {Json{{"projectId", "no-such-project"}}, "缺少字段 outputPath"},
        {Json{{"projectId", project}, {"outputPath", (home.root() / "OUT.MP4").string()}},
         "导出位置必须是绝对路径的 MP4 文件"},
        {Json{{"projectId", project}, {"outputPath", "out.mp4"}}, "导出位置必须是绝对路径的 MP4 文件"},
        {Json{{"projectId", project}, {"outputPath", (home.root() / "missing" / "out.mp4").string()}},
         "导出目录不存在"},
        {Json{{"projectId", project}, {"outputPath", file.string()}}, "不能覆盖项目中的原始素材"},
        {Json{{"projectId", project}, {"outputPath", home.root().string() + "/./clip.mp4"}}, "不能覆盖项目中的原始素材"},
        {Json{{"projectId", project}, {"outputPath", (home.root() / "taken.mp4").string()}},
         "目标文件已存在，请选择新文件名"},
    };
    for (const Case& c : cases) {
        const auto outcome = call_tool("start_export", c.arguments);
        ASSERT_FALSE(outcome.ok()) << c.error;
        EXPECT_EQ(outcome.error().message(), c.error);
    }
    // The refusals happen before a job record is written, so not even a failed job is left behind.
    EXPECT_EQ(job_count(), 0u);
}

}  // namespace
}  // namespace vantrel::tools
