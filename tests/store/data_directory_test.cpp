/*
 * Checks how the data directory is chosen from environment variables, how ensure_data_directory
 * creates it or links it to an existing Caddrel folder, how settings are read from it and how
 * records are sorted by creation time. The directory tests mostly start from NoOverride, which
 * points HOME at a temporary folder and clears the other variables, then set just the variables or
 * folders they are about. Paths that are taken by a regular file must be refused.
 */
#include <gtest/gtest.h>

#include "base/files.h"
#include "store/data_directory.h"
#include "store/settings.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::store {
namespace {
namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// HOME in a temporary folder with no home override, as on a user's machine.
struct NoOverride {
    // Must stay the first member: the HOME initialiser reads dir.path(), and members are
    // initialised in declaration order. Destruction runs in reverse, so the folder also outlives
    // the variable that points to it.
    TempDir dir;
    ScopedEnv home{"HOME", dir.path().string()};
    ScopedEnv vantrel{"VANTREL_HOME", std::nullopt};
    ScopedEnv caddrel{"CADDREL_HOME", std::nullopt};
    ScopedEnv xdg{"XDG_DATA_HOME", std::nullopt};
    fs::path share() const { return dir.path() / ".local" / "share"; }
};

// The order that comes out is VANTREL_HOME, CADDREL_HOME, an absolute XDG_DATA_HOME, then
// .local/share under HOME. The XDG and HOME results get a Vantrel folder appended; the two home
// overrides are used without one.
TEST(DataDirectory, ResolutionOrder) {
    NoOverride env;
    EXPECT_EQ(resolve_data_directory(), env.share() / "Vantrel");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(resolve_data_directory(), fs::path("/srv/data/Vantrel"));
    }
    {
        // A relative XDG_DATA_HOME is ignored, so the result falls back to the folder under HOME.
        ScopedEnv relative_xdg("XDG_DATA_HOME", "relative");
        EXPECT_EQ(resolve_data_directory(), env.share() / "Vantrel");
    }
    ScopedEnv caddrel("CADDREL_HOME", "/legacy");
    EXPECT_EQ(resolve_data_directory(), fs::path("/legacy"));
    // CADDREL_HOME is still set here, which shows that VANTREL_HOME outranks it.
    ScopedEnv vantrel("VANTREL_HOME", "");
    EXPECT_EQ(resolve_data_directory(), fs::path(""));
}

TEST(DataDirectory, HomeFallbacks) {
    ScopedEnv home("HOME", std::nullopt);
    ScopedEnv profile("USERPROFILE", "/profile");
    EXPECT_EQ(home_directory(), fs::path("/profile"));
    // With neither variable set, the current directory is the last resort.
    ScopedEnv no_profile("USERPROFILE", std::nullopt);
    EXPECT_EQ(home_directory(), fs::path("."));
}

TEST(DataDirectory, OverrideWinsAndNoLinkIsAttempted) {
    NoOverride env;
    // This folder alone would lead to a link, as the next test shows; the overrides must prevent
    // that.
    fs::create_directories(env.share() / "Caddrel");
    ScopedEnv vantrel("VANTREL_HOME", (env.dir.path() / "data").string());
    ScopedEnv caddrel("CADDREL_HOME", (env.dir.path() / "other").string());
    ASSERT_TRUE(ensure_data_directory().ok());
    EXPECT_FALSE(fs::exists(env.share() / "Vantrel"));
    for (const char* folder : {"projects", "jobs", "agent-workspaces", "models", "skills"})
        EXPECT_TRUE(fs::is_directory(env.dir.path() / "data" / folder)) << folder;
}

