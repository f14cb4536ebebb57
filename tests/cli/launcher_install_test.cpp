/*
 * Checks the command that installs a small shell script which starts this program from a folder on
 * the PATH. The installer validates its options, looks at what already stands at the target, and
 * replaces it only when it carries the launcher's marker line. The tests compare the script's
 * text, its mode and the reported JSON, and then run the script for real. The runtime it points to
 * is the running executable, which here is the test program itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "base/executable_path.h"
#include "base/process.h"
#include "base/runtime.h"
#include "cli/launcher_install.h"
#include "tests/support/built_programs.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::cli {
namespace {
namespace fs = std::filesystem;
using testing::read_text;
using testing::write_text;

const std::string kNext = "Add the launcher directory to PATH, then run vantrel --version --json and vantrel --help";

class LauncherInstall : public ::testing::Test {
protected:
    fs::path bin() const { return home_.root() / "bin"; }
    // Builds the options as the command line would hand them over, with --bin-dir and its value.
    OptionTable into(const fs::path& directory) const { return {{"bin-dir", directory.string()}}; }
    static std::string program() { return current_executable_path()->string(); }

    // MUST covers a script that could not be run at all, while a nonzero exit status is passed
    // back for the test to check.
    static testing::Finished run(const fs::path& script, std::vector<std::string> args) {
        const auto output = MUST(block_on(run_process(ProcessSpec{.program = script, .args = std::move(args)})));
        return {output.status.code, output.stdout_bytes, output.stderr_bytes};
    }

    testing::TempHome home_;
};

TEST_F(LauncherInstall, WritesTheExecutableScriptAndReportsIt) {
    const Json result = MUST(install_launcher(into(bin())));
    const fs::path launcher = bin() / "vantrel";
    const Json expected = {{"installed", true},
                           {"path", launcher.string()},
                           {"runtime", program()},
                           {"apiVersion", 1u},
                           {"next", kNext}};
    EXPECT_EQ(to_compact_json(result), to_compact_json(expected));
    // The path stands in single quotes so the shell takes it literally, "$@" passes on arguments
    // with spaces unsplit, and exec lets the program replace the shell, so its exit status and
    // signals reach the caller directly.
    EXPECT_EQ(read_text(launcher), "#!/bin/sh\n# Vantrel CLI launcher v1\nexec '" + program() + "' \"$@\"\n");
    struct stat info {};
    ASSERT_EQ(::stat(launcher.c_str(), &info), 0);
    // The mask removes the file type bits but keeps setuid, setgid and sticky, so exactly
    // rwxr-xr-x is accepted.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    // Only the launcher is left: the temporary file was renamed onto it.
    EXPECT_EQ(std::distance(fs::directory_iterator(bin()), fs::directory_iterator()), 1);
}

TEST_F(LauncherInstall, InstallingAgainReplacesItsOwnLauncher) {
    MUST(install_launcher(into(bin())));
    // An older launcher with Windows line ends and another path still counts as our own, so a
    // carriage return after the marker must not hide it.
    write_text(bin() / "vantrel", "#!/bin/sh\r\n# Vantrel CLI launcher v1\r\nexec /old/path \"$@\"\n");
    MUST(install_launcher(into(bin())));
    EXPECT_NE(read_text(bin() / "vantrel").find(program()), std::string::npos);
    // The marker on the first line counts too.
    write_text(bin() / "vantrel", "# Vantrel CLI launcher v1");
    // Here the marker is the whole file, without a line end after it.
    EXPECT_TRUE(install_launcher(into(bin())).ok());
}

TEST_F(LauncherInstall, RefusesAnythingItDidNotWrite) {
    fs::create_directories(bin());
    const fs::path launcher = bin() / "vantrel";
    const std::string refused = "Refusing to replace an unrelated launcher: " + launcher.string();
    // The marker counts on the first two lines only. A script that has it on the third line is
    // left alone, and so is an empty file, although it holds nothing to lose.
    const std::pair<const char*, std::string> cases[] = {
        {"hand-written script", "#!/bin/sh\necho mine\n"},
        {"marker on the third line", "#!/bin/sh\n# mine\n# Vantrel CLI launcher v1\n"},
        {"empty file", ""},
    };
    for (const auto& [what, text] : cases) {
        write_text(launcher, text);
        const auto outcome = install_launcher(into(bin()));
        ASSERT_FALSE(outcome.ok()) << what;
        EXPECT_EQ(outcome.error().message(), refused) << what;
        EXPECT_EQ(read_text(launcher), text) << what;
    }
    // The bytes 0xff and 0xfe cannot occur in UTF-8, so the file cannot be read as text and must
    // be refused too.
    write_text(launcher, std::string("#!/bin/sh\n\xff\xfe\n"));
    EXPECT_FALSE(install_launcher(into(bin())).ok());
    fs::remove(launcher);
    fs::create_directory(launcher);
    EXPECT_FALSE(install_launcher(into(bin())).ok());
    // The directory put in the launcher's place is the only entry, so none of the refused attempts
    // left a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(bin()), fs::directory_iterator()), 1);
}

TEST_F(LauncherInstall, RefusesToReplaceTheProgramItself) {
    fs::create_directories(bin());
    // The target leads to the very program the launcher would start. Writing there could destroy
    // it or make the script call itself, hence a refusal with its own message.
    fs::create_symlink(program(), bin() / "vantrel");
    const auto outcome = install_launcher(into(bin()));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(),
              "Refusing to replace the application executable: " + (bin() / "vantrel").string());
    EXPECT_TRUE(fs::is_symlink(bin() / "vantrel"));
}

TEST_F(LauncherInstall, DirectoryDefaultsToLocalBinAndRelativeOnesFollowTheWorkingDirectory) {
    // Both output options are accepted here without a value, and the launcher still goes to the
    // default folder.
    const Json home_result = MUST(install_launcher({{"json", std::nullopt}, {"pretty", std::nullopt}}));
    EXPECT_EQ(home_result["path"], (home_.home() / ".local/bin/vantrel").string());
    EXPECT_TRUE(fs::is_regular_file(home_.home() / ".local/bin/vantrel"));

    const fs::path previous = fs::current_path();
    // The working directory belongs to the whole process. It is restored before the assertion,
    // because a failing ASSERT returns and would leave later tests in a folder that is about to
    // vanish.
    fs::current_path(home_.root());
    const auto relative = install_launcher({{"bin-dir", "relative/dir"}});
    fs::current_path(previous);
    ASSERT_TRUE(relative.ok()) << relative.error().message();
    EXPECT_EQ((*relative)["path"], (home_.root() / "relative/dir/vantrel").string());
    EXPECT_TRUE(fs::is_regular_file(home_.root() / "relative/dir/vantrel"));
}

TEST_F(LauncherInstall, RejectsOtherOptionsAndABinDirWithoutValue) {
    // A valid --bin-dir does not rescue an unknown option next to it, as the case with --project
    // shows.
    const std::pair<OptionTable, const char*> cases[] = {
        {{{"timeout", "5"}}, "Unknown install option --timeout"},
        {{{"project", "p"}, {"bin-dir", "x"}}, "Unknown install option --project"},
        {{{"wait", std::nullopt}, {"force", std::nullopt}}, "Unknown install option --force"},
        {{{"bin-dir", std::nullopt}}, "--bin-dir requires a value"},
    };
    for (const auto& [options, message] : cases) {
        const auto outcome = install_launcher(options);
        ASSERT_FALSE(outcome.ok()) << message;
        EXPECT_EQ(outcome.error().message(), message);
    }
    // The refusals must come before anything is created, so not even the default folder may exist
    // afterwards.
    EXPECT_FALSE(fs::exists(home_.home() / ".local"));
}

TEST_F(LauncherInstall, LauncherRunsTheProgramWithEveryArgument) {
    // The installed launcher runs this test program; its arguments reach it.
    MUST(install_launcher(into(bin())));
    // The filter matches a single test and the second flag only lists it, so the test program does
    // not run its tests again inside itself. The listing is right only if both arguments arrive.
    const auto listed = run(bin() / "vantrel", {"--gtest_filter=LauncherInstall.Writes*", "--gtest_list_tests"});
    EXPECT_EQ(listed.status, 0);
    // Only the end is compared, because a test main may print a line of its own first.
    EXPECT_TRUE(listed.out.ends_with("\nLauncherInstall.\n  WritesTheExecutableScriptAndReportsIt\n")) << listed.out;

    // A script for the built program, in a folder whose name holds a quote.
    const fs::path quoted = home_.root() / "it's here";
    fs::create_directories(quoted);
    fs::create_symlink(testing::kVantrelProgram, quoted / "vantrel");
    const std::string script = launcher_script((quoted / "vantrel").string());
    // A single quote cannot be escaped inside single quotes, so the script closes the quotes, adds
    // an escaped quote and opens them again: it's becomes it'\''s.
    EXPECT_NE(script.find("/it'\\''s here/vantrel'"), std::string::npos);
    write_text(home_.root() / "launcher", script);
    // The script is handed to /bin/sh as an argument, so it does not need to be executable itself.
    const auto version = run("/bin/sh", {(home_.root() / "launcher").string(), "--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "vantrel 0.10.15\n");
}

}  // namespace
}  // namespace vantrel::cli
