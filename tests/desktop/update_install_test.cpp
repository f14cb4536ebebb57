/*
 * Packs a release folder with tar, installs it over a temporary installed folder, and checks that
 * the folder is either swapped as a whole or left as it was. SetUp lays out the old and the new
 * program under one root; packed_folder makes the archive's bytes and install hands them to
 * install_update_archive. Listing the root afterwards with names_in shows whether the installer
 * left a folder of its own beside the others.
 */
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/process.h"
#include "base/runtime.h"
#include "desktop/update_install.h"
#include "tests/support/shell_script.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;

// A gzip tar of `folder`'s contents, as the update archive carries them.
std::string packed_folder(const fs::path& folder, const fs::path& archive) {
    // With -C and "." the entries are relative to the folder, so the program lies at the archive's
    // top and not under release/. The archive goes to another folder, or tar would meet its own
    // output.
    auto ran =
        block_on(run_process({.program = "tar", .args = {"-czf", archive.string(), "-C", folder.string(), "."}}));
    EXPECT_TRUE(ran.ok() && ran->status.success());
    return read_file_bytes(archive).value();
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order; sorting lets the tests compare with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

class UpdateInstall : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder that the release lacks: it tells a replacement from a merge.
        fs::create_directories(root_ / "installed" / "old-only");
        testing::write_script(root_ / "installed" / "vantrel", "echo old\n");
        fs::create_directories(root_ / "release" / "share");
        testing::write_script(root_ / "release" / "vantrel", "echo new\n");
        testing::write_text(root_ / "release" / "share" / "notes.txt", "0.10.16");
        fs::create_directories(root_ / "work");
    }

    Result<fs::path> install(const std::string& archive) {
        return block_on(install_update_archive(root_ / "installed", archive, "vantrel"));
    }

    testing::TempDir dir_;
    // Initialised from dir_, which therefore has to be declared first.
    fs::path root_ = dir_.path();
};

TEST_F(UpdateInstall, TheArchiveReplacesTheProgramsFolderAndNothingIsLeftBeside) {
    const std::string archive = packed_folder(root_ / "release", root_ / "work" / "release.tar.gz");
    const Result<fs::path> installed = install(archive);
    ASSERT_TRUE(installed.ok()) << installed.error().message();
    EXPECT_EQ(*installed, root_ / "installed" / "vantrel");
    EXPECT_EQ(testing::read_text(root_ / "installed" / "vantrel"), testing::read_text(root_ / "release" / "vantrel"));
    EXPECT_EQ(testing::read_text(root_ / "installed" / "share" / "notes.txt"), "0.10.16");
    EXPECT_FALSE(fs::exists(root_ / "installed" / "old-only"));
    EXPECT_EQ(names_in(root_), (std::vector<std::string>{"installed", "release", "work"}));
}

TEST_F(UpdateInstall, AFailedInstallationLeavesTheInstalledFolderWhole) {
    fs::create_directories(root_ / "no-program");
    testing::write_text(root_ / "no-program" / "readme", "x");
    // The first archive fails at unpacking; the second unpacks but holds only a readme.
    const struct {
        const char* name;
        std::string archive;
        const char* message_start;
    } cases[] = {
        {"not an archive", "plain bytes", "Unable to unpack the update archive"},
        {"no program", packed_folder(root_ / "no-program", root_ / "work" / "empty.tar.gz"),
         "The update archive does not contain the program vantrel"},
    };
    for (const auto& c : cases) {
        const Result<fs::path> installed = install(c.archive);
        ASSERT_FALSE(installed.ok()) << c.name;
        EXPECT_TRUE(installed.error().message().starts_with(c.message_start)) << installed.error().message();
        // Both cases run on the same installed folder, so damage from the first would show in the
        // second too.
        EXPECT_EQ(names_in(root_ / "installed"), (std::vector<std::string>{"old-only", "vantrel"})) << c.name;
        EXPECT_EQ(names_in(root_), (std::vector<std::string>{"installed", "no-program", "release", "work"}))
            << c.name;
    }
}

}  // namespace
}  // namespace vantrel::desktop
