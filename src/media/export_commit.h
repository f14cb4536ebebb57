#pragma once
// Publishing a finished export: the temporary file beside the target takes
// the target's name, only when the target is still what the user chose.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

#include "base/result.h"

namespace vantrel::media {

// The regular file found at the target when the export started, which the
// user agreed to replace.
struct ExpectedTarget {
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtime_seconds = 0;
    std::int64_t mtime_nanoseconds = 0;
};

// The status of `path` without following a final link, as an expected
// target; the system's error when it cannot be read.
Result<struct stat> stat_without_following(const std::filesystem::path& path);
ExpectedTarget expected_target_of(const struct stat& status);

// Without `expected`, the target must not exist; with it, the target must
// still be that same file, which is then replaced atomically. The temporary
// file's own name is left for the caller to remove.
Result<void> commit_export_file(const std::filesystem::path& temporary, const std::filesystem::path& target,
                                const std::optional<ExpectedTarget>& expected);

}  // namespace vantrel::media
