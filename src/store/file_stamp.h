#pragma once
// What tells one version of a file from the next without reading it. Stores
// replace project.json by renaming a new file over it, so a change shows in
// the inode as well as in the time and size.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vantrel::store {

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

// The file's stamp now, following links; nothing when it cannot be read.
std::optional<FileStamp> stamp_of(const std::filesystem::path& path);

}  // namespace vantrel::store
