// The update flow with the release updater against an HTTPS stand-in for
// the update server: the endpoint, a signed archive made with minisign, and
// an installation into a temporary program folder.

#include <gtest/gtest.h>

#include "app_config/application_config.h"
#include "base/files.h"
#include "base/process.h"
#include "base/runtime.h"
#include "desktop/app_handle.h"
#include "desktop/native_call_dispatcher.h"
#include "desktop/release_updater.h"
#include "net/test_seams.h"
#include "tests/support/desktop/native_calls.h"
#include "tests/support/desktop/recording_desktop_handle.h"
#include "tests/support/https_stand_in.h"
#include "tests/support/poll_until.h"
#include "tests/support/shell_script.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"
#include "tests/support/update_signing.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::native_call_value;

constexpr const char* kHost = "updates.vantrel.test";
// The template from SetUp with its placeholders filled in: linux, x86_64 and the running version
// 0.10.15. Answers are registered under this target, so the tests hold only while the application
// config reports that version on that platform.
constexpr const char* kEndpointTarget = "/api/desktop-update/linux/x86_64/0.10.15";
constexpr const char* kArchiveTarget = "/releases/vantrel-0.10.16.tar.gz";

// Runs the updater through native calls, with temporary folders, a signing key, a server and a
// handle that records events and restarts. Member order matters: home_ comes before key_, whose
// folder lies under its root.
class ReleaseUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so nothing below is prepared and the test body does not
        // run.
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
        set_app_handle(handle_);
        // The program folder that the update replaces, and the release.
        fs::create_directories(root() / "installed");
        fs::create_directories(root() / "release" / "share");
        testing::write_script(root() / "installed" / "vantrel", "echo 0.10.15\n");
        testing::write_script(root() / "release" / "vantrel", "echo 0.10.16\n");
        std::string filler;
        // 10007 is prime and i stays below it, so no value comes twice: i = 1 gives 7919 and i = 2
        // gives 15838 - 10007 = 5831. Such text compresses poorly, which keeps the archive large
        // enough to arrive in pieces.
        for (int i = 0; i < 4000; ++i) filler += std::to_string(i * 7919 % 10007);
        testing::write_text(root() / "release" / "share" / "filler.txt", filler);
        // With -C and "." the entries start inside the release folder, so vantrel and share unpack
        // directly into the program folder. The archive is written beside the release folder and
        // cannot pack itself.
        auto packed = block_on(run_process({.program = "tar",
                                            .args = {"-czf", archive_path().string(), "-C",
                                                     (root() / "release").string(), "."}}));
        ASSERT_TRUE(packed.ok() && packed->status.success());
        // The server sends these bytes while announce signs the file on disk, so the two must stay
        // equal for verification to succeed.
        archive_ = read_file_bytes(archive_path()).value();

        settings_ = app_config::application_config().updater;
        settings_.endpoints = {std::string("https://") + kHost +
                               "/api/desktop-update/{{target}}/{{arch}}/{{current_version}}"};
        settings_.pubkey = key_.public_key_setting();
        // The lambda copies settings_ each time it is called, so a key changed after SetUp reaches
        // the updaters made later.
        set_self_updater_factory_for_testing([this](std::chrono::seconds timeout) {
            return make_release_updater({.settings = settings_,
                                         .current_version = app_config::application_config().version,
                                         .install_folder = root() / "installed",
                                         .request_timeout = timeout});
        });
    }

    fs::path root() const { return home_.root(); }
    fs::path archive_path() const { return root() / "vantrel-0.10.16.tar.gz"; }

    // The signed trusted comment and the announced version are separate arguments, so a test can
    // let them disagree. A new answer for the endpoint takes the place of the one before.
    void announce(const std::string& trusted_comment, std::string version = "0.10.16") {
        const Json update{{"version", version},
                          {"notes", "Faster exports"},
                          {"pub_date", "2026-12-01T10:00:00Z"},
                          {"url", std::string("https://") + kHost + kArchiveTarget},
                          {"signature", key_.sign(archive_path(), trusted_comment)}};
        server_.answer(kHost, kEndpointTarget, {.status = 200, .body = to_compact_json(update)});
    }

    std::vector<Json> status_events() const { return testing::update_status_events(*handle_); }

    testing::TempHome home_;
    testing::UpdateSigningKey key_{home_.root() / "maker"};
    testing::HttpsStandIn server_{{kHost}};
    // Declared after server_, so it is destroyed first and does not outlive the server it was
    // given.
    std::optional<testing::StandInSeams> seams_{std::in_place, server_};
    std::shared_ptr<testing::RecordingDesktopHandle> handle_ = std::make_shared<testing::RecordingDesktopHandle>();
    app_config::UpdaterSettings settings_;
    std::string archive_;
};

