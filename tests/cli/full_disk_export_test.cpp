// `export start` waiting for a real FFmpeg export while the data directory,
// a real tmpfs, fills up from outside: the wait ends with the cause, and the
// job's record keeps it after the program has gone.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "base/files.h"
#include "base/json.h"
#include "tests/support/imported_clip.h"
#include "tests/support/media_files.h"
#include "tests/support/poll_until.h"
#include "tests/support/small_file_system.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {
namespace fs = std::filesystem;

constexpr const char* kNoSpace = "No space left on device";

// The record of the one job in the data directory, once FFmpeg is about to
// run: the job names its hidden output just before.
std::optional<Json> rendering_job(const fs::path& data_dir) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(data_dir / "jobs", error)) {
        if (entry.path().extension() != ".json") continue;
        auto record = read_json_file(entry.path());
        if (record.ok() && record->contains("temporaryOutput")) return *record;
    }
    return std::nullopt;
}

Json last_line_json(const std::string& text) {
    const std::size_t start = text.rfind('\n', text.size() - 2);
    auto parsed = parse_json(text.substr(start == std::string::npos ? 0 : start + 1));
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.ok() ? *parsed : Json();
}

TEST(FullDataDisk, AnExportWaitEndsWithTheCauseAndTheRecordKeepsItOnceThereIsRoom) {
    TempHome home;
    TempDir outside;
    std::string why;
    const auto disk = SmallFileSystem::mount(home.data_dir(), 16 << 20, why);
    if (!disk) GTEST_SKIP() << why;
    // A minute of video: FFmpeg is still at work when the disk fills.
    const fs::path clip = make_video_clip(outside.path() / "long.mp4",
                                          VideoClip{.size = "320x240", .seconds = 60, .video_codec = "mpeg4"});
    const std::string project = import_clip(clip);
    ASSERT_FALSE(project.empty());
    const fs::path output = outside.path() / "cut.mp4";

    // The limit only keeps a wait that never ends from hanging the suite.
    SpawnedProgram exporting(
        {"export", "start", "--project", project, "--output", output.string(), "--timeout", "240"});
    std::optional<Json> job;
    ASSERT_TRUE(poll_until([&] { return (job = rendering_job(home.data_dir())).has_value(); },
                           std::chrono::seconds(120)));
    disk->fill();
    const Finished finished = exporting.finish();

    const std::string id = (*job)["id"];
    EXPECT_EQ(finished.status, 1) << finished.err;
    EXPECT_EQ(finished.out, "");
    const Json error = last_line_json(finished.err);
    EXPECT_EQ(error["code"], "OPERATION_FAILED") << finished.err;
    EXPECT_EQ(error["message"], "Job " + id + " error: \"" + kNoSpace + "\"") << finished.err;
    EXPECT_FALSE(fs::exists(output));

    disk->make_room();
    const Finished shown = run_program({"job", "show", "--job", id});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const Json record = MUST(parse_json(shown.out));
    EXPECT_EQ(record["status"], "error");
    EXPECT_EQ(record["error"], kNoSpace);
    EXPECT_FALSE(fs::exists(home.data_dir() / "jobs" / (id + ".reserve"))) << "given back";
}

}  // namespace
}  // namespace vantrel::testing
