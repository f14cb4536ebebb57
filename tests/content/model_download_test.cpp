// Fetching the speech models from a local stand-in of the release location:
// what is installed, the progress in the job record, and what every failure
// leaves behind (nothing of its own).

#include "content/model_download.h"

#include <fstream>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/runtime.h"
#include "media/local_jobs.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/model_server.h"
#include "tests/support/poll_until.h"
#include "tests/support/scoped_env.h"
#include "tests/support/store/job_records.h"
#include "tests/support/temp_home.h"

namespace vantrel::content {
namespace {

namespace fs = std::filesystem;

// The folder inside the archive. The tests expect the installed files directly under "sensevoice",
// without this level.
constexpr const char* kTopFolder = "sherpa-onnx-sense-voice-zh-en-ja-ko-yue-int8-2024-07-17";

// A file that cannot be read gives "<missing>", so a failed comparison shows that plainly.
std::string text_or_missing(const fs::path& path) { return read_file_bytes(path).value_or("<missing>"); }

// A real bzip2 tar package with the three model files and one more.
std::string make_package(const fs::path& scratch) {
    const fs::path top = scratch / kTopFolder;
    fs::create_directories(top);
    // Each file's content carries its own name, which shows later that it was installed under the
    // right one. README.md is the extra file that must not be installed.
    for (const char* name : {"model.int8.onnx", "tokens.txt", "LICENSE", "README.md"})
        std::ofstream(top / name) << "content of " << name;
    // With -C the entries are named from the top folder down, not by the temporary path. The
    // single quotes hold as long as the path contains none itself.
    const std::string command =
        "tar -cjf '" + (scratch / "package.tar.bz2").string() + "' -C '" + scratch.string() + "' " + kTopFolder;
    // A failure is only recorded here: ASSERT_EQ needs a function returning void, and this one
    // returns the package.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return text_or_missing(scratch / "package.tar.bz2");
}

// Every entry of the models folder, by name.
std::set<std::string> models_folder_entries(const fs::path& models) {
    std::set<std::string> names;
    // With an error code the iterator does not throw on a missing folder, and the result is an
    // empty set.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(models, error)) names.insert(entry.path().filename().string());
    return names;
}

// Points both download addresses at a local server and works in a temporary home. A test calls
// serve() before prepare(), because serve() starts the server and sets the addresses that
// prepare() then uses.
class ModelDownload : public ::testing::Test {
protected:
    // May be called again in the same test: emplace ends the earlier server or setting before it
    // makes the new one. The server comes first because both addresses are built from its url().
    void serve(std::map<std::string, testing::ModelRoute> routes) {
        server.emplace(std::move(routes));
        package_url.emplace("VANTREL_SENSEVOICE_MODEL_URL", server->url("/package.tar.bz2"));
        vad_url.emplace("VANTREL_SILERO_VAD_URL", server->url("/silero_vad.onnx"));
    }
    Result<void> prepare() {
        // The lambda lives until the end of this statement, and block_on finishes within it, so
        // the captured this stays valid while the coroutine runs.
        return block_on([this]() -> Task<Result<void>> {
            co_return co_await prepare_speech_models(resolve_sensevoice_model_paths(), job);
        }());
    }
    // Puts a recognizer in place without any download. These two files are enough for it to count
    // as installed; no LICENSE is needed.
    void install_recognizer() {
        fs::create_directories(models / "sensevoice");
        std::ofstream(models / "sensevoice" / "model.int8.onnx") << "earlier model";
        std::ofstream(models / "sensevoice" / "tokens.txt") << "earlier tokens";
    }

    // Members are built in the order written, and models is worked out from home, so home has to
    // stay above it.
    testing::TempHome home;
    testing::TempDir scratch;
    fs::path models = home.data_dir() / "models";
    Json job = testing::new_test_job();
    testing::FrontendEventLog log;
    std::optional<testing::ModelServer> server;
    std::optional<testing::ScopedEnv> package_url;
    std::optional<testing::ScopedEnv> vad_url;
};

TEST_F(ModelDownload, FetchesBothWithProgressUpToTheDetectorShare) {
    serve({{"/package.tar.bz2", {200, make_package(scratch.path())}}, {"/silero_vad.onnx", {200, "vad bytes"}}});
    const Result<void> prepared = prepare();
    ASSERT_TRUE(prepared.ok()) << prepared.error().full_text();

    EXPECT_EQ(text_or_missing(models / "sensevoice" / "model.int8.onnx"), "content of model.int8.onnx");
    EXPECT_EQ(text_or_missing(models / "sensevoice" / "tokens.txt"), "content of tokens.txt");
    EXPECT_EQ(text_or_missing(models / "sensevoice" / "LICENSE"), "content of LICENSE");
    EXPECT_FALSE(fs::exists(models / "sensevoice" / "README.md"));
    EXPECT_EQ(text_or_missing(models / "silero_vad.onnx"), "vad bytes");
    // The lock file stays after a success, but no package or unpacking folder may be left beside
    // the models.
    EXPECT_EQ(models_folder_entries(models), (std::set<std::string>{"models.lock", "sensevoice", "silero_vad.onnx"}));

    const std::vector<double> progress = log.job_progress();
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), 0.0);
    // The recognizer's share of the progress ends at 0.9 and the detector's at 0.98, so the job is
    // not yet reported as complete when the models are ready.
    EXPECT_NE(std::find(progress.begin(), progress.end(), 0.9), progress.end());
    EXPECT_DOUBLE_EQ(progress.back(), 0.98);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(log.payloads("job-progress").front()["message"], "下载识别模型");
}

