#include "base/locks.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <memory>
#include <system_error>
#include <unistd.h>

#include "base/files.h"
#include "base/process_identity.h"
#include "base/uuid.h"

namespace vantrel {

namespace {

constexpr const char* kOwnerFile = "owner.json";

// Written beside and renamed into place, so a reader never sees half an
// owner. Not synchronised: after a power loss the boot id tells anyway.
void record_owner(const std::filesystem::path& lock) {
    const auto identity = current_process_identity();
    if (!identity) return;
    const std::string text = to_compact_json(process_identity_json(*identity));
    const std::filesystem::path temp = lock / ("owner." + new_uuid_v4() + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const bool written = write_all(fd, text).ok();
    ::close(fd);
    if (!written || ::rename(temp.c_str(), (lock / kOwnerFile).c_str()) != 0) ::unlink(temp.c_str());
}

bool owner_provably_gone(const std::filesystem::path& lock) {
    auto owner = read_json_file(lock / kOwnerFile);
    if (!owner.ok()) return false;
    const auto identity = process_identity_from_json(*owner);
    return identity && process_provably_gone(*identity);
}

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
    if (::mkdir(path.c_str(), 0777) == 0) {
        record_owner(path);
        return std::optional<DirectoryLock>(DirectoryLock(path));
    }
    if (errno == EEXIST) return std::optional<DirectoryLock>();
    return Error::from_errno(errno);
}

Result<bool> DirectoryLock::remove_abandoned(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    // Under the turn the lock folder cannot change hands: its owner is gone
    // and every other remover waits, so what was judged is what is removed.
    const auto turn = TRY(take_folder_turn(folder));
    if (!owner_provably_gone(path)) return false;
    // Renamed first: the lock is free at once, and a removal that fails
    // halfway leaves nothing under the lock's name.
    const std::filesystem::path abandoned = folder / (path.filename().string() + ".abandoned-" + new_uuid_v4());
    if (::rename(path.c_str(), abandoned.c_str()) != 0) {
        if (errno == ENOENT) return false;
        return Error::from_errno(errno);
    }
    std::error_code ignored;
    std::filesystem::remove_all(abandoned, ignored);
    return true;
}

DirectoryLock::~DirectoryLock() {
    if (path_.empty()) return;
    ::unlink((path_ / kOwnerFile).c_str());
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
