/*
 * Two kinds of lock are put under contention from threads, forked children and killed processes.
 * FileLock holds an open file that stays on disk, while DirectoryLock is a folder whose existence
 * means held and whose owner.json names the holder. For the folder the central path is taking
 * over: try_create reports a lock as held even when its owner has died, and remove_abandoned
 * clears it after proving the owner gone. Most tests then look at the surrounding folder, since
 * helper folders left behind matter as much as the lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/files.h"
#include "base/locks.h"
#include "base/owned_folder.h"
#include "base/process_identity.h"
#include "tests/support/text_files.h"
#include "tests/support/child_lock.h"
#include "tests/support/killed_child.h"
#include "tests/support/temp_home.h"

namespace vantrel {
namespace {
namespace fs = std::filesystem;

TEST(FileLock, TwoOpensInOneProcessExcludeEachOther) {
    testing::TempDir dir;
    const fs::path file = dir.path() / "x.lock";
    {
        // A lock that belonged to the process as a whole would let the second open in; this one
        // must belong to the open file.
        FileLock held = MUST(FileLock::acquire(file));
        auto second = MUST(FileLock::try_acquire(file));
        EXPECT_FALSE(second.has_value());
    }
    auto after_release = MUST(FileLock::try_acquire(file));
    EXPECT_TRUE(after_release.has_value());
    EXPECT_TRUE(fs::exists(file));  // lock files are never deleted
}

TEST(FileLock, CreatesItsFileWithTheGivenModeAndLeavesAnExistingOneAlone) {
    testing::TempDir dir;
    const fs::path file = dir.path() / "owner.lock";
    {
        const auto lock = MUST(FileLock::try_acquire(file, 0600));
        ASSERT_TRUE(lock.has_value());
    }
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // 0700 differs from the 0600 passed next, so an acquire that reset the mode of an existing
    // file would be noticed.
    fs::permissions(file, fs::perms::owner_all);
    const auto again = MUST(FileLock::acquire(file, 0600));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_all);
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
    // The clock starts after the releasing thread, whose 200 ms may already be running, hence the
    // lower bound of 150.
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
    // A missing parent is an error, not a lock held by someone else; a caller retrying on held
    // would otherwise wait forever.
    EXPECT_FALSE(DirectoryLock::try_create(dir.path() / "no" / "such").ok());
}

// A process that takes the lock in a child of its own and either dies
// holding it (as after kill -9 mid-commit) or holds it until told to go.
class LockOwnerProcess {
public:
    // Returns once the child has reported over the ready pipe, so the lock is already taken when
    // the test goes on. With die_holding the child is also gone and reaped by then.
    LockOwnerProcess(const fs::path& lock, bool die_holding) {
        int ready[2], release[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            // Taken after the fork, so the owner recorded is the child and not the test process.
            auto lock_held = DirectoryLock::try_create(lock);
            const char taken = lock_held.ok() && lock_held->has_value() ? 'y' : 'n';
            (void)::write(ready[1], &taken, 1);
            char ignored;
            // Blocks while the parent keeps its write end open, which it does until the
            // destructor.
            if (!die_holding) (void)::read(release[0], &ignored, 1);
            ::_exit(0);  // no release: destructors do not run
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_fd_ = release[1];
        // Starts as n so that a failed read can't pass for a lock taken.
        char taken = 'n';
        EXPECT_EQ(::read(ready[0], &taken, 1), 1);
        EXPECT_EQ(taken, 'y');
        ::close(ready[0]);
        // Until it is waited for, a dead child remains as a zombie and its id still exists.
        if (die_holding) reap();
    }
    ~LockOwnerProcess() {
        // The check matters: after reap() pid_ is -1, and kill with -1 signals every process the
        // caller may signal.
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        reap();
        ::close(release_fd_);
    }
    // Needs a child that has not been reaped yet, as pid_ goes to kill without a check.
    void kill_and_reap() {
        ::kill(pid_, SIGKILL);
        reap();
    }

private:
    void reap() {
        if (pid_ <= 0) return;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Makes a second reap() do nothing and keeps a reused id from being signalled or waited
        // for.
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int release_fd_ = -1;
};

TEST(DirectoryLock, ALockWhoseOwnerDiedIsTakenOverAndALiveOnesIsNot) {
    testing::TempDir dir;
    const fs::path lock = dir.path() / "project.json.lock";
    {
        LockOwnerProcess dead(lock, true);
        ASSERT_TRUE(fs::exists(lock / "owner.json"));
        // try_create doesn't take over by itself, even from a dead owner; remove_abandoned has to
        // come first.
        EXPECT_FALSE(MUST(DirectoryLock::try_create(lock)).has_value());
        EXPECT_TRUE(MUST(DirectoryLock::remove_abandoned(lock)));
        EXPECT_FALSE(fs::exists(lock));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0)
            << "the stale folder is removed, not only renamed";
    }
    {
        LockOwnerProcess live(lock, false);
        EXPECT_FALSE(MUST(DirectoryLock::remove_abandoned(lock)));
        EXPECT_TRUE(fs::exists(lock / "owner.json"));
        live.kill_and_reap();
        EXPECT_TRUE(MUST(DirectoryLock::remove_abandoned(lock)));
        // The lock returned here is a temporary, released at the end of the statement.
        EXPECT_TRUE(MUST(DirectoryLock::try_create(lock)).has_value());
    }
}

// The owner files are written by hand, each a variation on this live process, to show which
// differences prove that the owner is gone. In doubt the lock stays.
TEST(DirectoryLock, OnlyAProvablyGoneOwnerLosesTheLock) {
    testing::TempDir dir;
    const fs::path lock = dir.path() / "project.json.lock";
    const ProcessIdentity self = *current_process_identity();
    ProcessIdentity rebooted = self;
    rebooted.boot_id = "00000000-0000-4000-8000-000000000000";
    ProcessIdentity restarted = self;  // the id reused by a later process
    // Same pid and same boot, so the start time alone shows that this is another process.
    restarted.start_time = self.start_time + 1;
    ProcessIdentity elsewhere = rebooted;  // another boot says enough
    elsewhere.pid_namespace = "pid:[1]";
    ProcessIdentity foreign = self;  // an id of another pid namespace tells nothing
    foreign.pid_namespace = "pid:[1]";
    // Within one namespace this start time would prove the owner gone. Here the pid can't be
    // looked up, so the mismatch must not count.
    foreign.start_time = 1;
    const struct {
        const char* what;
        std::optional<std::string> owner;  // nullopt: no owner file
        bool removed;
    } cases[] = {
        {"this live process", to_compact_json(process_identity_json(self)), false},
        {"another boot", to_compact_json(process_identity_json(rebooted)), true},
        {"another start time", to_compact_json(process_identity_json(restarted)), true},
        {"another boot, another namespace", to_compact_json(process_identity_json(elsewhere)), true},
        {"another pid namespace", to_compact_json(process_identity_json(foreign)), false},
        {"no owner recorded (an older program)", std::nullopt, false},
        {"an unreadable owner", std::string("{\"pid\":"), false},
    };
    for (const auto& c : cases) {
        fs::create_directory(lock);
        if (c.owner) testing::write_text(lock / "owner.json", *c.owner);
        EXPECT_EQ(MUST(DirectoryLock::remove_abandoned(lock)), c.removed) << c.what;
        EXPECT_EQ(fs::exists(lock), !c.removed) << c.what;
        // Clears the locks that were kept; remove_abandoned has already taken the others.
        fs::remove_all(lock);
    }
}

TEST(DirectoryLock, RecordsItsOwnerAndRemovesItOnRelease) {
    testing::TempDir dir;
    const fs::path lock = dir.path() / "project.json.lock";
    {
        auto held = MUST(DirectoryLock::try_create(lock));
        ASSERT_TRUE(held.has_value());
        const auto owner = process_identity_from_json(MUST(read_json_file(lock / "owner.json")));
        ASSERT_TRUE(owner.has_value());
        EXPECT_EQ(owner->pid, ::getpid());
        EXPECT_EQ(owner->start_time, current_process_identity()->start_time);
        // owner.json is the sole entry, so nothing used to write it stays in the lock.
        EXPECT_EQ(std::distance(fs::directory_iterator(lock), fs::directory_iterator()), 1);
    }
    EXPECT_FALSE(fs::exists(lock));
}

// Counts direct entries, files and folders alike, without descending.
std::size_t entries_in(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Takers killed at any point of taking or releasing the lock: what they
// leave under the lock's name always names its owner, so it can be taken over.
TEST(DirectoryLock, AKilledTakerNeverLeavesALockWithoutItsOwner) {
    testing::TempDir dir;
    const fs::path lock = dir.path() / "project.json.lock";
    for (int round = 0; round < 40; ++round) {
        // The last argument goes from 0 to 195000 in steps of 5000, so the rounds vary in where
        // the child is stopped.
        ASSERT_TRUE(testing::kill_child_mid_loop([] { return true; },
                                                 [&] { return DirectoryLock::try_create(lock).ok(); }, round * 5000))
            << "the taker failed on its own";
        // The child may have died between two locks, and then there is nothing to take over.
        if (fs::exists(lock)) {
            ASSERT_TRUE(fs::exists(lock / "owner.json")) << "round " << round;
            EXPECT_TRUE(MUST(DirectoryLock::remove_abandoned(lock)));
        }
        // Released again at once, so the next round starts with a free lock.
        EXPECT_TRUE(MUST(DirectoryLock::try_create(lock)).has_value()) << "round " << round;
    }
}

TEST(DirectoryLock, FoldersLeftOnTheWayNeverBlockAndTheDeadOnesAreRemoved) {
    testing::TempDir dir;
    const fs::path lock = dir.path() / "project.json.lock";
    ProcessIdentity gone = *current_process_identity();
    // A boot id other than the current one marks the owner as gone whatever its pid.
    gone.boot_id = "00000000-0000-4000-8000-000000000000";
    const fs::path dead_making = dir.path() / "project.json.lock.making-1";
    const fs::path unowned_making = dir.path() / "project.json.lock.making-2";
    fs::create_directory(dead_making);
    testing::write_text(dead_making / "owner.json", to_compact_json(process_identity_json(gone)));
    fs::create_directory(unowned_making);
    const fs::path half_released = dir.path() / "project.json.lock.released-1";
    fs::create_directory(half_released);  // its remover died halfway
    {
        auto held = MUST(DirectoryLock::try_create(lock));
        ASSERT_TRUE(held.has_value());
        EXPECT_FALSE(MUST(DirectoryLock::remove_abandoned(lock))) << "a live owner keeps it";
    }
    // The owner file proves the first maker dead, and a released folder needs no owner to be
    // removed. The second maker left no owner file, so nothing is known about it and its folder
    // stays as the one remaining entry.
    EXPECT_FALSE(fs::exists(dead_making));
    EXPECT_FALSE(fs::exists(half_released));
    EXPECT_TRUE(fs::exists(unowned_making)) << "its maker may still be at work";
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(DirectoryLock, AnOlderProgramsLockWithoutAnOwnerStaysHeld) {
    testing::TempDir dir;
    const fs::path lock = dir.path() / "project.json.lock";
    fs::create_directory(lock);  // made, its owner never written
    // POSIX rename may replace an empty directory, so moving a prepared folder onto this one would
    // steal the lock.
    EXPECT_FALSE(MUST(DirectoryLock::try_create(lock)).has_value()) << "not replaced by a rename";
    EXPECT_FALSE(MUST(DirectoryLock::remove_abandoned(lock)));
    // Still empty: the failed attempt didn't write its own owner into the lock it found.
    EXPECT_EQ(entries_in(lock), 0u);
    EXPECT_EQ(entries_in(dir.path()), 1u) << "nothing half made stays beside";
}

// Each holder marks the inside with a file only one can create; a second
// holder at the same time would find it there.
void take_turns(const fs::path& lock, const fs::path& inside, int turns, std::atomic<bool>& overlap) {
    // Counts successful turns, so a taker that finds the lock held yields and tries again without
    // using one up.
    for (int taken = 0; taken < turns;) {
        auto held = MUST(DirectoryLock::try_create(lock));
        if (!held) {
            std::this_thread::yield();
            continue;
        }
        // O_EXCL makes the open fail if the file exists, which happens if another holder is
        // inside.
        const int fd = ::open(inside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) overlap = true;
        ::close(fd);
        ::unlink(inside.c_str());
        // The marker is already unlinked here, and held releases the lock after this at the end of
        // the pass; in the other order the next holder would meet a leftover marker.
        ++taken;
    }
}

TEST(DirectoryLock, TakersInThreadsAndProcessesExcludeEachOther) {
    testing::TempDir dir;
    const fs::path lock = dir.path() / "project.json.lock";
    const fs::path inside = dir.path() / "inside";
    std::vector<pid_t> children;
    // The children are forked before the threads start, because a forked child keeps just the
    // thread that called fork.
    for (int i = 0; i < 3; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            // Memory isn't shared after the fork, so the child has its own flag and reports
            // through its exit code, 2 for an overlap.
            std::atomic<bool> overlap = false;
            take_turns(lock, inside, 200, overlap);
            ::_exit(overlap ? 2 : 0);
        }
        children.push_back(child);
    }
    std::atomic<bool> overlap = false;
    std::vector<std::thread> threads;
    // Three threads and three children with 200 turns each make 1200 turns on one lock.
    for (int i = 0; i < 3; ++i) threads.emplace_back([&] { take_turns(lock, inside, 200, overlap); });
    for (auto& thread : threads) thread.join();
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // WIFEXITED comes first because the exit code means nothing for a child ended by a signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a child saw another holder";
    }
    EXPECT_FALSE(overlap);
    EXPECT_EQ(entries_in(dir.path()), 0u) << "every lock and every folder in making is gone";
}

}  // namespace
}  // namespace vantrel
