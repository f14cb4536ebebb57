#include "base/locks.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <memory>
#include <system_error>
#include <unistd.h>

#include "base/files.h"
#include "base/owned_folder.h"
#include "base/uuid.h"

namespace vantrel {

namespace {

// Holds an flock on a folder, taken by the waiters that judge a lock in it.
class FolderTurn {
public:
    explicit FolderTurn(int fd) : fd_(fd) {}
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;
    ~FolderTurn() { ::close(fd_); }

private:
    int fd_;
};

Result<std::unique_ptr<FolderTurn>> take_folder_turn(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Error::from_errno(errno);
    auto turn = std::make_unique<FolderTurn>(fd);
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return Error::from_errno(errno);
    }
    return turn;
}

}  // namespace

Result<std::optional<DirectoryLock>> DirectoryLock::try_create(const std::filesystem::path& path) {
    if (TRY(create_owned_folder(path))) return std::optional<DirectoryLock>(DirectoryLock(path));
    return std::optional<DirectoryLock>();
}

namespace {

constexpr std::string_view kReleasedMark = ".released-";
constexpr std::string_view kAbandonedMark = ".abandoned-";

// Renamed first, so that nothing stays under `path` when a removal fails or
// is cut short halfway.
Result<bool> rename_and_remove(const std::filesystem::path& path, std::string_view mark) {
    const std::filesystem::path away =
        path.parent_path() / (path.filename().string() + std::string(mark) + new_uuid_v4());
    if (::rename(path.c_str(), away.c_str()) != 0) {
        if (errno == ENOENT) return false;
        return Error::from_errno(errno);
    }
    std::error_code ignored;
    std::filesystem::remove_all(away, ignored);
    return true;
}

// What died with its process on the way: lock folders whose maker died
// before renaming them into place, and released or abandoned ones whose
// remover died before removing them (no one else ever uses those again).
void remove_leftovers(const std::filesystem::path& folder, const std::filesystem::path& lock) {
    const std::string lock_name = lock.filename().string();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        if (name.starts_with(lock_name + std::string(kReleasedMark)) ||
            name.starts_with(lock_name + std::string(kAbandonedMark)))
            std::filesystem::remove_all(entry.path(), ignored);
        else if (is_folder_in_making(name, lock_name) && folder_owner_provably_gone(entry.path()))
            (void)rename_and_remove(entry.path(), kAbandonedMark);
    }
}

}  // namespace

Result<bool> DirectoryLock::remove_abandoned(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    // Under the turn the lock folder cannot change hands: its owner is gone
    // and every other remover waits, so what was judged is what is removed.
    const auto turn = TRY(take_folder_turn(folder));
    remove_leftovers(folder, path);
    if (!folder_owner_provably_gone(path)) return false;
    // The lock is free as soon as it is renamed.
    return rename_and_remove(path, kAbandonedMark);
}

DirectoryLock::~DirectoryLock() {
    if (path_.empty()) return;
    // Away in one step: a release cut short leaves no lock without its owner.
    if (rename_and_remove(path_, kReleasedMark).ok()) return;
    ::unlink((path_ / kFolderOwnerFile).c_str());
    ::rmdir(path_.c_str());
}

namespace {

Result<int> open_lock_file(const std::filesystem::path& path, mode_t mode) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) return Error::from_errno(errno);
    return fd;
}

// The locked descriptor; nothing when `operation` holds LOCK_NB and another
// holder has the lock.
Result<std::optional<int>> open_locked(const std::filesystem::path& path, int operation, mode_t mode) {
    const int fd = TRY(open_lock_file(path, mode));
    while (::flock(fd, operation) != 0) {
        if (errno == EINTR) continue;
        const int saved = errno;
        ::close(fd);
        if (saved == EWOULDBLOCK) return std::optional<int>();
        return Error::from_errno(saved);
    }
    return std::optional<int>(fd);
}

}  // namespace

Result<FileLock> FileLock::acquire(const std::filesystem::path& path, mode_t mode) {
    // A waiting flock never reports EWOULDBLOCK: there is always a descriptor.
    return FileLock(*TRY(open_locked(path, LOCK_EX, mode)));
}

Result<std::optional<FileLock>> FileLock::try_acquire(const std::filesystem::path& path, mode_t mode) {
    const std::optional<int> fd = TRY(open_locked(path, LOCK_EX | LOCK_NB, mode));
    if (!fd) return std::optional<FileLock>();
    return std::optional<FileLock>(FileLock(*fd));
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vantrel
