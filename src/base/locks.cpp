#include "base/locks.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

Result<std::optional<DirectoryLock>> DirectoryLock::try_create(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return std::optional<DirectoryLock>(DirectoryLock(path));
    if (errno == EEXIST) return std::optional<DirectoryLock>();
    return Error::from_errno(errno);
}

DirectoryLock::~DirectoryLock() {
    if (!path_.empty()) ::rmdir(path_.c_str());
}

namespace {

Result<int> open_lock_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return Error::from_errno(errno);
    return fd;
}

// The locked descriptor; nothing when `operation` holds LOCK_NB and another
// holder has the lock.
Result<std::optional<int>> open_locked(const std::filesystem::path& path, int operation) {
    const int fd = TRY(open_lock_file(path));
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

Result<FileLock> FileLock::acquire(const std::filesystem::path& path) {
    // A waiting flock never reports EWOULDBLOCK: there is always a descriptor.
    return FileLock(*TRY(open_locked(path, LOCK_EX)));
}

Result<std::optional<FileLock>> FileLock::try_acquire(const std::filesystem::path& path) {
    const std::optional<int> fd = TRY(open_locked(path, LOCK_EX | LOCK_NB));
    if (!fd) return std::optional<FileLock>();
    return std::optional<FileLock>(FileLock(*fd));
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vantrel
