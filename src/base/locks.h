#pragma once
// Locks between processes. A directory lock is a folder that appears with
// its owner already recorded inside ("owner.json", `create_owned_folder`)
// and goes away in one rename on release, so that a lock left by a process
// that died can be taken over; one without an owner is an older program's
// and is never broken. A file lock is an flock on a file that is never
// deleted (flock, unlike fcntl locks, also excludes two opens in one process).

#include <filesystem>
#include <optional>
#include <sys/types.h>

#include "base/result.h"

namespace vantrel {

class DirectoryLock {
public:
    // nullopt when the folder exists already (someone holds the lock).
    static Result<std::optional<DirectoryLock>> try_create(const std::filesystem::path& path);
    // Removes the lock folder when its recorded owner is provably gone
    // (process_provably_gone); true when it did. A lock without a readable
    // owner, or with a live one, is left alone. Waiters that do this take
    // turns, so that none removes a lock another has just taken.
    static Result<bool> remove_abandoned(const std::filesystem::path& path);

    DirectoryLock(DirectoryLock&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    DirectoryLock& operator=(DirectoryLock&&) = delete;
    ~DirectoryLock();

private:
    explicit DirectoryLock(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

class FileLock {
public:
    // Opens (creating with `mode` before the umask, never truncating) and
    // waits for the exclusive lock.
    static Result<FileLock> acquire(const std::filesystem::path& path, mode_t mode = 0666);
    // As acquire, but nullopt at once when another holder has it; the file
    // is closed again then.
    static Result<std::optional<FileLock>> try_acquire(const std::filesystem::path& path, mode_t mode = 0666);

    FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileLock& operator=(FileLock&&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace vantrel
