// The stock import as the command line runs it, with the seams and the
// credentials inherited from the test: the waited import, its lock and its
// cancel marker seen across processes, a run that ends while its job
// downloads, and the folder a killed run leaves removed by the next download.

#include <signal.h>

#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/owned_folder.h"
#include "base/process_identity.h"
#include "base/process.h"
#include "net/test_seams.h"
#include "online/stock_import_key.h"
#include "tests/support/online/stock_import_ground.h"
#include "tests/support/poll_until.h"
#include "tests/support/spawned_program.h"
#include "tests/support/stock_downloads.h"
#include "tests/support/text_files.h"
#include "tests/support/store/stored_projects.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;

class StockImportProgram : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running, but ground is a member and has already been
    // built by then.
    void SetUp() override {
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
    }

    // The revision is a parameter so that a test can send a stale one. No variant is given, and
    // the tests expect the key of the "original" variant.
    std::string import_arguments(const std::string& candidate, std::uint64_t revision) const {
        return Json{{"projectId", ground->project.id}, {"candidateId", candidate}, {"expectedRevision", revision}}
            .dump();
    }

    // The pexels video's file arrives a few bytes at a time for minutes.
    void trickle_video() {
        // 16 bytes every 100 ms is about 160 bytes a second, so a file of 16,000 bytes would take
        // some 100 seconds, long enough to run other programs against the job.
        ground->server.answer("videos.pexels.com", "/video-files/777/hd.mp4",
                              {.body = testing::stock_media_bytes(ground->files.path(), "mp4"),
                               .trickle_pause = std::chrono::milliseconds(100),
                               .trickle_bytes = 16});
    }

    // The id of the one download job on record, once the job has made its folder.
    std::string running_download() const {
        std::string id;
        const bool found = testing::poll_until([&] {
            // The folder is looked for first, so that the job is known to be downloading when its
            // id is returned. With several download records on disk the last one visited would
            // win, so a test that starts another job must remove the earlier record.
            if (ground->download_folders().empty()) return false;
            for (const auto& entry : fs::directory_iterator(ground->home.data_dir() / "jobs")) {
                auto record = read_json_file(entry.path());
                if (record.ok() && string_member_equals(*record, "kind", "asset-download")) id = (*record)["id"];
            }
            return !id.empty();
        });
        // A timeout is reported without stopping the test, because gtest's fatal assertions cannot
        // be used in a function that returns a value. The caller then gets an empty id.
        EXPECT_TRUE(found);
        return id;
    }

    std::optional<testing::StockImportGround> ground{std::in_place};
};

TEST_F(StockImportProgram, TheToolWaitsForTheJobAndPrintsIt) {
    const std::string candidate = ground->search_candidate("pexels", "video");
    // Taken before the import and used again as the stale revision below: if it is 4, the import
    // moves the project to 5, and sending 4 once more is a conflict.
    const std::uint64_t revision = ground->revision();
    const testing::Finished ran =
        testing::run_program({"tool", "import_online_asset", import_arguments(candidate, revision)});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const Json printed = MUST(parse_json(ran.out));
    EXPECT_EQ(printed["status"], "done");
    EXPECT_EQ(printed["progress"], 1u);
    EXPECT_EQ(printed["projectRevision"], revision + 1);
    const std::string asset_id = printed["assetId"];
    const fs::path folder = ground->media_folder() / asset_id;
    EXPECT_EQ(printed["output"], (folder / "source.mp4").string());
    EXPECT_TRUE(fs::exists(folder / "thumbnail.jpg"));

    const Json asset = testing::read_stored_document(ground->project.folder)["assets"][0];
    EXPECT_EQ(asset["id"], asset_id);
    EXPECT_EQ(asset["source"]["importKey"], stock_import_key("pexels", "777", "original"));
    // The digest comes from a separate program, so the stored value is not checked against the
    // project's own hashing. sha256sum prints 64 hex digits and then the file name, hence the cut
    // at 64.
    const auto summed =
        MUST(block_on(run_process({.program = "sha256sum", .args = {(folder / "source.mp4").string()}})));
    EXPECT_EQ(asset["source"]["sha256"], summed.stdout_bytes.substr(0, 64));

    // The structured form classes a stale revision as a conflict.
    const std::string other = ground->search_candidate("pexels", "image");
    const fs::path input = ground->home.root() / "import.json";
    MUST(write_json_atomically(input, Json{{"projectId", ground->project.id},
                                          {"candidateId", other},
                                          {"expectedRevision", revision}}));
    const testing::Finished conflict =
        testing::run_program({"cli", "tool", "call", "import_online_asset", "--input", input.string()});
    EXPECT_EQ(conflict.status, 3) << conflict.out << conflict.err;
    EXPECT_NE(conflict.err.find("REVISION_CONFLICT"), std::string::npos) << conflict.err;
    EXPECT_NE(conflict.err.find("项目版本已改变，请刷新后重试"), std::string::npos) << conflict.err;
}

