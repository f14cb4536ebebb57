/*
 * Checks where a helper program is looked up: an environment variable first, then the settings,
 * the bundle's resources and PATH. The fixture lays these places out in a temporary home, and
 * tests put a script called "fakeff" in the ones they need. Splitting and joining path lists is
 * checked at the end.
 */
#include <gtest/gtest.h>

#include "base/json.h"
#include "media/helper_programs.h"
#include "tests/support/executable_directory.h"
#include "tests/support/scoped_env.h"
#include "tests/support/shell_script.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;
using namespace testing;

// A bundle-like layout: <root>/MacOS/vantrel with Resources/bin beside it,
// plus a folder on PATH and a folder named in the settings.
class FindExecutable : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home_.data_dir());
        for (const char* folder : {"app/MacOS", "app/Resources/bin", "on-path", "configured", "a folder"})
            fs::create_directories(home_.root() / folder);
    }

    fs::path place(const std::string& folder) { return write_script(home_.root() / folder / "fakeff", "exit 0"); }
    void configure(const Json& value) {
        write_text(home_.data_dir() / "settings.json", to_pretty_json(Json{{"fakeffPath", value}}));
    }

    // The members below build their values from home_, so it has to be declared first.
    TempHome home_;
    ScopedExecutableDirectory program_directory_{home_.root() / "app" / "MacOS"};
    ScopedEnv path_{"PATH", (home_.root() / "on-path").string()};
    // Unset by default, so a value from the surrounding environment cannot win over the places
    // under test.
    ScopedEnv variable_{"VANTREL_FAKEFF", std::nullopt};
};

TEST_F(FindExecutable, EnvironmentThenSettingsThenBundleThenPath) {
    // Copies are added from the lowest priority to the highest and earlier ones stay in place, so
    // each new result has to beat all the others.
    const fs::path on_path = place("on-path");
    EXPECT_EQ(find_executable("fakeff"), on_path);
    const fs::path bundled = place("app/Resources/bin");
    // The path is returned with its ".." unresolved, so it is compared in that form and then
    // checked to be the same file.
    EXPECT_EQ(find_executable("fakeff"), home_.root() / "app" / "MacOS" / ".." / "Resources" / "bin" / "fakeff");
    EXPECT_TRUE(fs::equivalent(*find_executable("fakeff"), bundled));
    const fs::path configured = place("configured");
    configure(configured.string());
    EXPECT_EQ(find_executable("fakeff"), configured);
    const fs::path from_env = place("a folder");
    ScopedEnv variable("VANTREL_FAKEFF", from_env.string());
    EXPECT_EQ(find_executable("fakeff"), from_env);
}

TEST_F(FindExecutable, UnusableEnvironmentAndSettingsValuesAreSkipped) {
    const fs::path on_path = place("on-path");
    // An empty value, a folder and a missing file in turn. None is an error; the search goes on to
    // PATH.
    for (const std::string& value : {std::string(), (home_.root() / "a folder").string(), std::string("/no/such")}) {
        ScopedEnv variable("VANTREL_FAKEFF", value);
        EXPECT_EQ(find_executable("fakeff"), on_path) << value;
    }
    // Settings of the wrong type are passed over like an empty string.
    for (const Json& value : {Json(""), Json(3u), Json(nullptr)}) {
        configure(value);
        EXPECT_EQ(find_executable("fakeff"), on_path) << value.dump();
    }
}

TEST_F(FindExecutable, LinksAndFilesWithoutExecutePermissionAreAccepted) {
    const fs::path target = place("a folder");
    fs::create_symlink(target, home_.root() / "on-path" / "fakeff");
    // The link's own path is returned, not its target.
    EXPECT_EQ(find_executable("fakeff"), home_.root() / "on-path" / "fakeff");
    // With execute permission gone the file is still found, so a result does not promise that the
    // program can be started.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(find_executable("fakeff"), home_.root() / "on-path" / "fakeff");
}

TEST_F(FindExecutable, WithoutPathOnlyTheFixedFoldersAreSearched) {
    place("on-path");
    ScopedEnv no_path("PATH", std::nullopt);
    // The copy in on-path exists but is out of reach without PATH; the one placed in .local/bin
    // under the home directory is found.
    EXPECT_EQ(find_executable("fakeff"), std::nullopt);
    fs::create_directories(home_.home() / ".local" / "bin");
    const fs::path local = write_script(home_.home() / ".local" / "bin" / "fakeff", "exit 0");
    EXPECT_EQ(find_executable("fakeff"), local);
}

TEST_F(FindExecutable, MissingProgramNamesTheSettingToUse) {
    auto result = require_executable("fakeff");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "未找到 fakeff，请在设置中选择可执行文件");
}

TEST(SearchPathList, SplitsAtEveryColonAndJoinsBack) {
    // Empty entries are kept: two colons in a row give one between their neighbours, and an empty
    // string gives a list with one empty path.
    EXPECT_EQ(collect_path_list("/a::/b"), (std::vector<fs::path>{"/a", "", "/b"}));
    EXPECT_EQ(collect_path_list(""), (std::vector<fs::path>{""}));
    EXPECT_EQ(MUST(join_path_list({"/x", "", "/b"})), "/x::/b");
    // A path containing a colon would split in two when read back, so joining fails.
    EXPECT_FALSE(join_path_list({"/x:y", "/b"}).ok());
}

}  // namespace
}  // namespace vantrel::media
