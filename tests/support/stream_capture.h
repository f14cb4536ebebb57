#pragma once
// What the code under test writes to standard output or standard error.

#include <cstdio>
#include <string>

namespace vantrel::testing {

// Redirects the file descriptor `fd` (STDOUT_FILENO, STDERR_FILENO) into a
// temporary file until take() or destruction puts it back. A file, not a
// pipe, so that no amount of output blocks the writer.
class StreamCapture {
public:
    explicit StreamCapture(int fd);
    ~StreamCapture();
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    // Restores the stream and returns everything written to it since.
    std::string take();

private:
    void restore();

    int fd_;
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

}  // namespace vantrel::testing
