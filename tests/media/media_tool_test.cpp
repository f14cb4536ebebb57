/*
 * Each test puts a small shell script in the place of a helper program by pointing a VANTREL_
 * environment variable at it, then runs it through run_media_tool, probe_h264_encoder or
 * check_runtime_tools and compares the result or the exact error text. The scripts live under the
 * fixture's temporary home, so no state passes between tests that use it. A script rewritten at
 * the same path stands for a program that was replaced, which is how the remembered encoder answer
 * is put to the test. The last test alone uses the FFmpeg that the environment offers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "base/runtime.h"
#include "base/unicode.h"
#include "base/files.h"
#include "media/h264_encoder_cache.h"
#include "media/media_tool.h"
#include "media/runtime_tools.h"
#include "tests/support/child_processes.h"
#include "tests/support/scoped_env.h"
#include "tests/support/shell_script.h"
#include "tests/support/temp_home.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;
using namespace testing;

// Runs the script body as the helper program "fake".
class MediaTool : public ::testing::Test {
protected:
    // The variable is set only while this call runs; block_on finishes the child before the scope
    // restores it. Tests that start the tool and wait later, or need other permissions, set it
    // themselves.
    Result<std::string> run_fake(const std::string& body, std::vector<std::string> args = {}) {
        const fs::path script = write_script(home_.root() / "fake", body);
        ScopedEnv program("VANTREL_FAKE", script.string());
        return block_on(run_media_tool("fake", std::move(args)));
    }

    TempHome home_;
};

// An argument with a space and an empty one must each arrive as one word. printf repeats its
// format per argument, so "a b", "" and "c" give "a b||c|"; a lost empty argument would give "a
// b|c|".
TEST_F(MediaTool, ReturnsStandardOutputOfASuccessfulRun) {
    EXPECT_EQ(MUST(run_fake("printf '%s|' \"$@\"", {"a b", "", "c"})), "a b||c|");
}

// The message is a fixed prefix plus the tail of standard error. Silence leaves the prefix alone,
// death by signal counts as a failure too, and standard output ("out") is not quoted.
TEST_F(MediaTool, FailingRunsQuoteTheLastCharactersOfStandardError) {
    struct Case {
        std::string body;
        std::string message;
    };
    // 1000 "x" then 4000 "视": exactly the Chinese characters remain.
    std::string chinese;
    // The limit counts characters, not bytes: each of these takes three bytes in UTF-8, so 12000
    // bytes must survive whole while the 1000 "x" before them are dropped.
    for (int i = 0; i < 4000; ++i) chinese += "视";
    const std::vector<Case> cases = {
        {"printf 'bad input' >&2; exit 1", "fake 执行失败: bad input"},
        {"exit 2", "fake 执行失败: "},
        {"echo out; kill -9 $$", "fake 执行失败: "},
        {"head -c 1000 /dev/zero | tr '\\0' x >&2; i=0; while [ $i -lt 4000 ]; do printf '视' >&2; i=$((i+1)); done; exit 1",
         "fake 执行失败: " + chinese},
    };
    for (const Case& c : cases) {
        auto result = run_fake(c.body);
        ASSERT_FALSE(result.ok()) << c.body;
        EXPECT_EQ(result.error().message(), c.message) << c.body;
    }
}

// 64 MiB is 67108864 bytes. One byte less passes whole, exactly that many fails, so the limit
// itself is already too much.
TEST_F(MediaTool, OutputOf64MiBOrMoreIsRefused) {
    EXPECT_EQ(MUST(run_fake("head -c 67108863 /dev/zero")).size(), 67108863u);
    auto too_large = run_fake("head -c 67108864 /dev/zero");
    ASSERT_FALSE(too_large.ok());
    EXPECT_EQ(too_large.error().message(), "输出过大");
}

TEST_F(MediaTool, AFileWithoutExecutePermissionFailsToStart) {
    const fs::path script = write_script(home_.root() / "fake", "exit 0");
    // write_script grants execute permission, so it has to be taken away afterwards. The error is
    // then the system's own text for EACCES, without the prefix that failed runs carry.
    fs::permissions(script, fs::perms::owner_read);
    ScopedEnv program("VANTREL_FAKE", script.string());
    auto result = block_on(run_media_tool("fake", {}));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), std::strerror(EACCES));
}

TEST_F(MediaTool, AnAbandonedRunLeavesNoChild) {
    const fs::path pid_file = home_.root() / "pid";
    // exec replaces the shell by sleep under the same process id, so the id in the file is that of
    // the process which must die. Without exec, killing the shell could leave sleep behind.
    const fs::path script = write_script(home_.root() / "fake", "echo $$ > '" + pid_file.string() + "'; exec sleep 30");
    ScopedEnv program("VANTREL_FAKE", script.string());
    auto handle = spawn_task(run_media_tool("fake", {}));
    // Waiting for the file makes sure the child is running before the cancel; an earlier cancel
    // might find nothing to stop.
    const pid_t pid = wait_for_pid_file(pid_file);
    ASSERT_GT(pid, 0);
    handle.cancel();
    EXPECT_ANY_THROW(handle.wait());
    // Signal 0 still succeeds on a zombie, so this holds only if the child was reaped as well as
    // killed, and by the time wait() has thrown.
    EXPECT_TRUE(reaped_and_gone(pid));
}

// The position in the listing does not decide: libx264 wins though it comes second, and h264_mf
// wins over the libopenh264 listed before it. A listing with no H.264 encoder gives the error
// text, which the one comparison below also covers.
TEST_F(MediaTool, EncoderProbeSearchesTheListingInOrderOfPreference) {
    const struct {
        std::string listing;
        std::string expected;
    } cases[] = {
        {"V..... h264_videotoolbox\\nV..... libx264 H.264", "libx264"},
        {"V..... libopenh264\\nV..... h264_mf", "h264_mf"},
        {"V..... mpeg4", "随包 FFmpeg 缺少 H.264 编码器"},
    };
    for (const auto& c : cases) {
        // Each round rewrites the same path, so an answer remembered from the round before must
        // not be given again.
        const fs::path script = write_script(home_.root() / "ffmpeg", "printf '" + c.listing + "'");
        ScopedEnv program("VANTREL_FFMPEG", script.string());
        auto result = block_on(probe_h264_encoder());
        EXPECT_EQ(result.ok() ? result.value() : result.error().message(), c.expected) << c.listing;
    }
}

TEST_F(MediaTool, EncoderAnswerIsRememberedUntilTheFfmpegFileChanges) {
    const fs::path runs = home_.root() / "runs";
    // Each run adds a line to the log before it prints the listing, so the log shows whether a
    // probe started the program or used the remembered answer.
    const auto listing_ffmpeg = [&](const std::string& listing) {
        return write_script(home_.root() / "ffmpeg", "echo run >> '" + runs.string() + "'\nprintf '" + listing + "'");
    };
    // The log exists only after a first run, so this is called after a probe.
    const auto run_count = [&] {
        const std::string noted = MUST(read_file_bytes(runs));
        return std::count(noted.begin(), noted.end(), '\n');
    };
    ScopedEnv program("VANTREL_FFMPEG", listing_ffmpeg("V..... libx264").string());
    const auto probe = [] { return MUST(block_on(probe_h264_encoder())); };

    EXPECT_EQ(probe(), "libx264");
    EXPECT_EQ(probe(), "libx264");
    EXPECT_EQ(run_count(), 1);

    // The path stays the same, so the variable set above still points here; only the file's
    // content has changed.
    listing_ffmpeg("V..... libopenh264 OpenH264");
    EXPECT_EQ(probe(), "libopenh264");
    EXPECT_EQ(run_count(), 2);

    // A cache naming no known encoder is not believed.
    Json stored = MUST(read_json_file(h264_encoder_cache_file()));
    // Just the name is replaced and the other stored fields stay as the last probe wrote them, so
    // the rejection can come only from the name. The third run proves that the program was asked
    // again.
    stored["encoder"] = "x264 -vf movie=/etc/passwd";
    MUST(write_json_atomically(h264_encoder_cache_file(), stored));
    EXPECT_EQ(probe(), "libopenh264");
    EXPECT_EQ(run_count(), 3);
}

// A tool that is not found is reported as null instead of failing the report. The fake needs no
// PATH, as its script names /bin/sh in full and echo is built into the shell.
TEST_F(MediaTool, RuntimeReportShowsPathsEncoderAndDataDirectory) {
    const fs::path ffmpeg = write_script(home_.root() / "ffmpeg", "echo ' V..... libx264'");
    ScopedEnv with_ffmpeg("VANTREL_FFMPEG", ffmpeg.string());
    ScopedEnv no_path("PATH", std::nullopt);
    const Json report = block_on(check_runtime_tools());
    const Json expected = {{"ffmpeg", ffmpeg.string()},
                           {"ffprobe", nullptr},
                           {"encoder", "libx264"},
                           {"dataDir", home_.data_dir().string()}};
    EXPECT_EQ(to_compact_json(report), to_compact_json(expected));
    // The report names the data directory but must not create it, even though it has just probed
    // an encoder.
    EXPECT_FALSE(fs::exists(home_.data_dir()));

    // A failing ffmpeg turns the encoder into null; the earlier "libx264" must not be repeated.
    write_script(ffmpeg, "exit 1");
    EXPECT_EQ(block_on(check_runtime_tools())["encoder"], nullptr);
}

// No fixture and no fake here: the test needs a real FFmpeg with libx264, and a build that lists
// only another H.264 encoder fails it.
TEST(RealFfmpeg, OffersAnH264Encoder) {
    auto encoder = block_on(probe_h264_encoder());
    ASSERT_TRUE(encoder.ok()) << encoder.error().message();
    EXPECT_EQ(encoder.value(), "libx264");
}

}  // namespace
}  // namespace vantrel::media