TEST_F(ReleaseUpdate, CheckDownloadAndInstallASignedRelease) {
    announce("version:0.10.16");
    // About 20 pieces, one every 10 ms, from where the download location
    // redirects to.
    server_.answer(kHost, kArchiveTarget, {.status = 302, .headers = {{"Location", "/cdn/vantrel.tar.gz"}}});
    // The + 1 rounds the piece size up, which caps the count at 20: 8000 bytes make 401 per piece,
    // 19 full ones and a last one of 381.
    server_.answer(kHost, "/cdn/vantrel.tar.gz",
                   {.body = archive_, .trickle_pause = 10ms, .trickle_bytes = archive_.size() / 20 + 1});

    const Json found = native_call_value("checkUpdate");
    EXPECT_EQ(found["phase"], "available");
    EXPECT_EQ(found["version"], "0.10.16");
    EXPECT_EQ(found["notes"], "Faster exports");
    ASSERT_FALSE(server_.requests().empty());
    EXPECT_EQ(server_.requests()[0].target, kEndpointTarget);

    const auto started = std::chrono::steady_clock::now();
    const Json ready = native_call_value("downloadUpdate");
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(ready["phase"], "ready") << ready;
    EXPECT_EQ(ready["downloaded"], archive_.size());
    EXPECT_EQ(ready["total"], archive_.size());
    EXPECT_EQ(ready["error"], nullptr);
    std::vector<Json> progress;
    // Events at zero bytes would let the check on the first piece pass without any progress.
    for (const Json& event : status_events())
        if (event["phase"] == "downloading" && event["downloaded"] != 0) progress.push_back(event);
    ASSERT_FALSE(progress.empty());
    EXPECT_LT(progress.front()["downloaded"].get<std::uint64_t>(), archive_.size() / 2);  // the first piece
    // Allows one progress event per 100 ms, plus one for the first. The division drops the
    // fraction, so 230 ms allows 2 + 1 = 3 events.
    EXPECT_LE(progress.size(), static_cast<std::size_t>(elapsed / 100ms) + 1);

    const Json installing = native_call_value("installUpdate");
    EXPECT_EQ(installing["phase"], "installing");
    EXPECT_EQ(testing::read_text(root() / "installed" / "vantrel"), testing::read_text(root() / "release" / "vantrel"));
    EXPECT_TRUE(fs::exists(root() / "installed" / "share" / "filler.txt"));
    EXPECT_EQ(handle_->restarted_programs(), std::vector<fs::path>{root() / "installed" / "vantrel"});
}

