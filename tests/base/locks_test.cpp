#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/locks.h"
#include "tests/support/child_lock.h"
#include "tests/support/temp_home.h"

namespace vantrel {
namespace {
namespace fs = std::filesystem;

TEST(FileLock, TwoOpensInOneProcessExcludeEachOther) {
    testing::TempDir dir;
    const fs::path file = dir.path() / "x.lock";
    {
        FileLock held = MUST(FileLock::acquire(file));
        auto second = MUST(FileLock::try_acquire(file));
        EXPECT_FALSE(second.has_value());
    }
    auto after_release = MUST(FileLock::try_acquire(file));
    EXPECT_TRUE(after_release.has_value());
    EXPECT_TRUE(fs::exists(file));  // lock files are never deleted
}

TEST(FileLock, WaitsForAnotherProcess) {
    testing::TempDir dir;
    const fs::path file = dir.path() / "x.lock";
    testing::LockHeldByOtherProcess other(file);
    EXPECT_FALSE(MUST(FileLock::try_acquire(file)).has_value());
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.release();
    });
    const auto start = std::chrono::steady_clock::now();
    FileLock lock = MUST(FileLock::acquire(file));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    releaser.join();
}

TEST(DirectoryLock, ExistingFolderMeansHeldAndReleaseRemovesIt) {
    testing::TempDir dir;
    const fs::path folder = dir.path() / "project.json.lock";
    {
        auto lock = MUST(DirectoryLock::try_create(folder));
        ASSERT_TRUE(lock.has_value());
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_FALSE(MUST(DirectoryLock::try_create(folder)).has_value());
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(DirectoryLock::try_create(dir.path() / "no" / "such").ok());
}

}  // namespace
}  // namespace vantrel
