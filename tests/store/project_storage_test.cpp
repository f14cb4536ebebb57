/*
 * Checks which folder new projects go to and which folders are listed as project roots, using real
 * files under a temporary home. A choice made with set_project_storage or a folder added by
 * remember_project_root ends up in project-storage.json in the data directory, and read_preference
 * and list_project_roots read it back from there. Both writers share the lock beside that file but
 * treat it differently when it is taken: one fails, the other waits. Errors are compared word for
 * word, so rewording a message breaks these tests. The last two tests need no disk and check name
 * and path comparison alone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/files.h"
#include "store/data_directory.h"
#include "store/project_storage.h"
#include "tests/support/child_lock.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::store {
namespace {
namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempHome;

// Paths are compared as text because fs::path equality goes by elements and would accept "/a//b"
// for "/a/b"; here the exact spelling counts.
std::vector<std::string> texts(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.string());
    return out;
}

TEST(ProjectStorage, DefaultsWithoutOverride) {
    TempHome home;
    // Without the override the default folder lies outside the data directory, which is why this
    // list has two entries and the one in the next test has one.
    ScopedEnv no_override("VANTREL_HOME", std::nullopt);
    const fs::path documents = home.home() / "Documents" / "vantrel";
    EXPECT_EQ(MUST(current_project_storage_directory()), documents);
    EXPECT_EQ(texts(MUST(list_project_roots())),
              (std::vector<std::string>{(resolve_data_directory() / "projects").string(), documents.string()}));
}

// Here the default folder and the data directory's projects folder are the same path, so the list
// must drop the duplicate.
TEST(ProjectStorage, OverrideListsProjectsFolderOnce) {
    TempHome home;
    EXPECT_EQ(texts(MUST(list_project_roots())), std::vector<std::string>{(home.data_dir() / "projects").string()});
}

// An object with unknown members, a positional array of directory and roots, and an empty object
// are all accepted. A repeated member, a wrong type or text after the end makes the whole file
// count as damaged.
TEST(ProjectStorage, PreferenceFileForms) {
    TempHome home;
    fs::create_directories(home.data_dir());
    const fs::path file = home.data_dir() / "project-storage.json";
    struct Case {
        const char* text;
        const char* error;  // outermost message, or nullptr
    } cases[] = {
        {R"({"directory":"/a","roots":["/b"],"extra":1})", nullptr},
        {R"(["/a",["/b"]])", nullptr},
        {R"({})", nullptr},
        {R"({"directory":"/a","directory":"/c"})", "项目保存位置配置损坏"},
        {R"({"roots":[1]})", "项目保存位置配置损坏"},
        {R"({"directory":5})", "项目保存位置配置损坏"},
        {R"({"directory":null} x)", "项目保存位置配置损坏"},
    };
    for (const auto& c : cases) {
        testing::write_text(file, c.text);
        auto preference = read_preference();
        if (!c.error) {
            EXPECT_TRUE(preference.ok()) << c.text;
        } else {
            ASSERT_FALSE(preference.ok()) << c.text;
            EXPECT_EQ(preference.error().message(), c.error);
        }
    }
    // This parses with the right types but holds a relative root, so it gets a different message
    // from the damaged files above.
    testing::write_text(file, R"({"directory":null,"roots":["relative/root"]})");
    auto roots = list_project_roots();
    ASSERT_FALSE(roots.ok());
    EXPECT_EQ(roots.error().message(), "项目保存位置配置无效");
}

TEST(ProjectStorage, SymlinkedChoiceStoresCanonicalPathAndEmitsOnce) {
    TempHome home;
    testing::FrontendEventLog events;
    const fs::path real = home.root() / "real";
    fs::create_directories(real);
    // The stored path is compared with the real folder, so home.root() must itself contain no
    // symlink for this to pass.
    fs::create_directory_symlink(real, home.root() / "link");
    const Json info = MUST(set_project_storage(home.root() / "link"));
    EXPECT_EQ(info["directory"], real.string());
    EXPECT_EQ(info["defaultDirectory"], (home.data_dir() / "projects").string());
    const Json stored = MUST(read_json_file(home.data_dir() / "project-storage.json"));
    // The default folder is recorded as a root next to the new choice, and comes first. Comparing
    // text also pins the member order.
    EXPECT_EQ(to_compact_json(stored), Json({{"directory", real.string()},
                                             {"roots", {(home.data_dir() / "projects").string(), real.string()}}})
                                           .dump());
    EXPECT_EQ(events.lines(), std::vector<std::string>{R"(project-changed {"reason":"projectStorage"})"});
    // No write-check file is left in the chosen folder.
    EXPECT_TRUE(fs::is_empty(real));

    // The same choice again adds no root but still writes and announces.
    MUST(set_project_storage(real));
    EXPECT_EQ(MUST(read_preference()).roots.size(), 2u);
    EXPECT_EQ(events.lines().size(), 2u);

    // Reset keeps the chosen folder among the roots.
    const Json reset = MUST(set_project_storage(std::nullopt));
    EXPECT_EQ(reset["directory"], reset["defaultDirectory"]);
    const Preference after = MUST(read_preference());
    EXPECT_FALSE(after.directory);
    EXPECT_EQ(after.roots.size(), 2u);
}

// An empty path is not absolute either, so it gets the same message as a relative one, and no
// preference file is created.
TEST(ProjectStorage, RelativeOrEmptyTargetChangesNothing) {
    TempHome home;
    for (const char* target : {"relative/dir", ""}) {
        auto outcome = set_project_storage(fs::path(target));
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().message(), "项目保存位置必须为绝对路径");
    }
    EXPECT_FALSE(fs::exists(home.data_dir() / "project-storage.json"));
}

TEST(ProjectStorage, UnwritableTargetIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempHome home;
    const fs::path locked = home.root() / "locked";
    fs::create_directories(locked);
    // Read and search rights stay, so the folder can still be resolved and only creating a file in
    // it fails.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    auto outcome = set_project_storage(locked);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), "项目保存目录不可写");
}

TEST(ProjectStorage, LockHeldElsewhereFailsSetAndMakesRememberWait) {
    TempHome home;
    ASSERT_TRUE(ensure_data_directory().ok());
    const fs::path root = home.root() / "root-a";
    fs::create_directories(root);
    testing::LockHeldByOtherProcess other(home.data_dir() / "project-storage.lock");

    auto outcome = set_project_storage(home.root() / "elsewhere");
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), "项目保存位置正在修改，请重试");
    // The folder did not exist before, and a refused choice must not leave it behind.
    EXPECT_FALSE(fs::exists(home.root() / "elsewhere"));

    std::atomic<bool> done{false};
    std::thread remember([&] {
        EXPECT_TRUE(remember_project_root(root).ok());
        done = true;
    });
    // If the thread starts late, this check passes without proving the wait; slowness cannot make
    // it fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done.load());
    other.release();
    remember.join();
    EXPECT_TRUE(done.load());
    // A single root shows that the refused choice above was not recorded.
    EXPECT_EQ(texts(MUST(read_preference()).roots), std::vector<std::string>{root.string()});
}

TEST(ProjectStorage, RememberRefusesNonDirectories) {
    TempHome home;
    for (const fs::path& bad : {fs::path(""), fs::path("relative"), home.root() / "missing"}) {
        auto outcome = remember_project_root(bad);
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().message(), "项目保存目录无效");
    }
}

// A name matches if it is the id itself, or a slug, a dash and the id's first 8, 16 or all 36
// characters at the very end. "67e55044-10b1-42" is 16 characters; one more, "67e55044-10b1-426",
// fits none of these lengths.
TEST(ProjectStorage, FolderNameMatching) {
    const std::string id = "67e55044-10b1-426f-9247-bb680e5fe0c8";
    struct Case {
        std::string name;
        bool match;
    } cases[] = {
        {id, true},
        {"lv-se-67e55044", true},
        {"lv-se-67e55044-10b1-42", true},
        {"lv-se-67e55044-10b1-426", false},
        {"lv-se-" + id, true},
        {"lv-se67e55044", false},
        {"x-67e55044-suffix", false},
        {"67e55044", false},
    };
    for (const auto& c : cases) EXPECT_EQ(directory_matches_project(c.name, id), c.match) << c.name;
}

// The comparison works on the text: doubled slashes, "." and a trailing slash do not count, while
// letter case does. ".." is not folded, since after a symlink it may lead somewhere else.
TEST(ProjectStorage, PathEquality) {
    EXPECT_TRUE(same_path("/a//b/./c/", "/a/b/c"));
    EXPECT_FALSE(same_path("/a/b/../c", "/a/c"));
    EXPECT_FALSE(same_path("/A/b", "/a/b"));
    EXPECT_FALSE(same_path("a/b", "/a/b"));
    std::vector<fs::path> paths;
    push_unique_path(paths, "/x/y");
    push_unique_path(paths, "/x//y/");
    push_unique_path(paths, "/x/z");
    EXPECT_EQ(paths.size(), 2u);
}

}  // namespace
}  // namespace vantrel::store