TEST_F(StockImportProgram, TheLockAndTheCancelMarkerCrossProcesses) {
    trickle_video();
    const std::string candidate = ground->search_candidate("pexels", "video");
    const std::uint64_t revision = ground->revision();
    testing::SpawnedProgram first({"tool", "import_online_asset", import_arguments(candidate, revision)});
    // The second run may start only when the first has its job under way; earlier, either of them
    // could win the lock.
    const std::string job_id = running_download();

    // The revision is still current, since the first run has not added its asset yet, so the
    // refusal comes from the lock and not from a conflict.
    const testing::Finished second =
        testing::run_program({"tool", "import_online_asset", import_arguments(candidate, revision)});
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.err.find("同一素材正在下载，请等待当前任务结束"), std::string::npos) << second.err;

    const std::string job = Json{{"jobId", job_id}}.dump();
    const testing::Finished cancel = testing::run_program({"tool", "cancel_asset_acquisition_job", job});
    ASSERT_EQ(cancel.status, 0) << cancel.err;
    EXPECT_EQ(MUST(parse_json(cancel.out)), (Json{{"ok", true}}));

    // The cancel call has returned, but it is the first process that ends the job. Waiting for its
    // exit lets the checks below read the final state without polling.
    const testing::Finished waited = first.finish();
    EXPECT_NE(waited.status, 0);
    EXPECT_NE(waited.err.find("素材下载已取消"), std::string::npos) << waited.err;
    const Json record = ground->job_record(job_id);
    EXPECT_EQ(record["status"], "cancelled");
    EXPECT_EQ(record["error"], "素材下载已取消");
    EXPECT_TRUE(ground->download_folders().empty());
    EXPECT_FALSE(fs::exists(ground->home.data_dir() / "jobs" / (job_id + ".cancel")));
    EXPECT_TRUE(testing::read_stored_document(ground->project.folder)["assets"].empty());
    EXPECT_TRUE(ground->import_lock_free(stock_import_key("pexels", "777", "original")));

    const testing::Finished again = testing::run_program({"tool", "cancel_asset_acquisition_job", job});
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.err.find("任务已结束"), std::string::npos) << again.err;
}

