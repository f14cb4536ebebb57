/*
 * Swaps a file descriptor for a temporary file and later hands back what the file holds. The
 * constructor keeps a duplicate of the real stream in saved_, and restore() puts it back from
 * there.
 */
#include "tests/support/stream_capture.h"

#include <unistd.h>

#include <cstdlib>

namespace vantrel::testing {

StreamCapture::StreamCapture(int fd) : fd_(fd), file_(std::tmpfile()) {
    if (!file_) std::abort();
    // What was written before belongs to the real stream.
    std::fflush(nullptr);
    saved_ = ::dup(fd_);
    ::dup2(::fileno(file_), fd_);
}

StreamCapture::~StreamCapture() {
    restore();
    std::fclose(file_);
}

void StreamCapture::restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, fd_);
    ::close(saved_);
    // -1 marks the stream as restored, so the destructor does nothing more to it after take().
    saved_ = -1;
}

std::string StreamCapture::take() {
    restore();
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        // pread takes its own offset, so reading starts at 0 although the writes left the file
        // position at the end.
        const ssize_t count = ::pread(::fileno(file_), buffer, sizeof buffer, at);
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
        at += count;
    }
    return text;
}

}  // namespace vantrel::testing
