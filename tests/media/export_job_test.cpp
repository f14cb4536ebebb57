/*
 * Runs whole exports against a temporary home, with real media and the real tools. A test writes a
 * project, calls start_export, which returns the job's record while the work goes on, and then
 * polls with wait_for_job_end before looking at the output. Results are judged by the film's
 * probed length, the final record, and what is left in the output and project folders. Requests
 * that are refused must fail in start_export itself, without a job record.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/files.h"
#include "base/runtime.h"
#include "media/caption_frames_hook.h"
#include "media/export_job.h"
#include "media/local_jobs.h"
#include "store/data_directory.h"
#include "tests/support/caption_pictures.h"
#include "tests/support/fake_motion_renderer.h"
#include "tests/support/media_probe.h"
#include "tests/support/store/job_records.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;

using namespace testing;

// Looks at the folder's direct entries only. An empty prefix and suffix match any name, so
// count_entries(folder, "") counts everything in it.
std::size_t count_entries(const fs::path& folder, const std::string& prefix, const std::string& suffix = "") {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(suffix)) ++count;
    }
    return count;
}

class ExportJob : public ::testing::Test {
public:
    TempHome home;
    fs::path project_folder;
    fs::path out_dir = home.root() / "out";
    Json document = testing::empty_document();

    void SetUp() override {
        // The data directory has to exist before the project is written.
        MUST(store::ensure_data_directory());
        fs::create_directories(out_dir);
        project_folder = testing::write_project(home, document);
        // The hook lives outside the fixture and would outlast it, so TearDown takes it away
        // again.
        set_caption_frame_renderer(draw_test_captions);
    }
    void TearDown() override { set_caption_frame_renderer(nullptr); }

    // The media files are made inside project_folder, which SetUp has created by then. The
    // document is written a second time because the job works from the stored project. The
    // timeline is the given seconds of video plus 2 s of still picture.
    void write_two_clip_project(double video_seconds = 3.0) {
        document = with_two_clips(document, project_folder, video_seconds);
        testing::write_project(home, document);
    }

    std::size_t job_records() { return count_entries(home.data_dir() / "jobs", "", ".json"); }
};

TEST_F(ExportJob, RangeExportEndsDoneWithTheRangeLengthAndNoLeftovers) {
    write_two_clip_project();
    const fs::path output = out_dir / "film.mp4";
    // The timeline is 3 + 2 = 5 s long. The range from 2.0 to 4.5 crosses the cut at 3 s and must
    // give 2.5 s of film.
    const Json job = MUST(block_on(start_export(kProjectId, output.string(), ExportRange{2.0, 4.5}, false)));
    EXPECT_EQ(job["status"], "running");
    EXPECT_EQ(job["kind"], "export");
    EXPECT_EQ(job["output"], output.string());

    const Json finished = wait_for_job_end(job["id"].get<std::string>());
    EXPECT_EQ(finished["status"], "done") << to_pretty_json(finished);
    EXPECT_TRUE(json_values_equal(finished["progress"], Json(1u)));
    EXPECT_EQ(finished["message"], "正在导出视频");
    EXPECT_NEAR(probed_duration(output), 2.5, 0.1);
    // The unfinished film lies beside the target and the caption pictures in the project folder,
    // so both places are searched for remains.
    EXPECT_EQ(count_entries(out_dir, ".vantrel-"), 0u);
    EXPECT_EQ(count_entries(project_folder, "captions-"), 0u);
}

TEST_F(ExportJob, ConfirmedTargetIsReplaced) {
    write_two_clip_project(1.0);
    const fs::path output = out_dir / "film.mp4";
    // This text is no film, so the probed length of 1 + 2 = 3 s below also proves that the old
    // content is gone.
    write_text(output, "an older film");
    const Json job = MUST(block_on(start_export(kProjectId, output.string(), std::nullopt, true)));
    EXPECT_EQ(wait_for_job_end(job["id"].get<std::string>())["status"], "done");
    EXPECT_NEAR(probed_duration(output), 3.0, 0.1);
}

TEST_F(ExportJob, CancelledExportLeavesNoTarget) {
    write_two_clip_project();
    // The long clip keeps the job busy, so that the cancel request arrives before the film is
    // finished.
    document["timeline"]["clips"][1]["out"] = 600u;  // ten minutes of still picture
    testing::write_project(home, document);
    const fs::path output = out_dir / "film.mp4";
    const Json job = MUST(block_on(start_export(kProjectId, output.string(), std::nullopt, false)));
    MUST(request_job_cancel(job["id"].get<std::string>()));

    const Json finished = wait_for_job_end(job["id"].get<std::string>());
    EXPECT_EQ(finished["status"], "cancelled");
    EXPECT_EQ(finished["error"], "任务已取消");
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(count_entries(out_dir, ".vantrel-"), 0u);
    EXPECT_EQ(count_entries(project_folder, "captions-"), 0u);
}

TEST_F(ExportJob, AnimationUsedThreeTimesIsRenderedOnce) {
    const FakeMotionRenderer renderer;
    const fs::path frames = project_folder / "mg";
    Json asset = testing::animation_asset("mg", frames, 30u, 1.0, 30u);
    // The manifest repeats the asset's params, frame count and render version, so the frames
    // written match what the document describes: 30 frames at 30 fps for 1 s.
    write_render_request(frames, 30, {{"params", asset["graphic"]["params"]}, {"frameCount", 30u},
                                      {"renderVersion", 1u}});
    document["assets"] = Json::array({asset});
    // The third clip starts half a second into the animation, so the film lasts 1 + 1 + 0.5 = 2.5
    // s.
    document["timeline"]["clips"] = Json::array({testing::clip("c1", "mg", "v1", 0.0, 0.0, 1.0),
                                                 testing::clip("c2", "mg", "v1", 1.0, 0.0, 1.0),
                                                 testing::clip("c3", "mg", "v1", 2.0, 0.5, 1.0)});
    testing::write_project(home, document);
    const fs::path output = out_dir / "mg.mp4";
    const Json job = MUST(block_on(start_export(kProjectId, output.string(), std::nullopt, false)));
    const Json finished = wait_for_job_end(job["id"].get<std::string>());
    EXPECT_EQ(finished["status"], "done") << to_pretty_json(finished);
    EXPECT_EQ(renderer_runs(frames), 1u);
    EXPECT_NEAR(probed_duration(output), 2.5, 0.1);
}

TEST_F(ExportJob, RefusedRequestsWriteNothing) {
    write_two_clip_project(1.0);
    write_text(out_dir / "taken.mp4", "someone's film");
    fs::create_symlink(out_dir / "taken.mp4", out_dir / "link.mp4");
    fs::create_directories(out_dir / "folder.mp4");
    // The doubled slash spells the path of the project's own video differently, so comparing the
    // strings alone would not recognise it. Replacing is allowed in this case, which shows that
    // consent does not extend to source media.
    const std::string video_doubled = project_folder.string() + "//clip.mp4";
    // The project is 3 s long at 25 fps, so a frame lasts 0.04 s. The range from 1.0 to 1.03 is
    // shorter than that, the one from 5.0 starts after the end, and the last one runs backwards;
    // the three get the same message.
    struct Case {
        std::string output;
        std::optional<ExportRange> range;
        bool replace;
        const char* message;
    } cases[] = {
        {"film.mp4", std::nullopt, false, "导出位置必须是绝对路径的 MP4 文件"},
        {(out_dir / "FILM.MP4").string(), std::nullopt, false, "导出位置必须是绝对路径的 MP4 文件"},
        {(out_dir / "film.mov").string(), std::nullopt, false, "导出位置必须是绝对路径的 MP4 文件"},
        {"", std::nullopt, false, "导出位置必须是绝对路径的 MP4 文件"},
        {(out_dir / "missing" / "film.mp4").string(), std::nullopt, false, "导出目录不存在"},
        {video_doubled, std::nullopt, true, "不能覆盖项目中的原始素材"},
        {(out_dir / "taken.mp4").string(), std::nullopt, false, "目标文件已存在，请选择新文件名"},
        {(out_dir / "link.mp4").string(), std::nullopt, true, "只能替换普通文件"},
        {(out_dir / "folder.mp4").string(), std::nullopt, true, "只能替换普通文件"},
        {(out_dir / "film.mp4").string(), ExportRange{1.0, 1.03}, false, "选区太短，无法导出"},
        {(out_dir / "film.mp4").string(), ExportRange{5.0, 9.0}, false, "选区太短，无法导出"},
        {(out_dir / "film.mp4").string(), ExportRange{2.0, 1.0}, false, "选区太短，无法导出"},
    };
    for (const Case& test_case : cases) {
        SCOPED_TRACE(test_case.output);
        const auto result = block_on(start_export(kProjectId, test_case.output, test_case.range, test_case.replace));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), test_case.message);
    }
    EXPECT_EQ(job_records(), 0u);
    EXPECT_EQ(read_text(out_dir / "taken.mp4"), "someone's film");
    // The three entries are the file, the link and the folder made above; a fourth would be
    // something a refused request left behind.
    EXPECT_EQ(count_entries(out_dir, ""), 3u);
}

TEST_F(ExportJob, NegativeRangeStartCountsFromZero) {
    write_two_clip_project(1.0);
    const fs::path output = out_dir / "film.mp4";
    // The start is raised to 0, so the film lasts 1.5 s and not the 6.5 s between the two numbers.
    const Json job = MUST(block_on(start_export(kProjectId, output.string(), ExportRange{-5.0, 1.5}, false)));
    EXPECT_EQ(wait_for_job_end(job["id"].get<std::string>())["status"], "done");
    EXPECT_NEAR(probed_duration(output), 1.5, 0.1);
}

TEST_F(ExportJob, EmptyTimelineIsRefused) {
    // SetUp has stored a document without clips, and this test leaves it that way.
    const auto result = block_on(start_export(kProjectId, (out_dir / "film.mp4").string(), std::nullopt, false));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "时间轴为空");
    EXPECT_EQ(job_records(), 0u);
}

}  // namespace
}  // namespace vantrel::media
