/*
 * Watches a folder through inotify and counts the queued openings whose name matches. The
 * descriptor is non-blocking, so take() drains what is queued and returns once a read yields
 * nothing.
 */
#include "tests/support/file_openings.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace vantrel::testing {

FileOpenings::FileOpenings(const std::filesystem::path& folder, std::string name)
    : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)), name_(std::move(name)) {
    if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN) < 0)
        throw std::runtime_error("cannot watch " + folder.string());
}

FileOpenings::~FileOpenings() { ::close(fd_); }

int FileOpenings::take() {
    int count = 0;
    alignas(inotify_event) char buffer[64 << 10];
    while (true) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return count;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // An opening of the folder itself carries no name, and its len is 0.
            if (event->len > 0 && name_ == event->name) ++count;
            // Events vary in size: len covers the name and its padding, which follow the fixed
            // header.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace vantrel::testing