TEST_F(ModelDownload, OnlyAMissingDetectorIsFetched) {
    install_recognizer();
    // The package has no route here, so a needless request for it would show in requested().
    serve({{"/silero_vad.onnx", {200, "vad bytes"}}});
    ASSERT_TRUE(prepare().ok());
    EXPECT_EQ(server->requested(), std::vector<std::string>{"/silero_vad.onnx"});
    const std::vector<double> progress = log.job_progress();
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), 0.0);
    // The first report is the start of the phase at 0. The later ones skip the recognizer's share
    // and move between 0.9 and 0.98.
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], 0.9);
        EXPECT_LE(progress[i], 0.98);
    }
    EXPECT_EQ(text_or_missing(models / "sensevoice" / "model.int8.onnx"), "earlier model");
}

TEST_F(ModelDownload, RedirectsAreFollowedAndUnstatedLengthsKeepProgress) {
    // The first route redirects to the second. The false in the other two makes the server leave
    // out the length.
    serve({{"/package.tar.bz2", {302, "", true, "/moved.tar.bz2"}},
           {"/moved.tar.bz2", {200, make_package(scratch.path()), false}},
           {"/silero_vad.onnx", {200, "vad", false}}});
    ASSERT_TRUE(prepare().ok());
    EXPECT_TRUE(fs::is_regular_file(models / "sensevoice" / "tokens.txt"));
    // Without a length there is no fraction to work out, so every report repeats 0, in the
    // detector's phase too.
    for (const double value : log.job_progress()) EXPECT_EQ(value, 0.0);
}

TEST_F(ModelDownload, FailuresLeaveNothingOfTheirOwn) {
    struct Case {
        const char* name;
        std::map<std::string, testing::ModelRoute> routes;
        const char* message;
    };
    // In the last case the package arrives whole and only the detector is missing, yet the
    // recognizer must not stay behind either.
    const std::vector<Case> cases{
        {"not found", {}, "下载识别模型失败（404）"},
        {"corrupt archive", {{"/package.tar.bz2", {200, "this is not bzip2"}}}, "识别模型解压失败"},
        {"detector not found", {{"/package.tar.bz2", {200, make_package(scratch.path())}}}, "下载识别模型失败（404）"},
    };
    for (const Case& c : cases) {
        // Every case starts without a models folder, so what one case leaves cannot be taken for
        // the work of the next.
        fs::remove_all(models);
        serve(c.routes);
        const Result<void> prepared = prepare();
        ASSERT_FALSE(prepared.ok()) << c.name;
        EXPECT_EQ(prepared.error().message(), c.message) << c.name;
        EXPECT_EQ(models_folder_entries(models), std::set<std::string>{"models.lock"}) << c.name;
    }
}

TEST_F(ModelDownload, UnreachableAddressIsANetworkError) {
    serve({});
    // The address is taken while the server runs and used after it has stopped, so nothing answers
    // there.
    const std::string closed = server->url("/package.tar.bz2");
    server.reset();
    const testing::ScopedEnv url("VANTREL_SENSEVOICE_MODEL_URL", closed);
    const Result<void> prepared = prepare();
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error().message(), "无法连接模型下载地址，请检查网络");
    ASSERT_NE(prepared.error().cause(), nullptr);
}

TEST_F(ModelDownload, AnEarlierRecognizerSurvivesAFailedDetectorDownload) {
    install_recognizer();
    // With no routes the detector's request gets a 404. The recognizer is already there and must
    // keep its old content.
    serve({});
    const Result<void> prepared = prepare();
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(text_or_missing(models / "sensevoice" / "model.int8.onnx"), "earlier model");
    EXPECT_EQ(text_or_missing(models / "sensevoice" / "tokens.txt"), "earlier tokens");
}

TEST_F(ModelDownload, CancelMarkerStopsAStalledTransfer) {
    // The body stalls after 1000 of its 100000 bytes, so the transfer cannot complete and the
    // marker has to end it.
    testing::ModelRoute stalled{200, std::string(100000, 'x')};
    stalled.stall_after = 1000;
    serve({{"/package.tar.bz2", stalled}});
    const fs::path marker = media::job_cancel_marker_path(job["id"].get<std::string>());
    // prepare() blocks the test's own thread, so the marker has to be written from another one.
    std::thread canceller([&] {
        testing::poll_until([&] { return log.job_progress().size() >= 2; });  // the phase start and the first piece
        std::ofstream(marker).put('\n');
    });
    const Result<void> prepared = prepare();
    // The join comes before the first ASSERT: a failed ASSERT returns at once, and destroying a
    // thread that is still joinable ends the whole program.
    canceller.join();
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error().message(), "任务已取消");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(models_folder_entries(models), std::set<std::string>{"models.lock"});
}

}  // namespace
}  // namespace vantrel::content
