#include <gtest/gtest.h>

#include "media/asset_preview.h"
#include "media/export_fixture.h"
#include "media/export_job_support.h"
#include "store/data_directory.h"

namespace vantrel::media {
namespace {

using namespace testing;
using store::testing_fixture::kProjectId;

class AssetPreview : public ::testing::Test {
public:
    TempHome home;
    fs::path project_folder;
    fs::path preview;
    fs::path ffmpeg_runs = home.root() / "ffmpeg-runs";

    void SetUp() override {
        MUST(store::ensure_data_directory());
        Json document = export_fixture::empty_document();
        project_folder = store::testing_fixture::write_project(home, document);
        const fs::path video = project_folder / "wide.mp4";
        make_media({"-f", "lavfi", "-i", "testsrc=s=2000x1500:r=10:d=1", "-f", "lavfi", "-i", "sine=d=1", "-c:v",
                    "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest", video.string()});
        Json video_asset = export_fixture::video_asset("wide", 1.0);
        video_asset["path"] = video.string();
        document["assets"] = Json::array({video_asset, export_fixture::audio_asset("voice", video.string())});
        store::testing_fixture::write_project(home, document);
        preview = project_folder / "preview-wide.mp4";
    }

    // From here on "ffmpeg" is a script that records its runs, lists an
    // H.264 encoder, and otherwise writes a partial output and fails.
    ScopedEnv broken_ffmpeg() {
        write_script(home.root() / "ffmpeg", "echo run >> '" + ffmpeg_runs.string() + "'\n"
                                             "case \"$*\" in *-encoders*) echo ' V....D libx264'; exit 0;; esac\n"
                                             "for last; do :; done\necho partial > \"$last\"\n"
                                             "echo 'broken input' >&2\nexit 1");
        return ScopedEnv("VANTREL_FFMPEG", (home.root() / "ffmpeg").string());
    }
};

TEST_F(AssetPreview, WideVideoGetsABoundedH264CopyMadeOnce) {
    MUST(block_on(prepare_asset_preview(kProjectId, "wide")));
    const Json probed = ffprobe_json(preview);
    const Json& video = probed["streams"][0];
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["width"], 1280);
    EXPECT_EQ(video["height"], 960);
    EXPECT_EQ(probed["streams"][1]["codec_name"], "aac");
    for (const auto& entry : fs::directory_iterator(project_folder))
        EXPECT_TRUE(entry.path() == preview || !entry.path().filename().string().starts_with("preview-")) << entry.path();

    const ScopedEnv ffmpeg = broken_ffmpeg();
    MUST(block_on(prepare_asset_preview(kProjectId, "wide")));
    EXPECT_FALSE(fs::exists(ffmpeg_runs));
}

TEST_F(AssetPreview, OnlyVideosGetOneAndFailuresLeaveNothing) {
    const ScopedEnv ffmpeg = broken_ffmpeg();
    auto result = block_on(prepare_asset_preview(kProjectId, "voice"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "只有视频需要兼容预览");
    result = block_on(prepare_asset_preview(kProjectId, "missing"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "素材不存在");
    EXPECT_FALSE(fs::exists(ffmpeg_runs));

    result = block_on(prepare_asset_preview(kProjectId, "wide"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "ffmpeg 执行失败: broken input\n");
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(project_folder))
        files += entry.path().filename().string().starts_with("preview-") ? 1 : 0;
    EXPECT_EQ(files, 0u);
}

}  // namespace
}  // namespace vantrel::media
