#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "base/runtime.h"
#include "desktop/app_handle.h"
#include "desktop/native_call_dispatcher.h"
#include "desktop/self_updater.h"
#include "desktop/update_operations.h"
#include "desktop/update_phase.h"
#include "tests/support/desktop/native_calls.h"
#include "tests/support/desktop/recording_desktop_handle.h"
#include "tests/support/poll_until.h"
#include "tests/support/store/job_records.h"
#include "tests/support/temp_home.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::native_call_value;
using testing::poll_until;

// Where a stand-in waits for the test, not for time: closed, it holds
// whoever passes until the test opens it. The wait is on the blocking pool,
// so that a cancelled caller stays held too, as a download does that has not
// noticed its cancel yet.
class Gate {
public:
    void close() {
        const std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    Task<void> pass() {
        co_await run_blocking([this] {
            std::unique_lock lock(mutex_);
            opened_.wait(lock, [this] { return open_; });
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = true;
};

// When a chunk was handed to the flow: just before and just after.
struct ChunkTimes {
    std::chrono::steady_clock::time_point before;
    std::chrono::steady_clock::time_point after;
};

// What the fake updater answers and what it was asked, shared by every
// updater the factory makes.
struct FakeScript {
    std::mutex mutex;
    std::deque<Result<std::optional<UpdateRecord>>> checks;
    int checks_run = 0;
    std::vector<std::chrono::seconds> request_timeouts;

    std::vector<std::string> chunks{"abc", "de"};
    std::chrono::milliseconds chunk_interval{0};
    std::optional<std::uint64_t> content_length = 5;
    std::optional<std::string> download_failure;
    int downloads_run = 0;
    std::chrono::seconds download_timeout{0};
    std::vector<ChunkTimes> chunk_times;

    std::deque<Result<void>> installs;
    std::vector<std::string> installed_archives;

    // A download waits here after its chunks, an installation before it runs.
    Gate download_gate;
    Gate install_gate;
};

class FakeUpdater final : public SelfUpdater {
public:
    explicit FakeUpdater(std::shared_ptr<FakeScript> script) : script_(std::move(script)) {}

    Task<Result<std::optional<UpdateRecord>>> check() override {
        const std::lock_guard lock(script_->mutex);
        ++script_->checks_run;
        if (script_->checks.empty()) co_return std::optional<UpdateRecord>();
        auto answer = std::move(script_->checks.front());
        script_->checks.pop_front();
        co_return answer;
    }

    Task<Result<std::string>> download(const UpdateRecord& update, UpdateChunkHandler on_chunk) override {
        {
            const std::lock_guard lock(script_->mutex);
            ++script_->downloads_run;
            script_->download_timeout = update.download_timeout;
        }
        std::string archive;
        for (const std::string& chunk : script_->chunks) {
            if (script_->chunk_interval.count() > 0) co_await sleep_for(script_->chunk_interval);
            archive += chunk;
            const auto before = std::chrono::steady_clock::now();
            on_chunk(chunk.size(), script_->content_length);
            const std::lock_guard lock(script_->mutex);
            script_->chunk_times.push_back({before, std::chrono::steady_clock::now()});
        }
        co_await script_->download_gate.pass();
        if (script_->download_failure) co_return Error(*script_->download_failure);
        co_return archive;
    }

    Task<Result<fs::path>> install(const UpdateRecord&, const std::string& archive) override {
        co_await script_->install_gate.pass();
        const std::lock_guard lock(script_->mutex);
        script_->installed_archives.push_back(archive);
        Result<void> outcome = ok();
        if (!script_->installs.empty()) {
            outcome = std::move(script_->installs.front());
            script_->installs.pop_front();
        }
        if (!outcome.ok()) co_return std::move(outcome).error();
        co_return fs::path("/installed/vantrel");
    }

private:
    std::shared_ptr<FakeScript> script_;
};

UpdateRecord update_to(std::string version) {
    return {.version = std::move(version), .notes = "Faster exports", .url = "https://example.invalid/a.tar.gz"};
}

// Each test runs in a process of its own: the update state starts fresh.
class UpdateFlow : public ::testing::Test {
protected:
    void SetUp() override {
        set_app_handle(handle_);
        set_self_updater_factory_for_testing([script = script_](std::chrono::seconds timeout) {
            {
                const std::lock_guard lock(script->mutex);
                script->request_timeouts.push_back(timeout);
            }
            return Result<std::shared_ptr<SelfUpdater>>(std::make_shared<FakeUpdater>(script));
        });
    }

    // A test that failed with a gate closed leaves nothing held.
    void TearDown() override {
        script_->download_gate.open();
        script_->install_gate.open();
    }

    void script_checks(std::initializer_list<Result<std::optional<UpdateRecord>>> answers) {
        const std::lock_guard lock(script_->mutex);
        for (const auto& a : answers) script_->checks.push_back(a);
    }

    std::vector<Json> status_events() const { return testing::update_status_events(*handle_); }

    void reach_ready() {
        script_checks({std::optional<UpdateRecord>(update_to("0.10.16"))});
        ASSERT_EQ(native_call_value("checkUpdate")["phase"], "available");
        ASSERT_EQ(native_call_value("downloadUpdate")["phase"], "ready");
    }

    testing::TempHome home_;
    std::shared_ptr<testing::RecordingDesktopHandle> handle_ = std::make_shared<testing::RecordingDesktopHandle>();
    std::shared_ptr<FakeScript> script_ = std::make_shared<FakeScript>();
};

TEST_F(UpdateFlow, AFreshStartIsIdleWithAllSixKeysInOrder) {
    EXPECT_EQ(to_compact_json(native_call_value("updateStatus")),
              R"({"phase":"idle","version":null,"notes":null,"downloaded":0,"total":null,"error":null})");
    EXPECT_EQ(native_call_value("cancelUpdateDownload"), native_call_value("updateStatus"));
    EXPECT_TRUE(status_events().empty());
}

TEST_F(UpdateFlow, ACheckFindsAnUpdateThenTheDownloadMakesItReady) {
    script_checks({std::optional<UpdateRecord>(update_to("0.10.16"))});
    const Json found = native_call_value("checkUpdate");
    EXPECT_EQ(to_compact_json(found),
              R"({"phase":"available","version":"0.10.16","notes":"Faster exports","downloaded":0,"total":null,)"
              R"("error":null})");
    const Json ready = native_call_value("downloadUpdate");
    EXPECT_EQ(to_compact_json(ready),
              R"({"phase":"ready","version":"0.10.16","notes":"Faster exports","downloaded":5,"total":5,)"
              R"("error":null})");

    const std::vector<Json> events = status_events();
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events[0]["phase"], "checking");
    EXPECT_EQ(events[1], found);
    EXPECT_EQ(events[2]["phase"], "downloading");
    EXPECT_EQ(events[3]["downloaded"], 3);  // the first chunk, reported at once
    EXPECT_EQ(events.back(), ready);
    EXPECT_EQ(script_->request_timeouts, std::vector<std::chrono::seconds>{20s});
    EXPECT_EQ(script_->download_timeout, 1800s);
}

TEST_F(UpdateFlow, WhatAFinishedCheckLeavesBehind) {
    // Nothing newer after an update was found: the update is forgotten.
    script_checks({std::optional<UpdateRecord>(update_to("0.10.16")), std::optional<UpdateRecord>()});
    native_call_value("checkUpdate");
    const Json current = native_call_value("checkUpdate");
    EXPECT_EQ(current["phase"], "current");
    EXPECT_EQ(current["version"], nullptr);
    EXPECT_EQ(current["notes"], nullptr);
    EXPECT_EQ(testing::native_call_failure("downloadUpdate"), "Check for updates first");

    // A failure without a known update is an error; with one, the update
    // stays available and downloadable.
    script_checks({Error("endpoint down"), std::optional<UpdateRecord>(update_to("0.10.16")), Error("gone again")});
    const Json failed = native_call_value("checkUpdate");
    EXPECT_EQ(failed["phase"], "error");
    EXPECT_EQ(failed["error"], "endpoint down");
    native_call_value("checkUpdate");
    const Json kept = native_call_value("checkUpdate");
    EXPECT_EQ(kept["phase"], "available");
    EXPECT_EQ(kept["version"], "0.10.16");
    EXPECT_EQ(kept["error"], "gone again");
    const Json ready = native_call_value("downloadUpdate");
    EXPECT_EQ(ready["phase"], "ready");
    EXPECT_EQ(ready["error"], nullptr);
}

TEST(UpdateFlowWithoutDesktop, TheCheckFailsWithoutTheApplicationHandle) {
    testing::TempHome home;
    // A process of its own that never kept a handle.
    EXPECT_EQ(native_call_value("checkUpdate")["error"], "Desktop is unavailable");
    EXPECT_EQ(native_call_value("updateStatus")["phase"], "error");
}

TEST_F(UpdateFlow, ADownloadWithoutContentLengthReportsNoTotal) {
    script_->content_length.reset();
    reach_ready();
    const Json ready = native_call_value("updateStatus");
    EXPECT_EQ(ready["total"], nullptr);
    EXPECT_EQ(ready["downloaded"], 5);
    for (const Json& event : status_events()) EXPECT_EQ(event["total"], nullptr) << event;
}

TEST_F(UpdateFlow, ChunksEveryTenMillisecondsGiveAtMostOneProgressEventPerHundred) {
    constexpr std::size_t kChunk = 1000;
    script_->chunks.assign(40, std::string(kChunk, 'x'));
    script_->chunk_interval = 10ms;
    script_->content_length = 40000;
    reach_ready();

    // Which chunks were reported, told by the bytes received.
    std::vector<bool> reported(script_->chunk_times.size(), false);
    for (const Json& event : status_events()) {
        if (event["phase"] != "downloading" || event["downloaded"] == 0) continue;
        EXPECT_EQ(event["total"], 40000);
        const std::size_t chunk = event["downloaded"].get<std::size_t>() / kChunk - 1;
        ASSERT_LT(chunk, reported.size()) << event;
        reported[chunk] = true;
    }
    ASSERT_EQ(reported.size(), 40u);
    EXPECT_TRUE(reported[0]) << "the first chunk is reported at once";
    // Whatever the machine's speed: a chunk is reported exactly when 100 ms
    // have passed since the last report, as far as the times around each
    // chunk tell.
    const std::vector<ChunkTimes>& times = script_->chunk_times;
    std::size_t last = 0;
    for (std::size_t chunk = 1; chunk < times.size(); ++chunk) {
        if (reported[chunk]) {
            EXPECT_GE(times[chunk].after - times[last].before, 100ms) << "chunk " << chunk;
            last = chunk;
        } else {
            EXPECT_LT(times[chunk].before - times[last].after, 100ms) << "chunk " << chunk;
        }
    }
}

TEST_F(UpdateFlow, WhileADownloadRunsOtherOperationsAnswerAtOnce) {
    script_->download_gate.close();
    script_checks({std::optional<UpdateRecord>(update_to("0.10.16"))});
    native_call_value("checkUpdate");
    auto download = spawn_task(dispatch_native_call_operation("downloadUpdate", Json::object()));
    ASSERT_TRUE(poll_until([&] { return native_call_value("updateStatus")["downloaded"] != 0; }));

    EXPECT_EQ(native_call_value("checkUpdate")["phase"], "downloading");
    EXPECT_EQ(script_->checks_run, 1);
    EXPECT_EQ(testing::native_call_failure("downloadUpdate"), "Update operation is already running");
    EXPECT_EQ(testing::native_call_failure("installUpdate"), "Update operation is already running");

    // The cancel answers at once, before the download has stopped; the
    // download then answers "available".
    EXPECT_EQ(native_call_value("cancelUpdateDownload")["phase"], "downloading");
    script_->download_gate.open();
    const Result<Json> cancelled = download.wait();
    ASSERT_TRUE(cancelled.ok());
    EXPECT_EQ(to_compact_json(*cancelled),
              R"({"phase":"available","version":"0.10.16","notes":"Faster exports","downloaded":0,"total":null,)"
              R"("error":null})");
    EXPECT_EQ(status_events().back(), *cancelled);

    // The update is still downloadable.
    EXPECT_EQ(native_call_value("downloadUpdate")["phase"], "ready");
    EXPECT_EQ(script_->downloads_run, 2);
}

TEST_F(UpdateFlow, AFailedDownloadKeepsTheUpdateWithItsError) {
    script_->download_failure = "`Download request failed with status: 500 Internal Server Error`";
    script_checks({std::optional<UpdateRecord>(update_to("0.10.16"))});
    native_call_value("checkUpdate");
    const Json failed = native_call_value("downloadUpdate");
    EXPECT_EQ(failed["phase"], "available");
    EXPECT_EQ(failed["error"], "`Download request failed with status: 500 Internal Server Error`");
    script_->download_failure.reset();
    EXPECT_EQ(native_call_value("downloadUpdate")["phase"], "ready");
}

TEST_F(UpdateFlow, AfterReadyCheckAndDownloadOnlyAnswerTheStatus) {
    reach_ready();
    const Json ready = native_call_value("updateStatus");
    const std::size_t events = status_events().size();
    EXPECT_EQ(native_call_value("checkUpdate"), ready);
    EXPECT_EQ(native_call_value("downloadUpdate"), ready);
    EXPECT_EQ(script_->checks_run, 1);
    EXPECT_EQ(script_->downloads_run, 1);
    EXPECT_EQ(status_events().size(), events);
}

// Each step leaves the flow where the next one starts; every refusal of the
// installation leaves the status as it was, announces nothing and refuses
// no other call.
TEST_F(UpdateFlow, ARefusedInstallationChangesNothing) {
    Json job = testing::new_test_job();
    job["pid"] = static_cast<std::uint64_t>(::getpid());  // alive: this process
    std::optional<TaskHandle<Result<Json>>> download;
    const struct {
        const char* state;
        std::function<void()> arrange;
        std::string refusal;
    } cases[] = {
        {"fresh", [] {}, "Check for updates first"},
        {"fresh, an agent turn runs", [] { set_agent_turn_probe_for_testing([] { return true; }); },
         "Finish the current Agent task before installing"},
        {"available",
         [&] {
             set_agent_turn_probe_for_testing({});
             script_checks({std::optional<UpdateRecord>(update_to("0.10.16"))});
             native_call_value("checkUpdate");
         },
         "Download the update first"},
        {"downloading",
         [&] {
             script_->download_gate.close();
             download.emplace(spawn_task(dispatch_native_call_operation("downloadUpdate", Json::object())));
             ASSERT_TRUE(poll_until([&] { return native_call_value("updateStatus")["downloaded"] != 0; }));
         },
         "Update operation is already running"},
        {"ready, an agent turn runs",
         [&] {
             script_->download_gate.open();
             const Result<Json> ready = download->wait();
             ASSERT_TRUE(ready.ok());
             ASSERT_EQ((*ready)["phase"], "ready");
             set_agent_turn_probe_for_testing([] { return true; });
         },
         "Finish the current Agent task before installing"},
        {"ready, a media job runs",
         [&] {
             set_agent_turn_probe_for_testing({});
             testing::write_job_record(job);
         },
         "Finish the current media task before installing"},
    };
    for (const auto& c : cases) {
        c.arrange();
        const Json before = native_call_value("updateStatus");
        const std::size_t events = status_events().size();
        EXPECT_EQ(testing::native_call_failure("installUpdate"), c.refusal) << c.state;
        EXPECT_EQ(native_call_value("updateStatus"), before) << c.state;
        EXPECT_EQ(status_events().size(), events) << c.state;
    }
    EXPECT_TRUE(script_->installed_archives.empty());
    EXPECT_EQ(handle_->restarts(), 0);
}

TEST_F(UpdateFlow, TheBusyChecksRunOnceInstallingRefusesNewCalls) {
    reach_ready();
    // The probe runs once "installing" is set, unannounced: an operation
    // arriving now is refused, so no turn or export can start before the
    // restart.
    std::string phase_during_check;
    set_agent_turn_probe_for_testing([&] {
        phase_during_check = current_update_phase();
        return true;
    });
    EXPECT_EQ(testing::native_call_failure("installUpdate"), "Finish the current Agent task before installing");
    EXPECT_EQ(phase_during_check, "installing");
    EXPECT_EQ(native_call_value("updateStatus")["phase"], "ready");
}

TEST_F(UpdateFlow, AFailedInstallationCanBeRetriedWithoutANewDownload) {
    {
        const std::lock_guard lock(script_->mutex);
        script_->installs.push_back(Error("Unable to unpack the update archive"));
    }
    reach_ready();
    const Json failed = native_call_value("installUpdate");
    EXPECT_EQ(failed["phase"], "ready");
    EXPECT_EQ(failed["error"], "Unable to unpack the update archive");
    EXPECT_EQ(handle_->restarts(), 0);

    const Json restarting = native_call_value("installUpdate");
    EXPECT_EQ(restarting["phase"], "installing");
    EXPECT_EQ(script_->downloads_run, 1);
    EXPECT_EQ(script_->installed_archives, (std::vector<std::string>{"abcde", "abcde"}));
    EXPECT_EQ(handle_->restarted_programs(), std::vector<fs::path>{"/installed/vantrel"});
}

TEST_F(UpdateFlow, WhileInstallingEveryCallIsRefusedUpdateStatusIncluded) {
    reach_ready();
    script_->install_gate.close();
    auto install = spawn_task(dispatch_native_call_operation("installUpdate", Json::object()));
    ASSERT_TRUE(poll_until([&] {
        const std::vector<Json> events = status_events();
        return !events.empty() && events.back()["phase"] == "installing";
    }));
    EXPECT_EQ(testing::native_call_failure("updateStatus"), "Update installation is in progress");
    EXPECT_EQ(testing::native_call_failure("cancelUpdateDownload"), "Update installation is in progress");
    script_->install_gate.open();
    ASSERT_TRUE(install.wait().ok());
    EXPECT_EQ(handle_->restarts(), 1);
}

TEST_F(UpdateFlow, AFailedRestartLeavesTheUpdateReadyToInstallAgain) {
    reach_ready();
    handle_->fail_restarts_with("Unable to start /installed/vantrel: No such file or directory");
    const Json failed = native_call_value("installUpdate");
    EXPECT_EQ(failed["phase"], "ready");
    EXPECT_EQ(failed["error"], "Unable to start /installed/vantrel: No such file or directory");
    EXPECT_EQ(status_events().back(), failed);
    // Calls are served again, and the kept archive installs once more.
    EXPECT_EQ(native_call_value("updateStatus"), failed);
    handle_->fail_restarts_with(std::nullopt);
    EXPECT_EQ(native_call_value("installUpdate")["phase"], "installing");
    EXPECT_EQ(handle_->restarts(), 2);
    EXPECT_EQ(script_->installed_archives.size(), 2u);
}

}  // namespace
}  // namespace vantrel::desktop
