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

}  // namespace

Result<FileLock> FileLock::acquire(const std::filesystem::path& path) {
    const int fd = TRY(open_lock_file(path));
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int saved = errno;
        ::close(fd);
        return Error::from_errno(saved);
    }
    return FileLock(fd);
}

Result<std::optional<FileLock>> FileLock::try_acquire(const std::filesystem::path& path) {
    const int fd = TRY(open_lock_file(path));
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int saved = errno;
        ::close(fd);
        if (saved == EWOULDBLOCK) return std::optional<FileLock>();
        return Error::from_errno(saved);
    }
    return std::optional<FileLock>(FileLock(fd));
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vantrel
