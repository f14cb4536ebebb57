// The archive that scripts/package makes of this build's installed folder,
// signed with a key made here and served by a stand-in of the update
// server, replaces an installed copy through the desktop's own download and
// install operations; the new folder runs.

#include <gtest/gtest.h>


#include "app_config/application_config.h"
#include "base/base64.h"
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
#include "tests/support/installed_program.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"
#include "tests/support/update_signing.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;
using testing::native_call_value;

constexpr const char* kUpdateHost = "updates.vantrel.test";
// The installed copy claims to be older than this build, which the archive holds.
constexpr const char* kInstalledVersion = "0.10.14";
constexpr const char* kPackagedArchiveTarget = "/releases/vantrel.tar.gz";

// Runs a program and returns its output lines. A failed run is reported with its error output but
// does not stop the test, and the list may then be short or empty, so callers check it before
// indexing.
std::vector<std::string> run_lines(ProcessSpec spec) {
    auto ran = block_on(run_process(std::move(spec)));
    EXPECT_TRUE(ran.ok() && ran->status.success()) << (ran.ok() ? ran->stderr_bytes : ran.error().message());
    return ran.ok() ? testing::text_lines(ran->stdout_bytes) : std::vector<std::string>{};
}

TEST(PackagedUpdate, AnInstalledCopyIsReplacedByThePackagedFolder) {
    // Without the hooks built in, the client cannot be pointed at the local server, so the test
    // has nothing to run against.
    if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
    testing::TempHome home;
    const fs::path installed = home.root() / "vantrel";
    testing::install_this_build(installed, "program");
    // The archive does not hold this file, so its absence after the install shows that the folder
    // was replaced and not merged.
    testing::write_text(installed / "left-behind.txt", "from the installed version");

    // The key files must exist before the package script runs, since key.sec in this folder is
    // passed to it.
    const testing::UpdateSigningKey key(home.root() / "maker");
    const std::vector<std::string> made =
        run_lines({.program = testing::source_tree_path("scripts/package"),
                   .args = {"--build-dir", VANTREL_BINARY_DIR, "--secret-key", (home.root() / "maker" / "key.sec").string(),
                            "--output-dir", (home.root() / "out").string(), "--fast"}});
    // The script prints two lines, the archive path and then the signature path; both are indexed
    // below.
    ASSERT_EQ(made.size(), 2u);
    const fs::path archive = made[0];
    EXPECT_EQ(archive.filename(), std::string("vantrel-") + VANTREL_VERSION + "-linux-x86_64.tar.gz");
    EXPECT_EQ(made[1], archive.string() + ".minisig");

    // The folder's contents at the top, nothing outside it.
    const std::vector<std::string> members = run_lines({.program = "tar", .args = {"-tzf", archive.string()}});
    EXPECT_NE(std::ranges::find(members, "vantrel"), members.end());
    EXPECT_NE(std::ranges::find(members, "bin/motion/render.mjs"), members.end());
    // Entries have to be relative to the install folder itself; a leading slash or a leading ..
    // would point outside it.
    for (const std::string& member : members) {
        EXPECT_FALSE(member.starts_with("./") || member.starts_with("/") || member.starts_with("..")) << member;
    }

    testing::HttpsStandIn server({kUpdateHost});
    const testing::StandInSeams seams(server);
    app_config::UpdaterSettings settings = app_config::application_config().updater;
    // The updater fills the placeholders, giving /update/linux/x86_64/0.10.14, the path that the
    // server answers below.
    settings.endpoints = {std::string("https://") + kUpdateHost + "/update/{{target}}/{{arch}}/{{current_version}}"};
    settings.pubkey = key.public_key_setting();
    // The function captures local variables by reference, so it has to be removed again before the
    // test ends.
    set_self_updater_factory_for_testing([&](std::chrono::seconds timeout) {
        return make_release_updater({.settings = settings,
                                     .current_version = kInstalledVersion,
                                     .install_folder = installed,
                                     .request_timeout = timeout});
    });
    const auto handle = std::make_shared<testing::RecordingDesktopHandle>();
    set_app_handle(handle);
    // The signature travels as base64 of the whole .minisig text, and the url points to the second
    // answer registered below.
    server.answer(kUpdateHost, std::string("/update/linux/x86_64/") + kInstalledVersion,
                  {.status = 200,
                   .body = to_compact_json(Json{{"version", VANTREL_VERSION},
                                                {"notes", "A packaged release"},
                                                {"pub_date", "2026-12-01T10:00:00Z"},
                                                {"url", std::string("https://") + kUpdateHost + kPackagedArchiveTarget},
                                                {"signature", base64_encode(testing::read_text(made[1]))}})});
    server.answer(kUpdateHost, kPackagedArchiveTarget, {.body = read_file_bytes(archive).value()});

    // The three calls build on each other: checking finds the release, downloading makes it ready,
    // and installing replaces the folder and asks for a restart.
    ASSERT_EQ(native_call_value("checkUpdate")["phase"], "available");
    const Json ready = native_call_value("downloadUpdate");
    ASSERT_EQ(ready["phase"], "ready") << ready;
    EXPECT_EQ(native_call_value("installUpdate")["phase"], "installing");
    // The recording handle only notes the program to restart, so this process goes on and can look
    // at the new folder.
    EXPECT_EQ(handle->restarted_programs(), std::vector<fs::path>{installed / "vantrel"});
    set_self_updater_factory_for_testing(nullptr);

    EXPECT_FALSE(fs::exists(installed / "left-behind.txt"));
    EXPECT_TRUE(fs::is_regular_file(installed / "bin" / "motion" / "fonts" / "NotoSansSC-Bold.otf"));
    // Starting the new program shows that the unpacked file is executable and reports this build's
    // version, not the older one claimed above.
    const std::vector<std::string> version =
        run_lines({.program = installed / "vantrel", .args = {"--version"}});
    ASSERT_FALSE(version.empty());
    EXPECT_NE(version[0].find(VANTREL_VERSION), std::string::npos) << version[0];
}

}  // namespace
}  // namespace vantrel::desktop
