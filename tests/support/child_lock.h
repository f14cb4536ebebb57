#pragma once
// Holds a file lock in a separate process, as another Vantrel process would.

#include <filesystem>
#include <sys/types.h>

namespace vantrel::testing {

class LockHeldByOtherProcess {
public:
    // Returns once the child holds the flock on `path`.
    explicit LockHeldByOtherProcess(const std::filesystem::path& path);
    ~LockHeldByOtherProcess();
    // Lets the child release the lock and exit.
    void release();

private:
    pid_t child_ = -1;
    int release_fd_ = -1;
};

}  // namespace vantrel::testing
