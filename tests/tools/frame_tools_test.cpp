/*
 * Tests inspect_frame, which returns one picture of an asset as base64 JPEG data. The fixture
 * stores a project with a video, a still and a sound, and the inspect helper calls the tool with a
 * time and an optional asset id. One test decodes the picture and lets ffprobe measure it; the
 * other goes through valid and invalid times for each kind of asset.
 */
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/process.h"
#include "base/runtime.h"
#include "store/asset_edits.h"
#include "store/data_directory.h"
#include "store/project_creation.h"
#include "tests/support/media_files.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {
namespace fs = std::filesystem;
using namespace testing;

// Decodes without the program's own code, so a mistake in the encoder cannot cancel itself out.
// Expects only alphabet characters and padding, since any other character would corrupt the bits.
std::string independent_base64_decode(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') break;
        bits = (bits << 6) | static_cast<unsigned>(alphabet.find(c));
        // Each character adds 6 bits, and a byte is taken from the top once 8 are waiting. For
        // "TW" the values 19 and 22 give 1238 with 12 bits; shifting right by 4 gives 77, the
        // letter M, and 4 bits wait for the next character.
        if ((count += 6) >= 8) bytes.push_back(static_cast<char>((bits >> (count -= 8)) & 0xFF));
    }
    return bytes;
}

// A project with a 5 s video, a still picture and a sound, in that order.
class InspectFrame : public ::testing::Test {
protected:
    void SetUp() override {
        MUST(store::ensure_data_directory());
        const fs::path video = make_video_clip(home.root() / "clip.mkv", tone_clip(5));
        const fs::path still = make_image(home.root() / "still.png");
        Json image = imported_clip_asset(still, 0.0, false);
        image["id"] = "still";
        image["kind"] = "image";
        // Copies the video's record and changes its id, kind and path. No sound.wav is written, so
        // this asset is a record without a file.
        Json sound = imported_clip_asset(video, 5.0);
        sound["id"] = "sound";
        sound["kind"] = "audio";
        sound["path"] = (home.root() / "sound.wav").string();
        project = MUST(store::create_project("Frames"))["id"].get<std::string>();
        MUST(store::add_imported_assets(project, 1, {imported_clip_asset(video, 5.0), image, sound}, false));
    }

    // seconds is Json so that a test can pass a string or an integer. Without an asset the assetId
    // key is left out, and the tool takes the project's first asset.
    Result<Json> inspect(Json seconds, std::optional<std::string> asset = std::nullopt) {
        Json arguments = {{"projectId", project}, {"seconds", seconds}};
        if (asset) arguments["assetId"] = *asset;
        return call_tool("inspect_frame", arguments);
    }

    TempHome home;
    std::string project;
};

TEST_F(InspectFrame, ReturnsA960WideJpegOfTheFirstAsset) {
    const Json frame = MUST(inspect(1.5));
    EXPECT_EQ(frame["mimeType"], "image/jpeg");
    EXPECT_EQ(frame["time"], 1.5);
    EXPECT_EQ(frame["assetId"], "a1");

    const fs::path jpeg = home.root() / "frame.jpg";
    // The string holds raw JPEG bytes, not text.
    vantrel::testing::write_text(jpeg, independent_base64_decode(frame["data"].get<std::string>()));
    ProcessSpec probe{.program = "ffprobe",
                      .args = {"-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0",
                               jpeg.string()}};
    const auto probed = MUST(block_on(run_process(probe)));
    // ffprobe names the codec of a JPEG picture mjpeg, and p=0 leaves out the section name, so the
    // output is just the three values.
    EXPECT_EQ(probed.stdout_bytes, "mjpeg,960,720\n");
}

// In the 5 s video 4.9 still gives a picture, while 5.0 and 5.5 share one message. A numeric
// string is not converted, and an unknown asset has its own error.
TEST_F(InspectFrame, TimesOutsideThePictureFail) {
    struct Case {
        Json seconds;
        std::optional<std::string> asset;
        const char* error;  // nullptr: a picture comes back
    } cases[] = {
        {0u, std::nullopt, nullptr},
        {4.9, std::nullopt, nullptr},
        // The duration itself passes the check but has no picture left.
        {5.0, std::nullopt, "画面时间无效"},
        {5.5, std::nullopt, "画面时间无效"},
        {-0.5, std::nullopt, "画面时间无效"},
        // A still shows its one picture at any time.
        {3.0, "still", nullptr},
        {0u, "sound", "画面时间无效"},
        {"1", std::nullopt, "无效数值 seconds"},
        {1u, "missing", "素材不存在"},
    };
    for (const Case& c : cases) {
        const auto frame = inspect(c.seconds, c.asset);
        if (c.error) {
            ASSERT_FALSE(frame.ok()) << c.seconds;
            EXPECT_EQ(frame.error().message(), c.error) << c.seconds;
        } else {
            ASSERT_TRUE(frame.ok()) << c.seconds << ": " << frame.error().message();
            EXPECT_FALSE(frame.value()["data"].get<std::string>().empty());
        }
    }
}

}  // namespace
}  // namespace vantrel::tools
