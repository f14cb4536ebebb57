/*
 * Checks that a project's video gets one bounded H.264 preview beside it, that later or
 * simultaneous requests share that file, and that refusals and failures leave none behind. The
 * fixture makes a real clip with FFmpeg before each case. A script named in VANTREL_FFMPEG then
 * takes FFmpeg's place and records its runs, which is how the cases tell encoding from reuse.
 */
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/runtime.h"
#include "media/asset_preview.h"
#include "store/data_directory.h"
#include "tests/support/media_files.h"
#include "tests/support/media_probe.h"
#include "tests/support/scoped_env.h"
#include "tests/support/shell_script.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;

using namespace testing;

class AssetPreview : public ::testing::Test {
public:
    TempHome home;
    fs::path project_folder;
    fs::path preview;
    // Written only by the scripts below; if the file does not exist, no script has run.
    fs::path ffmpeg_runs = home.root() / "ffmpeg-runs";

    void SetUp() override {
        MUST(store::ensure_data_directory());
        Json document = testing::empty_document();
        // The project is written twice: the first time to learn its folder, where the clip is
        // made, and the second time with the assets that point at the clip.
        project_folder = testing::write_project(home, document);
        const fs::path video = make_video_clip(project_folder / "wide.mp4",
                                               {.size = "2000x1500", .rate = 10, .seconds = 1.0,
                                                .output_options = {"-preset", "ultrafast", "-shortest"}});
        Json video_asset = testing::video_asset("wide", 1.0);
        video_asset["path"] = video.string();
        // The audio asset points at the same video file, so its refusal can depend only on the
        // asset's kind.
        document["assets"] = Json::array({video_asset, testing::audio_asset("voice", video.string())});
        testing::write_project(home, document);
        preview = project_folder / "preview-wide.mp4";
    }

    // From here on "ffmpeg" is a script that records its runs, lists an
    // H.264 encoder, and otherwise writes a partial output and fails.
    ScopedEnv broken_ffmpeg() {
        // The run is recorded first, so even a request for the encoder list counts. The empty loop
        // leaves the last argument, the output path, in $last; the partial file written there
        // gives the caller something to clean up.
        write_script(home.root() / "ffmpeg", "echo run >> '" + ffmpeg_runs.string() + "'\n"
                                             "case \"$*\" in *-encoders*) echo ' V....D libx264'; exit 0;; esac\n"
                                             "for last; do :; done\necho partial > \"$last\"\n"
                                             "echo 'broken input' >&2\nexit 1");
        // The setting lasts as long as the returned object, so the caller has to keep it in a
        // variable.
        return ScopedEnv("VANTREL_FFMPEG", (home.root() / "ffmpeg").string());
    }
};

TEST_F(AssetPreview, WideVideoGetsABoundedH264CopyMadeOnce) {
    MUST(block_on(prepare_asset_preview(kProjectId, "wide")));
    const Json probed = ffprobe_json(preview);
    const Json& video = probed["streams"][0];
    EXPECT_EQ(video["codec_name"], "h264");
    // 2000x1500 is scaled by 1280/2000 = 0.64, which gives a height of 960.
    EXPECT_EQ(video["width"], 1280);
    EXPECT_EQ(video["height"], 960);
    EXPECT_EQ(probed["streams"][1]["codec_name"], "aac");
    // The finished preview must be the only file with this prefix; a leftover from the encoding
    // would show here.
    for (const auto& entry : fs::directory_iterator(project_folder))
        EXPECT_TRUE(entry.path() == preview || !entry.path().filename().string().starts_with("preview-")) << entry.path();

    // FFmpeg would now fail and be recorded, so a success with no recorded run proves that the
    // existing copy was used.
    const ScopedEnv ffmpeg = broken_ffmpeg();
    MUST(block_on(prepare_asset_preview(kProjectId, "wide")));
    EXPECT_FALSE(fs::exists(ffmpeg_runs));
}

// Two requests at once, as a reloaded page and the page before it make:
// FFmpeg (the real one, counted by a wrapper) encodes the video once.
TEST_F(AssetPreview, RequestsAtOnceShareOneRender) {
    // Only commands with an input are counted, so questions such as the encoder list do not add to
    // the number. exec then hands the arguments to the real FFmpeg unchanged.
    write_script(home.root() / "ffmpeg", "case \"$*\" in *' -i '*) echo run >> '" + ffmpeg_runs.string() + "';; esac\n"
                                         "exec /usr/bin/ffmpeg \"$@\"");
    const ScopedEnv ffmpeg("VANTREL_FFMPEG", (home.root() / "ffmpeg").string());
    // Both tasks are started before either is waited for, so the second request can arrive while
    // the first is still encoding.
    auto first = spawn_task(prepare_asset_preview(kProjectId, "wide"));
    auto second = spawn_task(prepare_asset_preview(kProjectId, "wide"));
    MUST(first.wait());
    MUST(second.wait());
    EXPECT_EQ(read_file_bytes(ffmpeg_runs).value_or(""), "run\n");
    EXPECT_EQ(ffprobe_json(preview)["streams"][0]["width"], 1280);
}

TEST_F(AssetPreview, OnlyVideosGetOneAndFailuresLeaveNothing) {
    const ScopedEnv ffmpeg = broken_ffmpeg();
    auto result = block_on(prepare_asset_preview(kProjectId, "voice"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "只有视频需要兼容预览");
    result = block_on(prepare_asset_preview(kProjectId, "missing"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "素材不存在");
    // Both refusals come from the project document alone, before FFmpeg is asked anything.
    EXPECT_FALSE(fs::exists(ffmpeg_runs));

    result = block_on(prepare_asset_preview(kProjectId, "wide"));
    ASSERT_FALSE(result.ok());
    // What FFmpeg wrote to its error output is passed on, line break included.
    EXPECT_EQ(result.error().message(), "ffmpeg 执行失败: broken input\n");
    // The script left a partial output before failing, so a count of zero means that it was
    // removed.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(project_folder))
        files += entry.path().filename().string().starts_with("preview-") ? 1 : 0;
    EXPECT_EQ(files, 0u);
}

}  // namespace
}  // namespace vantrel::media
