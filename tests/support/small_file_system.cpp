/*
 * Mounts a size-limited tmpfs so that tests can meet a genuinely full disk. The factory mounts
 * first and only then builds the object, so an object's existence means there is something to
 * unmount. fill() and make_room() work on one filler file inside the mount.
 */
#include "tests/support/small_file_system.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vantrel::testing {
namespace fs = std::filesystem;

std::unique_ptr<SmallFileSystem> SmallFileSystem::mount(const fs::path& folder, std::uint64_t bytes,
                                                        std::string& why) {
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    // A folder that could not be created shows up here as a failed mount.
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why = "cannot mount a tmpfs on " + folder.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<SmallFileSystem>(new SmallFileSystem(folder));
}

SmallFileSystem::~SmallFileSystem() {
    // A plain unmount fails while a file is open there; detaching removes it from the tree at
    // once.
    if (::umount2(folder_.c_str(), 0) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
}

std::uint64_t SmallFileSystem::free_bytes() const {
    struct statvfs status {};
    // Zero on failure also ends the loop in fill().
    if (::statvfs(folder_.c_str(), &status) != 0) return 0;
    return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

void SmallFileSystem::fill(std::uint64_t leave_free) {
    const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::array<char, 4096> page{};
    // Space goes in whole blocks, so the result can fall below the target: with 4096-byte blocks,
    // 20480 free and 10000 to leave, it stops at 8192.
    while (free_bytes() > leave_free) {
        const std::uint64_t wanted = free_bytes() - leave_free;
        if (::write(fd, page.data(), std::min<std::uint64_t>(wanted, page.size())) <= 0) break;
    }
    ::close(fd);
}

void SmallFileSystem::make_room() {
    std::error_code ignored;
    fs::remove(filler(), ignored);
}

}  // namespace vantrel::testing
