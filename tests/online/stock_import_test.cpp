// The stock import tools in this process, against the HTTPS stand-in: the
// job from the candidate to the asset in the project, the repeated import,
// the per-key lock, cancellation, a revision change while the job runs, and
// records left by a process that died.

#include "online/stock_import.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/hash.h"
#include "base/locks.h"
#include "base/process.h"
#include "base/uuid.h"
#include "media/local_jobs.h"
#include "net/test_seams.h"
#include "online/stock_candidates.h"
#include "online/stock_download_job.h"
#include "online/stock_import_key.h"
#include "store/project_renaming_deletion.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/json_keys.h"
#include "tests/support/online/stock_import_ground.h"
#include "tests/support/poll_until.h"
#include "tests/support/stock_downloads.h"
#include "tests/support/store/stored_projects.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;
using testing::member_names;

// Calls the import tools directly and follows a job from request to stored asset. A search stores
// a candidate, import blocks until the request is refused or a job is running, started takes the
// job's id, and finished_job waits for the record's final state. The tests then compare that
// record with the project document, the media folder, the requests the server saw and the events
// sent to the frontend. The key's lock is released a little after the record is final, so checks
// on the lock poll for it.
class StockImport : public ::testing::Test {
protected:
    void SetUp() override {
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
    }

    // Blocks until the request has been answered, not until the download is over: an accepted
    // import comes back with the status "running". The variant is left out of the arguments unless
    // given, so that the tool's default is tested too.
    Result<Json> import(const std::string& candidate, std::uint64_t revision, std::optional<std::string> variant = {}) {
        Json arguments = Json::object();
        arguments["projectId"] = ground->project.id;
        arguments["candidateId"] = candidate;
        arguments["expectedRevision"] = revision;
        if (variant) arguments["variant"] = *variant;
        return block_on(import_online_asset(std::move(arguments)));
    }

    // The running job's id, after checking that the import started one.
    std::string started(const Result<Json>& imported) {
        EXPECT_TRUE(imported.ok()) << imported.error().full_text();
        // The expectation above does not stop the test, so a failed import returns an empty id
        // here instead of reading a value that is not there.
        if (!imported.ok()) return {};
        // Reading with a default keeps an answer without these members, such as the one for an
        // asset already imported, from throwing; it fails the comparison instead.
        EXPECT_EQ(imported->value("status", ""), "running") << imported->dump();
        return imported->value("id", "");
    }

    // The tool is passed as a function pointer, so reading and cancelling a job share one way of
    // building the arguments.
    Result<Json> job_call(Task<Result<Json>> (*tool)(Json), const std::string& job_id) {
        return block_on(tool(Json{{"jobId", job_id}}));
    }

    // Reads the document from disk on each call, so the result shows what was saved and does not
    // follow later changes.
    Json stored_assets() const { return testing::read_stored_document(ground->project.folder)["assets"]; }

    std::optional<testing::StockImportGround> ground{std::in_place};
    // Exists before a test starts its first job, so events sent early in a download are recorded
    // as well.
    testing::FrontendEventLog events;
};