// The steps build on one another: each answer replaces the last one for its target, and the update
// state carries over from call to call.
TEST_F(ReleaseUpdate, WhatTheEndpointAndTheDownloadCanAnswer) {
    // Nothing newer: 204, or a version that is not above the running one.
    server_.answer(kHost, kEndpointTarget, {.status = 204});
    EXPECT_EQ(native_call_value("checkUpdate")["phase"], "current");
    announce("version:0.10.15", "0.10.15");
    EXPECT_EQ(native_call_value("checkUpdate")["phase"], "current");

    server_.answer(kHost, kEndpointTarget, {.status = 503});
    const Json failed = native_call_value("checkUpdate");
    EXPECT_EQ(failed["phase"], "error");
    EXPECT_EQ(failed["error"], "Update endpoint request failed with status: 503 Service Unavailable");

    announce("version:0.10.16");
    ASSERT_EQ(native_call_value("checkUpdate")["phase"], "available");
    server_.answer(kHost, kArchiveTarget, {.status = 500, .body = "down"});
    const Json refused = native_call_value("downloadUpdate");
    // A failed download goes back to available instead of error, so the next downloadUpdate can
    // try again without another check.
    EXPECT_EQ(refused["phase"], "available");
    EXPECT_EQ(refused["error"], "`Download request failed with status: 500 Internal Server Error`");

    // Without Content-Length the total stays unknown.
    server_.answer(kHost, kArchiveTarget, {.body = archive_, .state_length = false});
    const Json ready = native_call_value("downloadUpdate");
    EXPECT_EQ(ready["phase"], "ready");
    EXPECT_EQ(ready["total"], nullptr);
    EXPECT_EQ(ready["downloaded"], archive_.size());
}

TEST_F(ReleaseUpdate, ACancelledDownloadClosesItsConnection) {
    announce("version:0.10.16");
    // The server stops after 100 bytes, which keeps the download under way until the cancel comes.
    server_.answer(kHost, kArchiveTarget, {.body = archive_, .stall_after = 100});
    ASSERT_EQ(native_call_value("checkUpdate")["phase"], "available");
    // The call does not return while the server stalls, so it runs as its own task.
    auto download = spawn_task(dispatch_native_call_operation("downloadUpdate", Json::object()));
    // Waiting for these 100 bytes makes sure the cancel meets a transfer in progress, not one that
    // has yet to start.
    ASSERT_TRUE(testing::poll_until([&] { return native_call_value("updateStatus")["downloaded"] == 100; }));
    native_call_value("cancelUpdateDownload");
    // For its caller a cancelled download is a success: it returns the status, with the phase back
    // at available and the count reset to 0.
    const Result<Json> cancelled = download.wait();
    ASSERT_TRUE(cancelled.ok());
    EXPECT_EQ(to_compact_json(*cancelled),
              R"({"phase":"available","version":"0.10.16","notes":"Faster exports","downloaded":0,"total":null,)"
              R"("error":null})");
    EXPECT_TRUE(server_.wait_for_closes(2, 60s));  // the check's connection, then the download's
}

// The archive is intact and signed with key_ in both cases; what differs is the signed version and
// the public key the updater gets. The check still finds the update, and the refusal comes with
// the download.
TEST_F(ReleaseUpdate, ArchivesThatDoNotVerifyAreNeverKept) {
    server_.answer(kHost, kArchiveTarget, {.body = archive_});
    const struct {
        const char* name;
        std::string pubkey;
        const char* trusted_comment;
        const char* error;
    } cases[] = {
        {"another version", key_.public_key_setting(), "version:0.10.17",
         "The update was signed for version 0.10.17 but the update endpoint announced version 0.10.16. The "
         "endpoint response may have been tampered with to force installing a different release."},
        {"no key in this build", "", "version:0.10.16",
         "No update public key is configured, so no update can be verified"},
    };
    for (const auto& c : cases) {
        settings_.pubkey = c.pubkey;
        announce(c.trusted_comment);
        ASSERT_EQ(native_call_value("checkUpdate")["phase"], "available") << c.name;
        const Json refused = native_call_value("downloadUpdate");
        EXPECT_EQ(refused["phase"], "available") << c.name;
        EXPECT_EQ(refused["error"], c.error) << c.name;
        // A refused archive leaves nothing to install, so installUpdate fails as if nothing had
        // been downloaded.
        const Result<Json> install = testing::native_call("installUpdate");
        ASSERT_FALSE(install.ok());
        EXPECT_EQ(install.error().message(), "Download the update first") << c.name;
    }
}

}  // namespace
}  // namespace vantrel::desktop