TEST_F(StockImportProgram, ARunThatEndsWhileItsJobDownloads) {
    trickle_video();
    const std::string candidate = ground->search_candidate("pexels", "video");
    const std::string key = stock_import_key("pexels", "777", "original");
    for (const int signal : {SIGINT, SIGKILL}) {
        SCOPED_TRACE(signal == SIGINT ? "interrupted" : "killed");
        // The revision is read again in both rounds, though neither round should change it,
        // because no asset is added.
        testing::SpawnedProgram run({"tool", "import_online_asset", import_arguments(candidate, ground->revision())});
        const std::string job_id = running_download();
        run.signal(signal);
        (void)run.finish();
        EXPECT_TRUE(ground->import_lock_free(key));
        // An interrupted run removes its folder on the way out; a killed one
        // cannot.
        if (signal == SIGINT) {
            EXPECT_TRUE(ground->download_folders().empty());
        }
        // A folder left by the killed run would make running_download believe that a later round's
        // job had already started downloading.
        for (const std::string& name : ground->download_folders()) fs::remove_all(ground->media_folder() / name);

        // Neither ending updates the record, so it still says "running". This must be read before
        // the tool is called, because the call itself corrects the record on disk.
        EXPECT_EQ(ground->job_record(job_id)["status"], "running");
        const testing::Finished read =
            testing::run_program({"tool", "get_asset_acquisition_job", Json{{"jobId", job_id}}.dump()});
        ASSERT_EQ(read.status, 0) << read.err;
        const Json printed = MUST(parse_json(read.out));
        EXPECT_EQ(printed["status"], "error");
        EXPECT_EQ(printed["error"], "下载进程已退出，请重新导入候选素材");
        EXPECT_EQ(ground->job_record(job_id), printed);
        // Without this the next round's running_download could pick up the old record and return
        // the wrong id.
        fs::remove(ground->home.data_dir() / "jobs" / (job_id + ".json"));
    }
}

TEST_F(StockImportProgram, TheNextDownloadRemovesTheFolderOfAKilledRun) {
    trickle_video();
    const std::string candidate = ground->search_candidate("pexels", "video");
    testing::SpawnedProgram run({"tool", "import_online_asset", import_arguments(candidate, ground->revision())});
    (void)running_download();
    fs::path killed;
    ASSERT_TRUE(testing::poll_until([&] {
        // Having a folder is not enough here: the kill must come after the video file exists, so
        // that a partial download is really left behind.
        for (const std::string& name : ground->download_folders())
            if (fs::exists(ground->media_folder() / name / "source.mp4")) killed = ground->media_folder() / name;
        return !killed.empty();
    }));
    run.signal(SIGKILL);
    (void)run.finish();
    ASSERT_TRUE(fs::exists(killed / "source.mp4")) << "a killed run cannot clean up";
    ASSERT_TRUE(folder_owner(killed).has_value()) << "the folder names its owner";

    // Beside it: a folder still being filled by a live process, one without
    // an owner made just now (its maker may be at work), and one without an
    // owner left days ago.
    const fs::path live = ground->media_folder() / ".download-live";
    fs::create_directory(live);
    // The owner written here is the test process itself, which stays alive while the next import
    // looks through the folders.
    testing::write_text(live / "owner.json", to_compact_json(process_identity_json(*current_process_identity())));
    const fs::path young = ground->media_folder() / ".download-young";
    fs::create_directory(young);
    const fs::path old = ground->media_folder() / ".download-old";
    fs::create_directory(old);
    testing::write_text(old / "source.mp4", "partial");
    // The time is set after the file is written, because creating an entry updates the directory's
    // own modification time and would make the folder look new again.
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(72));

    // Replaces the slow answer, so that the next run can finish its download.
    ground->server.answer("videos.pexels.com", "/video-files/777/hd.mp4",
                          {.body = testing::stock_media_bytes(ground->files.path(), "mp4")});
    const testing::Finished next =
        testing::run_program({"tool", "import_online_asset", import_arguments(candidate, ground->revision())});
    ASSERT_EQ(next.status, 0) << next.err;
    const Json printed = MUST(parse_json(next.out));
    EXPECT_EQ(printed["status"], "done");
    std::vector<std::string> left = ground->download_folders();
    // Directory order is unspecified, so the names are sorted before they are compared. The killed
    // run's folder and the old one must both be missing from the list.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".download-live", ".download-young"}));
    EXPECT_FALSE(fs::exists(ground->media_folder() / std::string(printed["assetId"]) / "owner.json"))
        << "the asset's folder holds the download only";
}

}  // namespace
}  // namespace vantrel::online