TEST_F(StockImport, APexelsVideoBecomesAnAssetThroughTheJob) {
    const std::string candidate = ground->search_candidate("pexels", "video");
    const std::uint64_t revision = ground->revision();
    const Result<Json> imported = import(candidate, revision);
    const std::string job_id = started(imported);
    // The comparison is between vectors, so it fixes the order of the members as well as their
    // names.
    EXPECT_EQ(member_names(*imported), (std::vector<std::string>{"analyticsEpoch", "id", "projectId", "projectRevision",
                                                                "renderRevision", "kind", "output", "status", "progress",
                                                                "pid", "createdAt", "candidateId", "provider", "message"}));
    EXPECT_EQ((*imported)["message"], "正在获取素材");
    EXPECT_EQ((*imported)["kind"], "asset-download");

    const Json job = ground->finished_job(job_id);
    ASSERT_EQ(job["status"], "done") << job.dump();
    EXPECT_EQ(job["progress"], 1u);
    EXPECT_EQ(job["message"], "已加入我的素材");
    // Adding the asset is one change to the project, so the revision goes up by exactly one, for
    // example from 3 to 4.
    EXPECT_EQ(job["projectRevision"], revision + 1);
    const std::string asset_id = job["assetId"];
    const fs::path folder = ground->media_folder() / asset_id;
    EXPECT_EQ(job["output"], (folder / "source.mp4").string());
    EXPECT_TRUE(fs::exists(folder / "thumbnail.jpg"));
    EXPECT_EQ(job["downloadedBytes"], job["totalBytes"]);
    EXPECT_TRUE(ground->download_folders().empty());

    const Json assets = stored_assets();
    ASSERT_EQ(assets.size(), 1u);
    const Json& asset = assets[0];
    EXPECT_EQ(asset["id"], asset_id);
    EXPECT_EQ(asset["kind"], "video");
    EXPECT_EQ(asset["path"], job["output"]);
    EXPECT_EQ(asset["name"], "Pexels 素材");
    const Json& source = asset["source"];
    EXPECT_EQ(member_names(source),
              (std::vector<std::string>{"type", "provider", "providerAssetId", "sourcePage", "author", "authorPage",
                                        "licenseUrl", "attribution", "attributionRequired", "variant", "downloadedAt",
                                        "sha256", "importKey"}));
    EXPECT_EQ(source["providerAssetId"], "777");
    EXPECT_EQ(source["authorPage"], nullptr);
    // Hashed from the file in its final folder, so the stored digest must match what is on disk
    // after the move.
    EXPECT_EQ(source["sha256"], sha256_hex(MUST(read_file_bytes(folder / "source.mp4"))));
    EXPECT_EQ(source["importKey"], stock_import_key("pexels", "777", "original"));
    EXPECT_EQ(testing::read_stored_document(ground->project.folder)["lastAction"], "导入线上素材");

    // The whole log is compared, so a second event for the same import would fail the test as
    // well.
    EXPECT_EQ(events.payloads("project-changed"), (std::vector<Json>{Json{{"projectId", ground->project.id}}}));
    // The last API request asks for the video by its id: the import looks the item up again and
    // does not rely on the search result alone.
    EXPECT_EQ(ground->targets("api.pexels.com").back(), "/v1/videos/videos/777");
    // The job lets go of the key just after its record says "done".
    EXPECT_TRUE(testing::poll_until([&] { return ground->import_lock_free(source["importKey"]); }));

    // Again, with a stale revision and through a new candidate of the same
    // video: the asset already there, no job.
    const std::size_t jobs = std::distance(fs::directory_iterator(ground->home.data_dir() / "jobs"), {});
    // Revision 0 is stale and is still accepted, so the search for an existing asset must come
    // before the revision check. The answer carries the current revision, not the one that was
    // sent.
    const Json again = MUST(import(candidate, 0));
    EXPECT_EQ(again, (Json{{"status", "done"}, {"alreadyImported", true}, {"assetId", asset_id},
                           {"projectId", ground->project.id}, {"projectRevision", revision + 1}}));
    EXPECT_EQ(member_names(again),
              (std::vector<std::string>{"status", "alreadyImported", "assetId", "projectId", "projectRevision"}));
    const std::string other = ground->search_candidate("pexels", "video");
    // The two searches must give different ids, or the next call would not show that the match is
    // made by the video and not by the candidate.
    ASSERT_NE(other, candidate);
    EXPECT_EQ(MUST(import(other, revision + 1))["assetId"], asset_id);
    EXPECT_EQ(std::distance(fs::directory_iterator(ground->home.data_dir() / "jobs"), {}), jobs);

    // The asset stays in the project while its file is gone. The import must then refuse, and
    // neither report the asset as present nor download it a second time.
    fs::remove(folder / "source.mp4");
    EXPECT_EQ(import(candidate, revision + 1).error().message(), "已导入素材的本地文件缺失，请先移除该素材后重新导入");
}

