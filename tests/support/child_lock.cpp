/*
 * Forks a child that takes the lock and then blocks on a pipe, so the lock belongs to another
 * process until the parent lets go. One pipe tells the parent that the child is past its flock
 * call; closing the other ends the child's read and so the hold.
 */
#include "tests/support/child_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace vantrel::testing {

LockHeldByOtherProcess::LockHeldByOtherProcess(const std::filesystem::path& path) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe failed");
    child_ = ::fork();
    if (child_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
        ::flock(fd, LOCK_EX);
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte;
    (void)!::read(ready[0], &byte, 1);
    ::close(ready[0]);
    release_fd_ = release[1];
}

void LockHeldByOtherProcess::release() {
    // The destructor calls this again after an explicit release; the -1 keeps the descriptor from
    // being closed twice.
    if (release_fd_ < 0) return;
    ::close(release_fd_);
    release_fd_ = -1;
    int status;
    ::waitpid(child_, &status, 0);
}

LockHeldByOtherProcess::~LockHeldByOtherProcess() { release(); }

}  // namespace vantrel::testing