TEST(DataDirectory, LegacyFolderBecomesLinkTarget) {
    NoOverride env;
    fs::create_directories(env.share() / "Caddrel");
    ASSERT_TRUE(ensure_data_directory().ok());
    const fs::path current = env.share() / "Vantrel";
    ASSERT_TRUE(fs::is_symlink(current));
    // The link stores the resolved target, so the expected path is made canonical too. The two
    // would differ where the temporary folder itself lies behind a symbolic link.
    EXPECT_EQ(fs::read_symlink(current), fs::canonical(env.share() / "Caddrel"));
    // The subfolders are created through the link and so land in the old folder.
    EXPECT_TRUE(fs::is_directory(env.share() / "Caddrel" / "jobs"));
    // A second run accepts the existing link.
    EXPECT_TRUE(ensure_data_directory().ok());
}

TEST(DataDirectory, PlainFolderWhenNeitherExists) {
    NoOverride env;
    ASSERT_TRUE(ensure_data_directory().ok());
    EXPECT_TRUE(fs::is_directory(env.share() / "Vantrel"));
    EXPECT_FALSE(fs::is_symlink(env.share() / "Vantrel"));
    EXPECT_FALSE(fs::exists(env.share() / "Caddrel"));
}

TEST(DataDirectory, RegularFileInPlaceIsRefused) {
    NoOverride env;
    fs::create_directories(env.share());
    testing::write_text(env.share() / "Vantrel", "x");
    auto outcome = ensure_data_directory();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), "Vantrel 数据路径不是有效目录：" + (env.share() / "Vantrel").string());
    // The refusal must leave the file in place with its content.
    EXPECT_EQ(testing::read_text(env.share() / "Vantrel"), "x");
}

TEST(DataDirectory, LegacyPathThatIsAFileIsRefused) {
    NoOverride env;
    fs::create_directories(env.share());
    testing::write_text(env.share() / "Caddrel", "x");
    // Nothing exists at the new path yet, so the refusal comes from the old path being a file.
    auto outcome = link_legacy_data_path(env.share() / "Vantrel", env.share() / "Caddrel");
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), "旧数据路径不是有效目录：" + (env.share() / "Caddrel").string());
}

// A missing file and a broken one both read as an empty object, but valid JSON of another type
// comes back from read_settings unchanged. It is settings_text that finds no value in it, just as
// it finds none for a member that is not a string.
TEST(Settings, AnythingButAnObjectCountsAsAbsent) {
    testing::TempHome home;
    EXPECT_EQ(read_settings(), Json::object());
    fs::create_directories(home.data_dir());
    testing::write_text(home.data_dir() / "settings.json", R"([1,2])");
    EXPECT_EQ(to_compact_json(read_settings()), "[1,2]");
    EXPECT_FALSE(settings_text("ffmpegPath"));
    testing::write_text(home.data_dir() / "settings.json", R"({"ffmpegPath":"/x/ffmpeg","ffprobePath":3})");
    EXPECT_EQ(settings_text("ffmpegPath"), "/x/ffmpeg");
    EXPECT_FALSE(settings_text("ffprobePath"));
    testing::write_text(home.data_dir() / "settings.json", "{broken");
    EXPECT_EQ(read_settings(), Json::object());
}

TEST(SortByCreatedAt, NewestFirstKeylessLastStable) {
    std::vector<Json> records = {
        Json{{"n", 1}, {"createdAt", "2025-01-10T00:00:00.000Z"}}, Json{{"n", 2}},
        Json{{"n", 3}, {"createdAt", "2025-03-10T00:00:00.000Z"}}, Json{{"n", 4}, {"createdAt", 5}},
        Json{{"n", 5}, {"createdAt", "2025-01-10T00:00:00.000Z"}}, Json("not a record"),
    };
    // Records 1 and 5 share a timestamp and keep their input order. Record 2 has no createdAt, 4
    // has a number there and the last is no object; these three follow the dated ones, again in
    // input order.
    sort_by_created_at(records);
    std::vector<std::string> order;
    for (const Json& r : records) order.push_back(r.is_object() ? std::to_string(r["n"].get<int>()) : "s");
    EXPECT_EQ(order, (std::vector<std::string>{"3", "1", "5", "2", "4", "s"}));
}

}  // namespace
}  // namespace vantrel::store
