/*
 * Gives a finished temporary file its target name under one of two rules. Without an expected
 * status the name must be free, and the kernel checks that in the same step as the rename. With
 * one, the target is read again, compared with what was recorded earlier, and then replaced.
 */
#include "media/export_commit.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel::media {

namespace {

// Gives the finished file the target's name unless that name is taken.
// Hard links are the fallback only where the file system refuses the flag:
// drives without hard links (FAT, exFAT) do support the exclusive rename.
Result<void> publish_new_file(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return {};
    int error = errno;
    // link() fails when the target exists, so the fallback also never overwrites. It leaves the
    // temporary name as a second link to the same file.
    if ((error == EINVAL || error == ENOSYS) && ::link(temporary.c_str(), target.c_str()) == 0) return {};
    // errno now holds the reason link() failed, such as EEXIST, which replaces the
    // unsupported-flag error.
    if (error == EINVAL || error == ENOSYS) error = errno;
    return Error::from_errno(error).wrap("无法保存导出；目标可能已存在");
}

bool same_file(const struct stat& status, const ExpectedTarget& expected) {
    const ExpectedTarget now = expected_target_of(status);
    // ExpectedTarget holds no file type, so it is tested here. A rewrite in place keeps the inode
    // but changes the modification time.
    return S_ISREG(status.st_mode) && now.inode == expected.inode && now.size == expected.size &&
           now.mtime_seconds == expected.mtime_seconds && now.mtime_nanoseconds == expected.mtime_nanoseconds;
}

}  // namespace

Result<struct stat> stat_without_following(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return Error::from_errno(errno);
    return status;
}

ExpectedTarget expected_target_of(const struct stat& status) {
    return ExpectedTarget{status.st_ino, status.st_size, static_cast<std::int64_t>(status.st_mtim.tv_sec),
                          static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

Result<void> commit_export_file(const std::filesystem::path& temporary, const std::filesystem::path& target,
                                const std::optional<ExpectedTarget>& expected) {
    if (!expected) return publish_new_file(temporary, target);
    auto status = stat_without_following(target);
    // A vanished target is an error here, although the other rule requires it to be absent.
    if (!status) return std::move(status).error().wrap("导出期间目标文件被移动，请重新保存");
    if (!same_file(*status, *expected)) return Error("导出期间目标文件发生变化，请重新保存");
    if (::rename(temporary.c_str(), target.c_str()) != 0) return Error::from_errno(errno).wrap("无法替换目标文件");
    return {};
}

}  // namespace vantrel::media