TEST_F(StockImport, EachProviderIsAskedAgainAndItsFileFetched) {
    struct Case {
        const char* provider;
        const char* kind;
        const char* variant;
        const char* file;
        const char* picture;  // beside the file, or empty
    };
    // Freesound appears twice with the same sound, because the preview and the original have
    // different keys and become two assets. The file's extension follows the format that was
    // delivered.
    const std::vector<Case> cases{
        {"openverse", "image", "original", "source.jpg", ""},
        {"pexels", "image", "original", "source.jpg", ""},
        {"pixabay", "image", "original", "source.jpg", ""},
        {"pixabay", "video", "original", "source.mp4", "thumbnail.jpg"},
        {"unsplash", "image", "original", "source.jpg", ""},
        {"freesound", "audio", "preview", "source.mp3", "waveform.png"},
        {"freesound", "audio", "original", "source.flac", "waveform.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.provider) + " " + c.kind + " " + c.variant);
        const std::string candidate = ground->search_candidate(c.provider, c.kind);
        // The revision is read anew for each case, because the import before it has raised it by
        // one.
        const std::string job_id = started(import(candidate, ground->revision(), std::string(c.variant)));
        const Json job = ground->finished_job(job_id);
        ASSERT_EQ(job["status"], "done") << job.dump();
        const fs::path folder = ground->media_folder() / job["assetId"].get<std::string>();
        EXPECT_EQ(fs::path(job["output"].get<std::string>()), folder / c.file);
        if (*c.picture) {
            EXPECT_TRUE(fs::exists(folder / c.picture));
        } else {
            // An image gets no picture beside it, so the source file must be the folder's one
            // entry. This would also catch a leftover owner file.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
        }
    }
    // Seven cases give seven assets, so no case was answered with an asset that an earlier one had
    // imported.
    EXPECT_EQ(stored_assets().size(), cases.size());

    // Unsplash's download is counted at its API, with its authorisation,
    // before the file is fetched.
    EXPECT_EQ(ground->targets("api.unsplash.com"),
              (std::vector<std::string>{"/search/photos?page=1&query=sea&per_page=5&content_filter=high",
                                        "/photos/u-1", "/photos/u-1/download?ixid=abc"}));
    EXPECT_EQ(ground->targets("images.unsplash.com"), std::vector<std::string>{"/photo-1?ixid=abc&fm=jpg"});
    // Index 0 is the search for the image and index 1 the lookup by id that its import makes; the
    // video case's requests come after them.
    EXPECT_EQ(ground->targets("pixabay.com")[1], "/api/?key=pixabay-key&id=42");
    // Freesound's original carries the token to its API and not to the CDN
    // it is sent on to.
    for (const auto& request : ground->server.requests()) {
        if (request.target == "/apiv2/sounds/9001/download/") {
            EXPECT_EQ(request.header("authorization"), "Bearer freesound-token");
        }
        if (request.host == "cdn.freesound.org") {
            EXPECT_EQ(request.header("authorization"), std::nullopt);
        }
    }
    // Also shows that the loop above really met requests to the CDN. The preview comes first
    // because its case is listed before the original's.
    EXPECT_EQ(ground->targets("cdn.freesound.org"),
              (std::vector<std::string>{"/previews/9/9001-hq.mp3", "/sounds/9001.flac"}));
}

TEST_F(StockImport, RequestChecksComeBeforeAnyJob) {
    const std::string pexels = ground->search_candidate("pexels", "image");
    const std::string freesound = ground->search_candidate("freesound", "audio");
    const std::uint64_t revision = ground->revision();
    // An import that is accepted by mistake returns its JSON here, so the failed comparison shows
    // what was started.
    auto message = [&](const Json& arguments) {
        const Result<Json> imported = block_on(import_online_asset(arguments));
        return imported.ok() ? imported->dump() : imported.error().message();
    };
    const std::string project = ground->project.id;
    EXPECT_EQ(message(Json{{"candidateId", pexels}}), "缺少字段 projectId");
    EXPECT_EQ(message(Json{{"projectId", project}}), "缺少字段 candidateId");
    // A new UUID is well formed but names no stored candidate, so the request gets past the format
    // of the id and fails on the lookup.
    EXPECT_EQ(message(Json{{"projectId", project}, {"candidateId", new_uuid_v4()}, {"expectedRevision", revision}}),
              "候选不存在，请先在当前项目搜索素材");
    EXPECT_EQ(message(Json{{"projectId", project}, {"candidateId", pexels}, {"expectedRevision", -1}}),
              "需要 expectedRevision");
    // 1.0 equals a whole number but is a floating-point value in JSON, and the tool asks for an
    // integer.
    EXPECT_EQ(message(Json{{"projectId", project}, {"candidateId", pexels}, {"expectedRevision", 1.0}}),
              "需要 expectedRevision");
    EXPECT_EQ(import(pexels, revision, "preview").error().message(),
              "variant 仅支持 original；Freesound 另支持显式 preview");
    // A revision ahead of the project's is refused like a stale one: the two must be equal.
    EXPECT_EQ(import(pexels, revision + 1).error().message(), "项目版本已改变，请刷新后重试");
    {
        // The variable is unset for this block alone. The change works without a restart, so the
        // credentials are read when an import is requested.
        const testing::ScopedEnv no_token("VANTREL_STOCK_FREESOUND_ACCESS_TOKEN", std::nullopt);
        EXPECT_EQ(import(freesound, revision).error().message(),
                  "下载原始文件需要 Freesound accessToken；使用试听文件需明确指定 variant=preview");
        // The refusal released the lock: the preview goes ahead at once.
        const std::string job_id = started(import(freesound, revision, "preview"));
        // This import raises the revision by one, which is why the last request in the test sends
        // revision + 1.
        EXPECT_EQ(ground->finished_job(job_id)["status"], "done");
    }
    {
        const testing::ScopedEnv no_key("VANTREL_STOCK_PEXELS_API_KEY", std::nullopt);
        EXPECT_EQ(import(pexels, revision).error().message(), "此素材来源暂不可用，请尝试其他来源");
    }
    // An unknown variant value that is no text is the original.
    Json arguments{{"projectId", project}, {"candidateId", pexels}, {"expectedRevision", revision + 1}, {"variant", 5}};
    const Result<Json> imported = block_on(import_online_asset(arguments));
    const Json job = ground->finished_job(started(imported));
    EXPECT_EQ(job["status"], "done");
    // Index 1, because the Freesound preview imported above is the first asset.
    EXPECT_EQ(stored_assets()[1]["source"]["variant"], "original");
}

TEST_F(StockImport, OneDownloadPerKeyAtATime) {
    // The original's body stalls after a few bytes until the job is stopped.
    const std::string flac = testing::stock_media_bytes(ground->files.path(), "flac");
    // The stall keeps the original's job running, and its lock held, for as long as the test
    // needs, without depending on timing.
    ground->server.answer("cdn.freesound.org", "/sounds/9001.flac", {.body = flac, .stall_after = 64});
    const std::string candidate = ground->search_candidate("freesound", "audio");
    const std::uint64_t revision = ground->revision();
    const std::string original = started(import(candidate, revision));

    EXPECT_EQ(import(candidate, revision).error().message(), "同一素材正在下载，请等待当前任务结束");
    // A new search gives another candidate for the same sound. It is refused too, so the lock
    // belongs to the sound and variant and not to the candidate.
    const std::string other_candidate = ground->search_candidate("freesound", "audio");
    EXPECT_EQ(import(other_candidate, revision).error().message(), "同一素材正在下载，请等待当前任务结束");
    // The preview is another key and runs beside it.
    const std::string preview = started(import(candidate, revision, "preview"));
    EXPECT_EQ(ground->finished_job(preview)["status"], "done");
    // The preview has finished while the original is still at work. If the original had ended, the
    // cancellation below would be refused.
    EXPECT_EQ(MUST(job_call(get_asset_acquisition_job, original))["status"], "running");

    // The preview's folder has been moved to its final place by now, so the one folder left is the
    // original's, and the cancellation meets a download in progress.
    ASSERT_TRUE(testing::poll_until([&] { return ground->download_folders().size() == 1; }));
    EXPECT_EQ(MUST(job_call(cancel_asset_acquisition_job, original)), (Json{{"ok", true}}));
    // The cancel call may return before the job has stopped, so the final record is waited for.
    const Json cancelled = ground->finished_job(original);
    EXPECT_EQ(cancelled["status"], "cancelled");
    EXPECT_EQ(cancelled["error"], "素材下载已取消");
    // The message keeps the text of the last step reached; the reason for the end goes into the
    // error member.
    EXPECT_EQ(cancelled["message"], "正在获取素材");
    EXPECT_FALSE(cancelled.contains("assetId"));
    EXPECT_TRUE(testing::poll_until(
        [&] { return ground->import_lock_free(stock_import_key("freesound", "9001", "original")); }));
    EXPECT_TRUE(ground->download_folders().empty());
    EXPECT_FALSE(fs::exists(ground->home.data_dir() / "jobs" / (original + ".cancel")));
    // The one asset is the preview, and the one step in the revision checked next is its import as
    // well.
    EXPECT_EQ(stored_assets().size(), 1u);
    EXPECT_EQ(ground->revision(), revision + 1);
    EXPECT_EQ(job_call(cancel_asset_acquisition_job, original).error().message(), "任务已结束");
}

TEST_F(StockImport, ARevisionChangeWhileTheJobRunsEndsItWithTheStoresMessage) {
    const std::string mp4 = testing::stock_media_bytes(ground->files.path(), "mp4");
    // A twentieth of the file every 30 ms spreads the download over about 600 ms: a file of 10,000
    // bytes goes out as 20 pieces of 500. The project can be renamed in that time, and the job
    // still ends by itself.
    ground->server.answer(
        "videos.pexels.com", "/video-files/777/hd.mp4",
        {.body = mp4, .trickle_pause = std::chrono::milliseconds(30), .trickle_bytes = mp4.size() / 20});
    const std::string candidate = ground->search_candidate("pexels", "video");
    const std::uint64_t revision = ground->revision();
    const std::string job_id = started(import(candidate, revision));
    // Once the folder exists, the import's own revision check has passed. Renaming earlier could
    // have the request refused before there was a job.
    ASSERT_TRUE(testing::poll_until([&] { return ground->download_folders().size() == 1; }));
    MUST(store::rename_project(ground->project.id, revision, Json{{"name", "Renamed"}}));

    const Json job = ground->finished_job(job_id);
    EXPECT_EQ(job["status"], "error");
    // The text differs from the one for a stale request: this refusal comes from the store, when
    // the downloaded asset is about to be added.
    EXPECT_EQ(job["error"], "项目已被其他操作更新，请刷新后重试");
    EXPECT_TRUE(stored_assets().empty());
    // Neither the temporary folder nor the moved one stays.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(ground->media_folder())) left.push_back(entry.path().filename());
    // The lock folder lives beside the assets and outlasts the jobs, so it is the one entry
    // expected.
    EXPECT_EQ(left, std::vector<std::string>{".locks"});
    // The progress saved while it ran stayed within the download's share.
    const std::vector<double> progress = events.job_progress();
    // Without a recorded value the loop below would pass without checking anything.
    ASSERT_FALSE(progress.empty());
    for (const double value : progress) EXPECT_LE(value, 0.9);
}

TEST_F(StockImport, RecordsOfOtherKindsAndOfDeadProcesses) {
    const fs::path jobs = ground->home.data_dir() / "jobs";
    // No import has run in this test, so the jobs folder may not exist yet.
    fs::create_directories(jobs);
    // A process that ran and was reaped: its pid names nobody now (or,
    // rarely, a newer process; the other cases do not depend on that).
    const ProcessSpec quick{.program = "true"};
    auto child = MUST(ChildProcess::spawn(runtime_context().get_executor(), quick));
    const pid_t gone = *child.pid();
    // Waiting reaps the child. Until then the pid would still name a process, even one that has
    // already exited.
    MUST(block_on(child.wait()));

    // The pid is taken as JSON so that values which are no process id can be written too. The
    // record holds just the members these checks need.
    auto write_record = [&](const Json& pid, const char* kind) {
        const std::string id = new_uuid_v4();
        MUST(write_json_atomically(jobs / (id + ".json"), Json{{"id", id}, {"projectId", ground->project.id},
                                                                 {"kind", kind}, {"status", "running"}, {"pid", pid}}));
        return id;
    };
    // Besides the reaped pid these are values that must not reach a process check unexamined: to
    // kill() a negative number means a process group, and 2^40 cut to 32 bits becomes 0, the
    // caller's own group.
    for (const Json& pid : {Json(static_cast<std::uint64_t>(gone)), Json(-5), Json(1.5), Json(nullptr),
                            Json(static_cast<std::uint64_t>(1) << 40)}) {
        SCOPED_TRACE(pid.dump());
        const std::string id = write_record(pid, "asset-download");
        const Json read = MUST(job_call(get_asset_acquisition_job, id));
        EXPECT_EQ(read["status"], "error");
        EXPECT_EQ(read["error"], "下载进程已退出，请重新导入候选素材");
        // Reading the job also saves the correction: the file now holds the same error that was
        // returned, and so the cancellation that follows finds a job that has ended.
        EXPECT_EQ(MUST(read_json_file(jobs / (id + ".json"))), read);
        EXPECT_EQ(job_call(cancel_asset_acquisition_job, id).error().message(), "任务已结束");
    }
    // The test's own pid is certainly alive, so this record is left as "running".
    const std::string alive = write_record(static_cast<std::uint64_t>(::getpid()), "asset-download");
    EXPECT_EQ(MUST(job_call(get_asset_acquisition_job, alive))["status"], "running");
    // The process is alive here too, so the refusal can come only from the record's kind.
    const std::string export_job = write_record(static_cast<std::uint64_t>(::getpid()), "export");
    EXPECT_EQ(job_call(get_asset_acquisition_job, export_job).error().message(), "不是素材下载任务");
    EXPECT_EQ(job_call(cancel_asset_acquisition_job, export_job).error().message(), "不是素材下载任务");
    // The id becomes part of a file name, so a value with a path in it is refused as an invalid id
    // and not looked up.
    EXPECT_EQ(job_call(get_asset_acquisition_job, "../x").error().message(), "无效的项目或任务 ID");
    EXPECT_EQ(block_on(get_asset_acquisition_job(Json::object())).error().message(), "缺少字段 jobId");
}

TEST_F(StockImport, ADroppedJobLeavesNoFolderAndNoLock) {
    const std::string mp4 = testing::stock_media_bytes(ground->files.path(), "mp4");
    // The body stops after 100 bytes, so the job is still waiting for data when it is cancelled
    // and cannot finish first.
    ground->server.answer("videos.pexels.com", "/video-files/777/hd.mp4", {.body = mp4, .stall_after = 100});
    const std::string candidate = ground->search_candidate("pexels", "video");
    const fs::path locks = ground->media_folder() / ".locks";
    // The test takes the lock itself and does not go through the import tool, so it has to make
    // the folder for it.
    fs::create_directories(locks);
    const std::string key = stock_import_key("pexels", "777", "original");
    // Built by hand to get a task the test can cancel directly. The initialisers run in the order
    // written, so the lock is taken before the job's record is created.
    StockDownloadRun run{.lock = MUST(FileLock::try_acquire(locks / key)),
                         .credentials = MUST(load_stock_credentials("pexels")),
                         .candidate = MUST(load_stock_candidate(ground->project.id, candidate)),
                         .job = MUST(media::start_local_job(ground->project.id, "asset-download", "")),
                         .project_id = ground->project.id,
                         .expected_revision = ground->revision(),
                         .variant = "original",
                         .import_key = key,
                         .media_folder = ground->media_folder()};
    // The attempt can succeed without getting the lock, when another holder has it. This is
    // checked before the run is moved away.
    ASSERT_TRUE(run.lock.has_value());
    {
        // The run is moved into the task, and the lock goes with it, so the test no longer holds
        // the key itself.
        auto task = spawn_task(run_stock_download_job(std::move(run)));
        ASSERT_TRUE(testing::poll_until([&] { return ground->download_folders().size() == 1; }));
        task.cancel();
        // Waiting lets the cancelled task unwind and passes its exception on. The checks after the
        // block need no polling, since the task is over by then.
        EXPECT_THROW(task.wait(), boost::system::system_error);
    }
    EXPECT_TRUE(ground->download_folders().empty());
    EXPECT_TRUE(ground->import_lock_free(key));
}

}  // namespace
}  // namespace vantrel::online
